#include "feed_site/feed_site.h"

#include "feed_site/file_watch.h"
#include "feed_site/page_folder.h"
#include "feeds/feed_decoding.h"
#include "feeds/feed_parser.h"
#include "feeds/web_address.h"
#include "headline_pages/headline_page.h"
#include "headline_pages/page_markup.h"
#include "headline_pages/status_page.h"

#include "article_site/article_site.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString StatusPageName = QStringLiteral("status.htm");

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

QString hostOf(const QString &address) {
    return QUrl(address).host();
}

QString itemKey(const FeedItem &item) {
    return item.id.isEmpty() ? addressKey(item.link) : item.id;
}

// What an answer holds: a feed with items, or why not.
struct FeedReading {
    ParsedFeed feed;
    FetchFailure failure;
};

FeedReading readFeed(const FetchResult &result) {
    FeedReading reading{parseFeed(result.body, result.finalAddress, charsetOfContentType(result.contentType)),
                        {}};
    const ParsedFeed &feed = reading.feed;
    if (!feed.isFeed) {
        const QString type = QString::fromLatin1(result.contentType.split(';').first().trimmed());
        QString detail = type.isEmpty() ? QStringLiteral("no type") : type;
        detail += feed.rootElement.isEmpty() ? QStringLiteral(", no XML")
                                             : QStringLiteral(", <%1>").arg(feed.rootElement);
        reading.failure = {FetchFailure::Kind::NotAFeed, detail};
    } else if (feed.items.isEmpty()) {
        reading.failure = {FetchFailure::Kind::NoItems, {}};
    }
    return reading;
}

// The feed's items replace the record's; an item seen before keeps the time it was first seen.
void takeItems(FeedRecord &record, ParsedFeed &feed, const FetchResult &result, const QDateTime &now) {
    QHash<QString, QDateTime> seenBefore;
    for (const FeedItem &item : std::as_const(record.items))
        seenBefore.insert(itemKey(item), item.seen);
    for (FeedItem &item : feed.items)
        item.seen = seenBefore.value(itemKey(item), now);
    record.items = std::move(feed.items);
    record.title = feed.title;
    record.etag = result.etag;
    record.lastModified = result.lastModified;
}

} // namespace

FeedSite::FeedSite(const Settings &settings, QObject *parent)
    : QObject(parent), m_settings(settings), m_fetcher(feedUserAgent(), ProxyRoute::fromEnvironment()),
      m_store(settings.stateFolder), m_plan(settings.plan) {
    m_wake.setSingleShot(true);
    connect(&m_wake, &QTimer::timeout, this, &FeedSite::startDue);
    m_writeSoon.setSingleShot(true);
    m_writeSoon.setInterval(200);
    connect(&m_writeSoon, &QTimer::timeout, this, &FeedSite::writeOut);
}

FeedSite::~FeedSite() {
    for (Hold *hold : std::as_const(m_holds))
        delete hold;
}

bool FeedSite::start() {
    QFile file(m_settings.feedsFile);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error =
            QStringLiteral("cannot read the feeds file %1: %2").arg(m_settings.feedsFile, file.errorString());
        return false;
    }
    const QByteArray content = file.readAll();
    applyFeedsFile(content);
    if (!m_settings.once) {
        m_watch = std::make_unique<FileWatch>(m_settings.feedsFile, content);
        connect(m_watch.get(), &FileWatch::changed, this, [this](const QByteArray &changed) {
            log(QStringLiteral("the feeds file %1 has changed").arg(m_settings.feedsFile));
            applyFeedsFile(changed);
        });
    }
    for (const QString &page : categoryPages())
        m_unwritten.insert(page);
    m_unwritten.insert(StatusPageName);
    if (!m_settings.once && !m_settings.outFolder.isEmpty())
        m_writeSoon.start();
    if (m_settings.once && roundDone())
        QTimer::singleShot(0, this, &FeedSite::writeOnceArticlesAreIn);
    return true;
}

void FeedSite::applyFeedsFile(const QByteArray &content) {
    const FeedsList list = parseFeedsFile(content);
    m_entries = list.feeds;
    m_problems = list.problems;
    for (const QString &problem : list.problems)
        log(QStringLiteral("%1: %2").arg(m_settings.feedsFile, problem));
    QStringList addresses;
    for (const FeedEntry &entry : std::as_const(m_entries))
        if (!addresses.contains(entry.address))
            addresses << entry.address;
    log(QStringLiteral("%1 feeds for %2 pages from %3")
            .arg(addresses.size())
            .arg(categoryPages().size())
            .arg(m_settings.feedsFile));

    QHash<QString, FeedRecord> records;
    for (const QString &address : std::as_const(addresses))
        records.insert(address,
                       m_records.contains(address) ? m_records.value(address) : m_store.load(address));
    m_records = std::move(records);
    m_store.keepOnly(addresses);
    m_plan.setFeeds(addresses, nowMs());
    m_pages.clear();
    for (const QString &page : categoryPages())
        pageChanged(page);
    pageChanged(StatusPageName);
    updateArticles();
    schedule();
}

QStringList FeedSite::feedsOf(const QString &page) const {
    QStringList addresses;
    for (const FeedEntry &entry : m_entries)
        if (entry.page == page)
            addresses << entry.address;
    return addresses;
}

bool FeedSite::hasHeadlines(const QString &page) const {
    for (const QString &address : feedsOf(page))
        if (!keptItems(m_records.value(address).items, keepWordsFor(m_entries, page, address)).isEmpty())
            return true;
    return false;
}

bool FeedSite::waitsForFirstRound(const QString &page) const {
    for (const QString &address : feedsOf(page))
        if (!m_triedThisRun.contains(address))
            return true;
    return false;
}

void FeedSite::schedule() {
    if (m_finished)
        return;
    startDue();
}

void FeedSite::startDue() {
    if (m_finished)
        return;
    const qint64 now = nowMs();
    for (const QString &address : m_plan.start(now)) {
        const FeedRecord &record = m_records[address];
        // Validators only with items to keep: a 304 must leave something to show.
        const bool conditional = !record.items.isEmpty();
        auto *fetch =
            new FeedFetch(&m_fetcher, QUrl(address), conditional ? record.etag : QByteArray(),
                          conditional ? record.lastModified : QByteArray(), m_settings.limits, this);
        connect(fetch, &FeedFetch::finished, this,
                [this, address](const FetchResult &result) { fetched(address, result); });
    }
    m_wake.stop();
    if (m_settings.once && roundDone())
        return;
    const qint64 next = m_plan.nextDue();
    if (next >= 0)
        m_wake.start(int(qBound<qint64>(0, next - now, qint64(24) * 3600 * 1000)));
}

void FeedSite::fetched(const QString &address, const FetchResult &result) {
    if (!m_records.contains(address)) {
        m_plan.done(address, true, nowMs());
        return; // no longer listed
    }
    FeedRecord &record = m_records[address];
    if (!result.peer.isNull())
        m_feedPeers[address] = {result.peer}; // its articles may come from there too
    const FetchFailure failure = takeUpAnswer(address, record, result);
    keepRecord(record);
    m_plan.done(address, !failure.failed(), nowMs());
    m_triedThisRun.insert(address);
    feedChanged(address);
    if (m_settings.once && roundDone()) {
        writeOnceArticlesAreIn();
        return;
    }
    schedule();
}

FetchFailure FeedSite::takeUpAnswer(const QString &address, FeedRecord &record, const FetchResult &result) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    FetchFailure failure = result.failure;
    QString note;
    if (result.outcome == FetchResult::Outcome::Fetched) {
        FeedReading reading = readFeed(result);
        failure = reading.failure;
        if (!failure.failed()) {
            takeItems(record, reading.feed, result, now);
            note = QStringLiteral("%1 items (%2)")
                       .arg(record.items.size())
                       .arg(QString::fromLatin1(reading.feed.encoding));
        }
    } else if (result.outcome == FetchResult::Outcome::NotModified) {
        note = QStringLiteral("not modified");
    }
    if (failure.failed()) {
        record.failure = failure;
        record.lastFailure = now;
        ++record.failuresInARow;
        log(QStringLiteral("%1: failed: %2; %3 items kept")
                .arg(address, failure.english())
                .arg(record.items.size()));
    } else {
        record.lastSuccess = now;
        record.failuresInARow = 0;
        log(QStringLiteral("%1: %2").arg(address, note));
    }
    return failure;
}

void FeedSite::keepRecord(const FeedRecord &record) {
    if (!m_store.save(record))
        log(QStringLiteral("cannot keep what was read of %1 in %2: %3")
                .arg(record.address, m_store.folder(), m_store.errorString()));
}

void FeedSite::feedChanged(const QString &address) {
    updateArticles();
    for (const FeedEntry &entry : std::as_const(m_entries))
        if (entry.address == address)
            pageChanged(entry.page);
    pageChanged(StatusPageName);
}

bool FeedSite::roundDone() const {
    for (auto it = m_records.cbegin(); it != m_records.cend(); ++it)
        if (!m_triedThisRun.contains(it.key()))
            return false;
    return true;
}

void FeedSite::pageChanged(const QString &page) {
    m_pages.remove(page);
    m_unwritten.insert(page);
    if (page != StatusPageName && !waitsForFirstRound(page))
        answerHolds(page, false);
    if (!m_settings.outFolder.isEmpty() && !m_settings.once)
        m_writeSoon.start();
}

QList<Headline> FeedSite::headlinesOf(const QString &page, QDateTime *updated) const {
    QList<FeedItems> feeds;
    for (const QString &address : feedsOf(page)) {
        const FeedRecord &record = m_records[address];
        feeds.append({record.title.isEmpty() ? hostOf(address) : record.title,
                      keptItems(record.items, keepWordsFor(m_entries, page, address)), address});
        if (updated && record.lastSuccess.isValid() && (!updated->isValid() || record.lastSuccess > *updated))
            *updated = record.lastSuccess;
    }
    const QDateTime notBefore = m_settings.freshDays > 0
                                    ? QDateTime::currentDateTimeUtc().addDays(-m_settings.freshDays)
                                    : QDateTime();
    return mergeHeadlines(feeds, m_settings.maxHeadlines, notBefore);
}

// A headline opens the article's clean page on this server, where there is one to open: always
// when serving (the page is made when asked for), only for articles already kept in a file.
QList<Headline> FeedSite::linked(QList<Headline> headlines, bool forFile) const {
    if (!m_articles || m_settings.links == Settings::Links::Original)
        return headlines;
    for (Headline &headline : headlines)
        if (!forFile || m_articles->hasArticle(headline.link))
            headline.link = ArticleSite::pagePath(headline.link);
    return headlines;
}

void FeedSite::updateArticles() {
    if (!m_articles)
        return;
    QList<ArticleItem> items;
    for (const QString &page : categoryPages())
        for (const Headline &headline : headlinesOf(page, nullptr))
            items.append({headline.link, headline.source, headline.feedAddress,
                          m_feedPeers.value(headline.feedAddress)});
    m_articles->setItems(items);
}

ServedPage FeedSite::buildPage(const QString &page, bool forFile) const {
    const QString caption = categoryCaption(page);
    const QStringList addresses = feedsOf(page);
    QDateTime updated;
    const QList<Headline> headlines = headlinesOf(page, &updated);
    if (!headlines.isEmpty())
        return headlinePage(caption, linked(headlines, forFile), updated);

    if (addresses.isEmpty())
        return noticePage(
            caption, QStringLiteral("本栏目还没有新闻：订阅源文件中没有为本栏目（%1）列出订阅源。").arg(page),
            {QStringLiteral("订阅源文件：%1").arg(m_settings.feedsFile)});
    QStringList details;
    bool pending = false;
    bool noneKept = false;
    for (const QString &address : addresses) {
        const FeedRecord &record = m_records[address];
        if (!m_triedThisRun.contains(address) && !record.lastFailure.isValid()) {
            pending = true;
            details << QStringLiteral("%1：正在取得").arg(hostOf(address));
        } else if (!record.items.isEmpty() && !keepWordsFor(m_entries, page, address).isEmpty()) {
            noneKept = true;
            details << QStringLiteral("%1：%2 条新闻都不含本栏目的保留词")
                           .arg(hostOf(address))
                           .arg(record.items.size());
        } else if (record.failure.failed()) {
            details << QStringLiteral("%1：%2").arg(hostOf(address), record.failure.chinese());
        }
    }
    if (pending)
        return noticePage(
            caption, QStringLiteral("本栏目还没有新闻：新闻服务器正在从订阅源取得新闻，请稍后刷新（F5）。"),
            details);
    if (noneKept)
        return noticePage(
            caption,
            QStringLiteral("本栏目还没有新闻：订阅源眼下的新闻都不含本栏目的保留词，新闻服务器稍后会再取。"),
            details);
    return noticePage(caption,
                      QStringLiteral("本栏目还没有新闻：它的订阅源都没能取得新闻，新闻服务器稍后会再试。"),
                      details);
}

ServedPage FeedSite::buildStatus() const {
    QList<FeedStatus> feeds;
    for (const FeedEntry &entry : m_entries) {
        const FeedRecord &record = m_records[entry.address];
        const qint64 due = m_plan.dueAt(entry.address);
        QDateTime newest;
        for (const FeedItem &item : record.items)
            if (const QDateTime time = itemTime(item); time.isValid() && (!newest.isValid() || time > newest))
                newest = time;
        feeds.append({entry.page, entry.address, record.lastSuccess, record.lastFailure,
                      record.failure.chinese(), record.failuresInARow, int(record.items.size()), newest,
                      due < 0 ? QDateTime() : QDateTime::fromMSecsSinceEpoch(due),
                      m_articles ? m_articles->refusals(entry.address) : 0});
    }
    return statusPage(m_settings.feedsFile, feeds, m_problems, QDateTime::currentDateTime());
}

ServedPage FeedSite::pageNow(const QString &name) {
    if (name == StatusPageName)
        return buildStatus();
    if (!categoryPages().contains(name))
        return {};
    auto cached = m_pages.constFind(name);
    if (cached != m_pages.cend())
        return *cached;
    ServedPage built = buildPage(name);
    m_pages.insert(name, built);
    return built;
}

bool FeedSite::page(const QByteArray &path, std::function<void(const ServedPage &)> answer) {
    const QString name = QString::fromUtf8(path.startsWith('/') ? path.mid(1) : path);
    if (name != StatusPageName && !categoryPages().contains(name))
        return false;
    if (name != StatusPageName && !hasHeadlines(name) && waitsForFirstRound(name)) {
        auto *hold = new Hold{name, std::move(answer), new QTimer(this)};
        hold->timer->setSingleShot(true);
        connect(hold->timer, &QTimer::timeout, this, [this, name] { answerHolds(name, true); });
        hold->timer->start(m_settings.holdMs);
        m_holds.append(hold);
        m_plan.hurry(feedsOf(name));
        startDue();
        return true;
    }
    answer(pageNow(name));
    return true;
}

void FeedSite::answerHolds(const QString &page, bool expired) {
    QList<Hold *> due;
    for (qsizetype i = m_holds.size() - 1; i >= 0; --i) {
        Hold *hold = m_holds[i];
        if (hold->page == page && (!expired || !hold->timer->isActive())) {
            due.prepend(hold);
            m_holds.removeAt(i);
        }
    }
    if (due.isEmpty())
        return;
    const ServedPage answered = pageNow(page);
    for (Hold *hold : std::as_const(due)) {
        hold->answer(answered);
        delete hold->timer;
        delete hold;
    }
}

// With once, the articles of the round are waited for, up to a deadline of their own, so that the
// written headlines can lead to the clean pages written beside them.
void FeedSite::writeOnceArticlesAreIn() {
    // Started before it is asked: a timer never started counts as long expired.
    if (!m_articlesDeadline.isValid())
        m_articlesDeadline.start();
    if (!m_articles || m_articles->waiting() == 0 ||
        m_articlesDeadline.hasExpired(m_settings.articleWaitMs)) {
        if (m_articles && m_articles->waiting() > 0)
            log(QStringLiteral("%1 articles not yet fetched are left out").arg(m_articles->waiting()));
        writeOut();
        return;
    }
    QTimer::singleShot(250, this, &FeedSite::writeOnceArticlesAreIn);
}

void FeedSite::writeOut() {
    if (m_settings.outFolder.isEmpty()) {
        if (m_settings.once) {
            m_finished = true;
            emit finished(true);
        }
        return;
    }
    bool ok = true;
    const QStringList names = m_unwritten.values();
    for (const QString &name : names) {
        QString error;
        // A written page links only to the articles written beside it.
        const QByteArray content = name == StatusPageName ? buildStatus().body : buildPage(name, true).body;
        if (writePageFile(m_settings.outFolder, name, content, &error)) {
            m_unwritten.remove(name);
        } else {
            ok = false;
            log(QStringLiteral("cannot write %1 in %2: %3").arg(name, m_settings.outFolder, error));
        }
    }
    if (m_articles) {
        const QHash<QString, ServedPage> files = m_articles->files();
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            QString error;
            if (QFileInfo::exists(QDir(m_settings.outFolder).filePath(it.key())) &&
                !it.key().endsWith(u".htm"))
                continue; // an image does not change once kept
            if (!writePageFile(m_settings.outFolder, it.key(), it->body, &error)) {
                ok = false;
                log(QStringLiteral("cannot write %1 in %2: %3").arg(it.key(), m_settings.outFolder, error));
            }
        }
    }
    if (m_settings.once) {
        m_finished = true;
        emit finished(ok);
    }
}

void FeedSite::log(const QString &line) {
    emit logLine(line);
}
