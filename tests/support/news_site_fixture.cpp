#include "news_site_fixture.h"
#include "wait_for.h"

#include "news_service/category_table.h"
#include "news_service/news_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

NewsSiteFixture::NewsSiteFixture() {
    for (const Category &category : CategoryTable) {
        if (category.pageName)
            writePage(QString::fromLatin1(category.pageName), headlinePage(category.caption));
    }
    primary.setRoot(m_root.path());
    mirror.setRoot(m_root.path());
    if (!primary.listen(LUMORA_TEST_PRIMARY_PORT) || !mirror.listen(LUMORA_TEST_MIRROR_PORT))
        qFatal("the test news servers cannot listen on their ports");
}

QByteArray NewsSiteFixture::headlinePage(const QByteArray &body) {
    return "<html><head><meta charset=\"utf-8\"><title>" + SentinelTitle + "</title></head><body>" + body +
           "</body></html>";
}

QByteArray NewsSiteFixture::onePixelPng() {
    return QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlE"
                                  "QVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
}

void NewsSiteFixture::writePage(const QString &name, const QByteArray &html) const {
    const QString path = m_root.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(html) != html.size())
        qFatal("cannot write %s", qPrintable(path));
}

QList<QByteArray> NewsSiteFixture::targets(const ScriptedServer &server) const {
    QList<QByteArray> result;
    for (const ScriptedServer::Request &request : server.requests()) {
        if (request.target != "/favicon.ico")
            result << request.target;
    }
    return result;
}

bool NewsSiteFixture::waitForRequest(const ScriptedServer &server, const QByteArray &target,
                                     int timeoutMs) const {
    return waitFor([&] { return targets(server).contains(target); }, timeoutMs);
}

void NewsSiteFixture::clearRequests() {
    primary.clearRequests();
    mirror.clearRequests();
}
