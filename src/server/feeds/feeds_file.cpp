#include "feeds/feeds_file.h"

#include "feeds/web_address.h"
#include "news_service/category_table.h"

#include <QRegularExpression>
#include <QSet>

QStringList categoryPages() {
    QStringList pages;
    for (const Category &category : CategoryTable)
        if (category.pageName)
            pages << QString::fromLatin1(category.pageName);
    return pages;
}

QString categoryCaption(const QString &page) {
    for (const Category &category : CategoryTable)
        if (category.pageName && page == QLatin1String(category.pageName))
            return QString::fromUtf8(category.caption);
    return {};
}

namespace {

// "keep:" or, as a Chinese keyboard types it, "keep："; the words follow it.
qsizetype keepWordsStart(const QString &rest) {
    static const QRegularExpression keep(QStringLiteral("^keep[:\uff1a]"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = keep.match(rest);
    return match.hasMatch() ? match.capturedEnd() : -1;
}

// Words are parted by white space or commas, ASCII or Chinese ("　", "，", "、").
QStringList keepWordsIn(const QString &text) {
    static const QRegularExpression parting(QStringLiteral("[\\s,\u3000\uff0c\u3001]+"));
    QStringList words = text.split(parting, Qt::SkipEmptyParts);
    words.removeDuplicates();
    return words;
}

} // namespace

FeedsList parseFeedsFile(const QByteArray &content) {
    FeedsList list;
    const QStringList pages = categoryPages();
    QSet<QPair<QString, QString>> listed;
    // The page, the address, and whatever follows them.
    static const QRegularExpression form(QStringLiteral("^(\\S+)(?:\\s+(\\S+))?(?:\\s+(.+))?$"));
    const QList<QByteArray> lines = content.split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const int number = int(n + 1);
        QString line = QString::fromUtf8(lines[n]).trimmed();
        if (n == 0 && line.startsWith(QChar(0xFEFF)))
            line = line.mid(1).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QRegularExpressionMatch fields = form.match(line);
        const QString page = fields.captured(1);
        const QString given = fields.captured(2);
        const QString rest = fields.captured(3);
        auto skip = [&](const QString &why) {
            list.problems << QStringLiteral("line %1: %2").arg(number).arg(why);
        };
        if (given.isEmpty()) {
            skip(QStringLiteral("a page name and a feed address are needed"));
            continue;
        }
        if (!pages.contains(page)) {
            skip(QStringLiteral("\"%1\" is not one of the pages %2").arg(page, pages.join(u' ')));
            continue;
        }
        const QString address = webAddress(given, QUrl());
        if (address.isEmpty()) {
            skip(QStringLiteral("\"%1\" is not an http or https address").arg(given));
            continue;
        }
        QStringList keepWords;
        if (!rest.isEmpty()) {
            const qsizetype wordsAt = keepWordsStart(rest);
            if (wordsAt < 0) {
                skip(QStringLiteral(
                         "\"%1\" after the feed address: only \"keep:\" and its words may follow it")
                         .arg(rest));
                continue;
            }
            keepWords = keepWordsIn(rest.mid(wordsAt));
            if (keepWords.isEmpty()) {
                skip(QStringLiteral("\"keep:\" names no words"));
                continue;
            }
        }
        if (listed.contains({page, address})) {
            skip(QStringLiteral("%1 is already listed for %2").arg(address, page));
            continue;
        }
        listed.insert({page, address});
        list.feeds.append({page, address, keepWords, number});
    }
    return list;
}

QStringList keepWordsFor(const QList<FeedEntry> &entries, const QString &page, const QString &address) {
    for (const FeedEntry &entry : entries)
        if (entry.page == page && entry.address == address)
            return entry.keepWords;
    return {};
}

bool keepsItem(const FeedItem &item, const QStringList &words) {
    if (words.isEmpty())
        return true;
    for (const QString &word : words)
        if (item.title.contains(word, Qt::CaseInsensitive) ||
            item.summary.contains(word, Qt::CaseInsensitive))
            return true;
    return false;
}

QList<FeedItem> keptItems(const QList<FeedItem> &items, const QStringList &words) {
    if (words.isEmpty())
        return items;
    QList<FeedItem> kept;
    for (const FeedItem &item : items)
        if (keepsItem(item, words))
            kept.append(item);
    return kept;
}
