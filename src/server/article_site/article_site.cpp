#include "article_site/article_site.h"

#include "article_site/extraction_worker.h"
#include "article_site/host_queue.h"
#include "article_site/image_placeholders.h"
#include "article_store/image_type.h"
#include "headline_pages/article_page.h"
#include "safe_fetch/safe_fetch.h"
#include "safe_fetch/safe_fetcher.h"
#include "safe_fetch/web_host.h"

namespace {

const QString ReadFolder = QStringLiteral("read/");
const QString InsidePrefix = QStringLiteral("inside:");

// "/read/<name>" → "<name>"; empty when path is not under /read/.
QString readName(const QByteArray &path) {
    const QString text = QString::fromUtf8(path);
    if (!text.startsWith(u'/' + ReadFolder))
        return {};
    return text.mid(ReadFolder.size() + 1);
}

ServedPage redirectTo(const QString &link) {
    ServedPage page;
    page.status = 302;
    page.contentType = "text/html; charset=utf-8";
    page.body = "<!DOCTYPE html>\n<title>302</title>\n";
    page.contentSecurityPolicy = "default-src 'none'";
    page.extraHeaders.append({"Location", QUrl(link).toEncoded()});
    return page;
}

ServedPage imagePage(const QByteArray &bytes) {
    ServedPage page;
    page.contentType = imageTypeOf(bytes).mimeType;
    page.body = bytes;
    page.contentSecurityPolicy = "default-src 'none'";
    return page;
}

} // namespace

struct ArticleSite::Job {
    QString key;
    ArticleItem item;
    StoredArticle article;
    QStringList images; // addresses, from the worker
    bool leadImage = false;
    int nextImage = 0;
    QHash<int, QString> placed; // image index → stored name
    QList<StoredImage> stored;
};

ArticleSite::ArticleSite(const Settings &settings, QObject *parent)
    : QObject(parent), m_settings(settings), m_store(settings.folder, settings.limits),
      m_queue(std::make_unique<HostQueue>()),
      m_fetcher(new SafeFetcher(settings.userAgent, ProxyRoute::fromEnvironment(), this)) {
    m_store.prune(QDateTime::currentDateTimeUtc());
    m_prune.setInterval(3600 * 1000);
    connect(&m_prune, &QTimer::timeout, this, [this] { m_store.prune(QDateTime::currentDateTimeUtc()); });
    m_prune.start();
}

ArticleSite::~ArticleSite() {
    for (const QList<Hold *> &holds : std::as_const(m_holds))
        qDeleteAll(holds);
    qDeleteAll(m_jobs);
}

QString ArticleSite::pagePath(const QString &link) {
    return ReadFolder + articleKey(link) + QStringLiteral(".htm");
}

bool ArticleSite::hasArticle(const QString &link) const {
    const std::optional<StoredArticle> article = m_store.load(articleKey(link));
    return article && article->found();
}

qsizetype ArticleSite::waiting() const {
    return m_queue->waiting() + m_jobs.size();
}

FetchTrust ArticleSite::trustFor(const ArticleItem &item) const {
    FetchTrust trust;
    const QString host = canonicalHost(QUrl(item.feedAddress).host());
    if (!host.isEmpty())
        trust.trustedHosts.insert(host);
    trust.trustedAddresses = item.feedPeers;
    trust.allowPrivate = m_settings.allowPrivate;
    return trust;
}

void ArticleSite::setItems(const QList<ArticleItem> &items) {
    const QDateTime retryBefore =
        QDateTime::currentDateTimeUtc().addSecs(-3600 * m_settings.retryFailedAfterHours);
    for (const ArticleItem &item : items) {
        const QString key = articleKey(item.link);
        m_items.insert(key, item);
        if (!m_store.contains(key)) {
            queue(item, false);
            continue;
        }
        // A failure other than a refusal may pass: try again now and then.
        const std::optional<StoredArticle> kept = m_store.load(key);
        if (kept && !kept->found() && !kept->failure.startsWith(InsidePrefix) && kept->fetched < retryBefore)
            queue(item, false);
    }
    startQueued();
}

void ArticleSite::queue(const ArticleItem &item, bool urgent) {
    const QString key = articleKey(item.link);
    if (m_jobs.contains(key))
        return;
    m_queue->add(key, canonicalHost(QUrl(item.link).host()), urgent);
}

void ArticleSite::startQueued() {
    for (const QString &key : m_queue->take()) {
        auto *job = new Job{key, m_items.value(key), {}, {}, false, 0, {}, {}};
        job->article.key = key;
        job->article.link = job->item.link;
        job->article.source = job->item.source;
        m_jobs.insert(key, job);
        SafeFetchRequest request;
        request.url = QUrl(job->item.link);
        request.trust = trustFor(job->item);
        request.headers = {{"Accept", "text/html,application/xhtml+xml;q=0.9,*/*;q=0.1"}};
        request.limits.timeoutMs = m_settings.fetchTimeoutMs;
        request.limits.maxBytes = m_settings.maxPageBytes;
        SafeFetch *fetch = m_fetcher->fetch(request);
        connect(fetch, &SafeFetch::finished, this,
                [this, job](const SafeFetchResult &result) { pageFetched(job, result); });
    }
}

void ArticleSite::pageFetched(Job *job, const SafeFetchResult &result) {
    if (!result.ok()) {
        if (result.failure.kind == SafeFetchFailure::Kind::Refused &&
            result.failure.reason == SafeFetchFailure::Reason::InsideAddress) {
            m_refusals[job->item.feedAddress] += 1;
            const QString host = canonicalHost(result.finalUrl.host());
            if (!m_refusedHosts.contains(host)) {
                m_refusedHosts.insert(host);
                log(QStringLiteral("refused to fetch articles from %1: %2")
                        .arg(host, result.failure.describe()));
            }
            job->article.failure = InsidePrefix + result.finalUrl.toString();
        } else {
            job->article.failure = result.failure.describe();
        }
        finishJob(job, job->article);
        return;
    }
    const QByteArray type = result.contentType.split(';').first().trimmed().toLower();
    if (!type.isEmpty() && type != "text/html" && type != "application/xhtml+xml" && type != "text/plain") {
        job->article.failure = QStringLiteral("not a web page (%1)").arg(QString::fromLatin1(type));
        finishJob(job, job->article);
        return;
    }
    auto *extraction = new ExtractionJob(m_settings.workerProgram, result.body, result.finalUrl,
                                         result.charset, m_settings.workerTimeoutMs, this);
    connect(extraction, &ExtractionJob::finished, this,
            [this, job](const WorkerArticle &article) { extracted(job, article); });
}

void ArticleSite::extracted(Job *job, const WorkerArticle &article) {
    if (!article.failure.isEmpty()) {
        job->article.failure = article.failure;
        finishJob(job, job->article);
        return;
    }
    job->article.title = article.title;
    job->article.author = article.author;
    job->article.published = article.published;
    job->article.html = article.html;
    job->images = article.images;
    job->leadImage = article.leadImage;
    fetchNextImage(job);
}

// One image at a time: a page with many images costs its own time, and no host gets a burst.
void ArticleSite::fetchNextImage(Job *job) {
    if (job->nextImage >= job->images.size()) {
        job->article.html = placeImages(job->article.html, job->placed);
        if (job->leadImage)
            job->article.leadImage = job->placed.value(0);
        finishJob(job, job->article);
        return;
    }
    SafeFetchRequest request;
    request.url = QUrl(job->images[job->nextImage]);
    request.trust = trustFor(job->item);
    request.headers = {{"Accept", "image/png,image/jpeg,image/gif,image/webp"}};
    request.limits.timeoutMs = m_settings.fetchTimeoutMs;
    request.limits.maxBytes = m_settings.maxImageBytes;
    SafeFetch *fetch = m_fetcher->fetch(request);
    connect(fetch, &SafeFetch::finished, this, [this, job](const SafeFetchResult &result) {
        const int index = job->nextImage++;
        const ImageType type = imageTypeOf(result.body);
        if (result.ok() && !type.extension.isEmpty()) {
            const QString name = QStringLiteral("%1-%2.%3").arg(job->key).arg(index).arg(type.extension);
            job->placed.insert(index, name); // beside the article's page
            job->stored.append({name, result.body});
        }
        fetchNextImage(job);
    });
}

void ArticleSite::finishJob(Job *job, StoredArticle article) {
    article.fetched = QDateTime::currentDateTimeUtc();
    if (!m_store.save(article, article.found() ? job->stored : QList<StoredImage>{}))
        log(QStringLiteral("cannot keep the article of %1: %2").arg(article.link, m_store.errorString()));
    else if (article.found())
        emit articleKept(article.link);
    else if (!article.failure.startsWith(InsidePrefix))
        log(QStringLiteral("%1: no clean page: %2").arg(article.link, article.failure));
    m_jobs.remove(job->key);
    m_queue->finish(job->key);
    const QString key = job->key;
    delete job;
    answerHolds(key);
    startQueued();
}

ServedPage ArticleSite::pageOf(const StoredArticle &article) const {
    if (article.found()) {
        ArticleView view;
        view.title = article.title;
        view.source = article.source;
        view.author = article.author;
        view.published = QDateTime::fromString(article.published, Qt::ISODate);
        if (!view.published.isValid())
            view.published = QDateTime(QDate::fromString(article.published, Qt::ISODate), QTime(0, 0));
        view.link = article.link;
        view.leadImage = article.leadImage;
        view.html = article.html;
        return articlePage(view);
    }
    if (article.failure.startsWith(InsidePrefix))
        return insideAddressPage(article.failure.mid(InsidePrefix.size()));
    return redirectTo(article.link);
}

bool ArticleSite::page(const QByteArray &path, std::function<void(const ServedPage &)> answer) {
    const QString name = readName(path);
    if (name.isEmpty())
        return false;
    if (ArticleStore::isImageName(name)) {
        const std::optional<QByteArray> bytes = m_store.image(name);
        if (!bytes)
            return false;
        answer(imagePage(*bytes));
        return true;
    }
    if (!name.endsWith(u".htm") || !isArticleKey(QStringView(name).chopped(4)))
        return false;
    const QString key = name.chopped(4);
    if (const std::optional<StoredArticle> kept = m_store.load(key)) {
        answer(pageOf(*kept));
        return true;
    }
    if (!m_items.contains(key))
        return false;
    auto *hold = new Hold{std::move(answer), new QTimer(this)};
    hold->timer->setSingleShot(true);
    connect(hold->timer, &QTimer::timeout, this, [this, key, hold] {
        m_holds[key].removeOne(hold);
        const ArticleItem item = m_items.value(key);
        // Sent on to the publisher, unless that address is one the server would refuse.
        const WebHost host = readWebHost(QUrl(item.link));
        const bool inside = host.isAddress() && classifyAddress(host.address) != AddressClass::Global &&
                            !trustFor(item).trustedHosts.contains(host.name);
        hold->answer(inside ? insideAddressPage(item.link) : redirectTo(item.link));
        hold->timer->deleteLater();
        delete hold;
    });
    hold->timer->start(m_settings.answerWithinMs);
    m_holds[key].append(hold);
    queue(m_items.value(key), true);
    startQueued();
    return true;
}

void ArticleSite::answerHolds(const QString &key) {
    const QList<Hold *> holds = m_holds.take(key);
    if (holds.isEmpty())
        return;
    const std::optional<StoredArticle> kept = m_store.load(key);
    const ServedPage answer = kept ? pageOf(*kept) : redirectTo(m_items.value(key).link);
    for (Hold *hold : holds) {
        hold->answer(answer);
        delete hold->timer;
        delete hold;
    }
}

QHash<QString, ServedPage> ArticleSite::files() const {
    QHash<QString, ServedPage> out;
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        const std::optional<StoredArticle> kept = m_store.load(it.key());
        if (!kept || !kept->found())
            continue;
        out.insert(ReadFolder + it.key() + QStringLiteral(".htm"), pageOf(*kept));
        for (const QString &name : m_store.images(it.key()))
            if (const std::optional<QByteArray> bytes = m_store.image(name))
                out.insert(ReadFolder + name, imagePage(*bytes));
    }
    return out;
}

void ArticleSite::log(const QString &line) {
    emit logLine(line);
}
