#pragma once
// Answers the next file dialog as a user does, and records what it showed.
#include <QObject>
#include <QStringList>
#include <QTimer>

class SaveDialogDriver : public QObject {
public:
    // Picks the file type at filterIndex, types path and saves; a filterIndex below 0 cancels.
    // Should the dialog ask whether to replace a file, the answer is yes.
    SaveDialogDriver(const QString &path, int filterIndex);

    bool answered = false;
    QString title, suggestedName;
    QStringList filters;
    // Texts of Qt's own: the file list's column heads and the question about an existing file.
    QStringList columns;
    QString replaceQuestion;
    // The type label's text and whether its mnemonic reaches the type list.
    QString typeLabel;
    bool typeLabelHasBuddy = false;

private:
    void poll();

    QTimer m_timer;
    QString m_path;
    int m_filterIndex;
};
