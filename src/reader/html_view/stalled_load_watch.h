#pragma once

#include <QList>
#include <QObject>
#include <QTimer>
#include <QUrl>

// Notices a load that the engine was asked for and then forgets. Seen with Qt WebEngine 6.4: when
// a pane is asked for a second page while its first is being committed, the second is requested
// and answered, the first completes, and then the second neither commits nor fails. The pane is
// told once the engine has stayed idle for a while after finishing an earlier page than the one
// asked for last, so that it can ask again.
class StalledLoadWatch : public QObject {
    Q_OBJECT

public:
    static constexpr int kDefaultGraceMs = 1000;

    explicit StalledLoadWatch(QObject *parent = nullptr, int graceMs = kDefaultGraceMs);

    // The pane asked the engine for this address.
    void loadRequested(const QUrl &url);
    // What the engine reported of its loads.
    void loadStarted();
    void loadFinished(const QUrl &url);
    void loadStopped();

signals:
    void stalled(const QUrl &url);

private:
    QTimer m_grace;
    bool m_loading = false;
    QUrl m_lastRequested;
    // Addresses asked for before the last one while the engine was loading.
    QList<QUrl> m_superseded;
};
