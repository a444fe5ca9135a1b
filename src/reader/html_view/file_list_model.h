#pragma once
// The save dialogs' file list in the program's language. Qt's file model writes sizes and dates
// in the system's language, whatever the program's, and has no Chinese for "Folder".
#include <QIdentityProxyModel>

class FileListModel : public QIdentityProxyModel {
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
