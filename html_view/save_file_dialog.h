#pragma once
// The panes' save dialogs: Qt's own file dialog (not the desktop's), in Chinese.
#include <QString>
#include <optional>

class QFileDialog;
class QWidget;

// Sets up a dialog that asks where to save, starting in the user's documents folder.
void prepareSaveDialog(QFileDialog &dialog);

// Asks where to save a file that the user downloads; the name is offered as given.
std::optional<QString> askWhereToSaveFile(QWidget *parent, const QString &suggestedName);
