#include "html_view/save_file_dialog.h"

#include "html_view/file_list_model.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QStandardPaths>

namespace {
// Where the last save of this run went; not kept across runs.
QString &lastSaveFolder() {
    static QString folder;
    return folder;
}

QString startFolder() {
    // A folder may have gone since it was last used, and the download folder that the desktop
    // names may never have been made.
    for (const QString &folder :
         {lastSaveFolder(), QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)}) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
}
} // namespace

void prepareSaveDialog(QFileDialog &dialog) {
    // Qt's own dialog speaks the language of the translations the application loaded; the
    // desktop's would speak the desktop's.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDirectory(startFolder());
    dialog.setProxyModel(new FileListModel(&dialog));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("保存(&S)"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("文件名(&N):"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("保存类型(&T):"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("保存在:"));
    // The type label has no buddy of its own, so it would show its mnemonic as a literal "&T".
    auto *typeLabel = dialog.findChild<QLabel *>(QStringLiteral("fileTypeLabel"));
    auto *typeList = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    if (typeLabel && typeList)
        typeLabel->setBuddy(typeList);
}

void rememberSaveFolder(const QString &path) {
    lastSaveFolder() = QFileInfo(path).absolutePath();
}

std::optional<QString> askWhereToSaveFile(QWidget *parent, const QString &suggestedName) {
    QFileDialog dialog(parent, QStringLiteral("另存为"));
    dialog.setObjectName(QStringLiteral("saveFileDialog"));
    prepareSaveDialog(dialog);
    dialog.setNameFilter(QStringLiteral("所有文件 (*)"));
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
