#include "html_view/file_list_model.h"

#include <QDateTime>
#include <QFileSystemModel>
#include <QLocale>

namespace {
// The columns of Qt's file model.
enum Column { Name, Size, Type, Modified };
} // namespace

QVariant FileListModel::data(const QModelIndex &index, int role) const {
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    if (role != Qt::DisplayRole || !files || index.column() == Name)
        return QIdentityProxyModel::data(index, role);
    const QModelIndex file = mapToSource(index);
    // The default locale is the program's language (see application/qt_translations.cpp).
    const QLocale language;
    switch (index.column()) {
    case Size:
        return files->isDir(file) ? QString() : language.formattedDataSize(files->size(file));
    case Type:
        // A file's type is its MIME type's comment, which already follows the default locale.
        if (files->isDir(file))
            return QStringLiteral("文件夹");
        break;
    case Modified:
        return language.toString(files->lastModified(file), QLocale::ShortFormat);
    default:
        break;
    }
    return QIdentityProxyModel::data(index, role);
}
