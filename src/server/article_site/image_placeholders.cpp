#include "article_site/image_placeholders.h"

#include <QRegularExpression>

QString imagePlaceholder(int index) {
    return QStringLiteral("newsd-image:%1").arg(index);
}

QString placeImages(const QString &html, const QHash<int, QString> &addresses) {
    // The cleaner escapes '<', '>' and '"' inside attribute values, so an <img ...> ends at the
    // first '>' and a src value at the first '"'.
    static const QRegularExpression image(
        QStringLiteral("<img\\b[^>]*\\bsrc=\"newsd-image:([0-9]{1,4})\"[^>]*>"));
    QString out;
    out.reserve(html.size());
    qsizetype from = 0;
    for (auto it = image.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(html).mid(from, match.capturedStart() - from);
        const auto address = addresses.constFind(match.captured(1).toInt());
        if (address != addresses.cend())
            out += match.captured(0).replace(QStringLiteral("src=\"newsd-image:") + match.captured(1) + u'"',
                                             QStringLiteral("src=\"") + *address + u'"');
        from = match.capturedEnd();
    }
    out += QStringView(html).mid(from);
    return out;
}
