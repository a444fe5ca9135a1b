#include "html_view/save_name.h"

#include "news_service/category_table.h"
#include "news_service/news_service.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {
const QString kUntitled = QStringLiteral("无标题");

// The engine titles a page that has none after its address, without the scheme.
bool isAddressTitle(const QString &title, const QUrl &url) {
    return title == url.fileName() ||
           title == url.toString(QUrl::RemoveScheme).remove(QRegularExpression("^//"));
}

QString categoryOf(const QUrl &url) {
    const QString page = url.fileName();
    for (const Category &category : CategoryTable) {
        if (category.pageName && page == QLatin1String(category.pageName))
            return QString::fromUtf8(category.caption);
    }
    return {};
}

QString usableFileName(QString name) {
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]")), QStringLiteral("_"));
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name.isEmpty() ? kUntitled : name.left(100);
}
} // namespace

QString suggestedSaveName(const QString &title, const QUrl &url) {
    if (title == QLatin1String(SentinelTitle)) {
        const QString category = url.isLocalFile() ? QString() : categoryOf(url);
        return category.isEmpty() ? kUntitled : category;
    }
    if (title.isEmpty() || isAddressTitle(title, url))
        return usableFileName(QFileInfo(url.path()).completeBaseName());
    return usableFileName(title);
}
