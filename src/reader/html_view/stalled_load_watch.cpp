#include "html_view/stalled_load_watch.h"

StalledLoadWatch::StalledLoadWatch(QObject *parent, int graceMs) : QObject(parent) {
    m_grace.setSingleShot(true);
    m_grace.setInterval(graceMs);
    connect(&m_grace, &QTimer::timeout, this, [this] { emit stalled(m_lastRequested); });
}

void StalledLoadWatch::loadRequested(const QUrl &url) {
    m_grace.stop();
    if (m_loading && !m_lastRequested.isEmpty())
        m_superseded.append(m_lastRequested);
    m_lastRequested = url;
    // Asked for, it is under way, whether or not the engine has said so yet.
    m_loading = true;
}

void StalledLoadWatch::loadStarted() {
    m_grace.stop();
    m_loading = true;
}

void StalledLoadWatch::loadFinished(const QUrl &url) {
    m_grace.stop();
    m_loading = false;
    // An earlier page finished after a later one was asked for: the later one must start soon.
    if (url != m_lastRequested && m_superseded.contains(url))
        m_grace.start();
    m_superseded.clear();
}

void StalledLoadWatch::loadStopped() {
    // Whoever stopped the loads stopped the last one too.
    m_grace.stop();
    m_loading = false;
    m_superseded.clear();
}
