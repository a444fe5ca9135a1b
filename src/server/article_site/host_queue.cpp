#include "article_site/host_queue.h"

void HostQueue::add(const QString &key, const QString &host, bool urgent) {
    if (m_hostOf.contains(key)) {
        if (urgent && m_rest.removeOne(key))
            m_urgent.append(key);
        return;
    }
    m_hostOf.insert(key, host);
    (urgent ? m_urgent : m_rest).append(key);
}

QStringList HostQueue::take() {
    QStringList started;
    for (QList<QString> *queue : {&m_urgent, &m_rest}) {
        for (qsizetype i = 0; i < queue->size() && m_running.size() < m_maxRunning;) {
            const QString key = queue->at(i);
            const QString host = m_hostOf.value(key);
            if (m_busyHosts.contains(host)) {
                ++i;
                continue;
            }
            queue->removeAt(i);
            m_running.insert(key);
            m_busyHosts.insert(host);
            started << key;
        }
    }
    return started;
}

void HostQueue::finish(const QString &key) {
    if (!m_running.remove(key))
        return;
    m_busyHosts.remove(m_hostOf.take(key));
}
