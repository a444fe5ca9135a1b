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

    // Before it answers, waits until the dialog's file list shows this many entries (a few seconds
    // at most), and records them in listed.
    void waitForListedFiles(int count) { m_listedWanted = count; }

    bool answered = false;
    QString title, suggestedName;
    // The folder the dialog opened in.
    QString folder;
    // The file list's rows: the text of each column.
    QList<QStringList> listed;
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
    int m_listedWanted = 0;
    int m_pollsWaited = 0;
};
