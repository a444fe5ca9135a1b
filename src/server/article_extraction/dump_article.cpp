#include "article_extraction/dump_article.h"

#include "article_extraction/article_extractor.h"
#include "article_extraction/article_json.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

int fail(const QString &message) {
    std::fputs(QStringLiteral("newsd: %1\n").arg(message).toUtf8().constData(), stderr);
    std::fflush(stderr);
    return 2;
}

} // namespace

int dumpArticle(const QString &fileOrUrl, const QUrl &pageUrl) {
    QString path = fileOrUrl;
    const QUrl asUrl(fileOrUrl);
    if (asUrl.scheme() == u"http" || asUrl.scheme() == u"https")
        return fail(QStringLiteral("%1: dumpArticle reads files only; save the page and give its file, with "
                                   "--url for its address")
                        .arg(fileOrUrl));
    if (asUrl.scheme() == u"file")
        path = asUrl.toLocalFile();
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2")
                        .arg(fileOrUrl,
                             QFileInfo(path).isDir() ? QStringLiteral("is a folder") : file.errorString()));
    const ExtractionLimits limits;
    const QByteArray bytes = file.read(limits.maxBytes);
    if (file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("cannot read %1: %2").arg(fileOrUrl, file.errorString()));
    const QUrl address =
        pageUrl.isEmpty() ? QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()) : pageUrl;
    const ExtractedArticle article = extractArticle(bytes, address, {}, limits);
    std::fputs(articleJson(article).append('\n').constData(), stdout);
    std::fflush(stdout);
    return article.found() ? 0 : 1;
}
