#pragma once
// Extraction and cleaning run in a process of their own: a page that makes the parser slow, deep
// or greedy costs that process, which is killed at its deadline, never the server's event loop.
// The server starts its own program with --extract-worker; the page goes in on standard input,
// the article comes back on standard output as one JSON object.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QProcess;
class QTimer;

// The article as the worker gives it back: text fields, and the body cleaned, with each image
// written as imagePlaceholder(n) for images[n].
struct WorkerArticle {
    QString title;
    QString author;
    QString published;
    QString text;
    QString html;
    QStringList images;     // absolute http or https addresses, the lead image first when there is one
    bool leadImage = false; // images[0] is the page's lead image
    QString failure;        // why there is none: empty when found
};

// The worker's side: reads the page from standard input, writes the article to standard output.
// Exit status 0 with an article, 1 without.
int runExtractionWorker(const QUrl &pageUrl, const QByteArray &charset);

class ExtractionJob : public QObject {
    Q_OBJECT
public:
    // Starts program --extract-worker at once; finished comes exactly once, then it deletes itself.
    ExtractionJob(const QString &program, const QByteArray &page, const QUrl &pageUrl,
                  const QByteArray &charset, int timeoutMs, QObject *parent = nullptr);

signals:
    void finished(const WorkerArticle &article);

private:
    void done(const WorkerArticle &article);

    QProcess *m_process;
    QTimer *m_deadline;
    bool m_done = false;
};
