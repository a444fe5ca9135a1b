#pragma once
// The panes' save dialogs: Qt's own file dialog (not the desktop's), in Chinese.
#include <QString>
#include <optional>

class QFileDialog;
class QWidget;

// Sets up a dialog that asks where to save. It starts in the folder that the last save of this
// run went to, else in the user's download folder, else in the home folder.
void prepareSaveDialog(QFileDialog &dialog);
// A file was saved at path: the next dialog starts in its folder.
void rememberSaveFolder(const QString &path);

// Asks where to save a file that the user downloads; the name is offered as given.
std::optional<QString> askWhereToSaveFile(QWidget *parent, const QString &suggestedName);
