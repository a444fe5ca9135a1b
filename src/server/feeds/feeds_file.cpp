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

FeedsList parseFeedsFile(const QByteArray &content) {
    FeedsList list;
    const QStringList pages = categoryPages();
    QSet<QPair<QString, QString>> listed;
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    const QList<QByteArray> lines = content.split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const int number = int(n + 1);
        QString line = QString::fromUtf8(lines[n]).trimmed();
        if (n == 0 && line.startsWith(QChar(0xFEFF)))
            line = line.mid(1).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(whiteSpace, Qt::SkipEmptyParts);
        auto skip = [&](const QString &why) {
            list.problems << QStringLiteral("line %1: %2").arg(number).arg(why);
        };
        if (fields.size() != 2) {
            skip(fields.size() == 1 ? QStringLiteral("a page name and a feed address are needed")
                                    : QStringLiteral("more than a page name and a feed address"));
            continue;
        }
        if (!pages.contains(fields[0])) {
            skip(QStringLiteral("\"%1\" is not one of the pages %2").arg(fields[0], pages.join(u' ')));
            continue;
        }
        const QString address = webAddress(fields[1], QUrl());
        if (address.isEmpty()) {
            skip(QStringLiteral("\"%1\" is not an http or https address").arg(fields[1]));
            continue;
        }
        if (listed.contains({fields[0], address})) {
            skip(QStringLiteral("%1 is already listed for %2").arg(address, fields[0]));
            continue;
        }
        listed.insert({fields[0], address});
        list.feeds.append({fields[0], address, number});
    }
    return list;
}
