// newsd: serves the reader's headline pages over HTTP on one or more local ports, from a folder
// (--root) or built from RSS and Atom feeds (--feeds); writes those pages to a folder (--out);
// shows what a feed holds (--dump-feed) and what article a page holds (--dump-article). Logs every
// request.
#include "article_extraction/article_extractor.h"
#include "article_extraction/article_json.h"
#include "article_extraction/dump_article.h"
#include "article_site/article_site.h"
#include "article_site/extraction_worker.h"
#include "feed_fetch/feed_fetch.h"
#include "feed_site/dump_feed.h"
#include "feed_site/feed_site.h"
#include "feeds/feed_decoding.h"
#include "feeds/feed_parser.h"
#include "newsd/news_server.h"
#include "newsd/systemd_sockets.h"
#include "safe_fetch/safe_fetch.h"
#include "safe_fetch/safe_fetcher.h"
#include "unix_signals/terminate_request.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

namespace {

void printLine(std::FILE *stream, const QString &line) {
    std::fputs(line.toUtf8().append('\n').constData(), stream);
    std::fflush(stream);
}

int fail(const QString &message) {
    printLine(stderr, QStringLiteral("newsd: %1").arg(message));
    return 2;
}

// Every client holds a descriptor, and the soft limit (1024 on most systems) is low for a server;
// a process may raise it up to the hard limit by itself. Returns the line that says what it did.
QString raiseOpenFilesLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return QStringLiteral("cannot read the limit of open files: %1")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    const rlim_t before = limit.rlim_cur;
    // The kernel refuses "unlimited" for open files; a million is what it allows by default.
    const rlim_t ceiling = limit.rlim_max == RLIM_INFINITY ? rlim_t(1) << 20 : limit.rlim_max;
    if (before >= ceiling)
        return QStringLiteral("up to %1 open files").arg(before);
    limit.rlim_cur = ceiling;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
        return QStringLiteral("up to %1 open files (cannot raise it to %2: %3)")
            .arg(before)
            .arg(ceiling)
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    return QStringLiteral("up to %1 open files (raised from %2)").arg(ceiling).arg(before);
}

int printFeed(const QByteArray &bytes, const QUrl &address, const QByteArray &contentType) {
    const ParsedFeed feed = parseFeed(bytes, address, charsetOfContentType(contentType));
    if (!feed.isFeed) {
        printLine(stderr, QStringLiteral("newsd: %1 is not an RSS or Atom feed (root element: %2)")
                              .arg(address.toString(),
                                   feed.rootElement.isEmpty() ? QStringLiteral("none") : feed.rootElement));
        return 1;
    }
    for (const FeedItem &item : feed.items)
        std::fputs(itemJsonLine(item).constData(), stdout);
    std::fflush(stdout);
    printLine(stderr, QStringLiteral("newsd: \"%1\": %2 items, read as %3")
                          .arg(feed.title)
                          .arg(feed.items.size())
                          .arg(QString::fromLatin1(feed.encoding)));
    return 0;
}

int dumpFeed(QCoreApplication &app, const QString &source) {
    if (QFileInfo(source).isFile()) {
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read %1: %2").arg(source, file.errorString()));
        return printFeed(file.read(FetchLimits().maxBytes),
                         QUrl::fromLocalFile(QFileInfo(source).absoluteFilePath()), {});
    }
    const QUrl address(source);
    if (address.scheme() != u"http" && address.scheme() != u"https")
        return fail(QStringLiteral("\"%1\" is neither a file nor an http or https address").arg(source));
    SafeFetcher network(feedUserAgent(), ProxyRoute::fromEnvironment());
    int status = 1;
    auto *fetch = new FeedFetch(&network, address, {}, {}, FetchLimits(), &app);
    QObject::connect(fetch, &FeedFetch::finished, &app, [&](const FetchResult &result) {
        if (result.outcome == FetchResult::Outcome::Fetched)
            status = printFeed(result.body, result.finalAddress, result.contentType);
        else
            printLine(stderr, QStringLiteral("newsd: %1: %2").arg(source, result.failure.english()));
        app.quit();
    });
    app.exec();
    return status;
}

// --dump-article with a web address: the page fetched as articles are (the address is the
// administrator's own, so its host is trusted), then extracted.
int dumpArticleFromWeb(QCoreApplication &app, const QUrl &address) {
    SafeFetcher fetcher("newsd/" LUMORA_VERSION " (news reader; article fetcher)",
                        ProxyRoute::fromEnvironment());
    SafeFetchRequest request;
    request.url = address;
    request.trust = FetchTrust::forFeed(address);
    int status = 2;
    SafeFetch *fetch = fetcher.fetch(request);
    QObject::connect(fetch, &SafeFetch::finished, &app, [&](const SafeFetchResult &result) {
        if (result.ok()) {
            const ExtractedArticle article = extractArticle(result.body, result.finalUrl, result.charset);
            std::fputs(articleJson(article).append('\n').constData(), stdout);
            std::fflush(stdout);
            status = article.found() ? 0 : 1;
        } else {
            printLine(stderr,
                      QStringLiteral("newsd: %1: %2").arg(address.toString(), result.failure.describe()));
        }
        app.quit();
    });
    app.exec();
    return status;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("newsd"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LUMORA_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Serves the reader's headline pages: a folder of pages, or pages built from feeds."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption rootOption(QStringLiteral("root"), QStringLiteral("Folder to serve."),
                                        QStringLiteral("FOLDER"));
    const QCommandLineOption feedsOption(QStringLiteral("feeds"),
                                         QStringLiteral("Build the pages from the feeds this file lists."),
                                         QStringLiteral("FILE"));
    const QCommandLineOption stateOption(
        QStringLiteral("state"),
        QStringLiteral("Folder to keep what was read of the feeds in, across restarts."),
        QStringLiteral("FOLDER"));
    const QCommandLineOption outOption(
        QStringLiteral("out"), QStringLiteral("Write the pages to this folder."), QStringLiteral("FOLDER"));
    const QCommandLineOption onceOption(
        QStringLiteral("once"), QStringLiteral("With --out: fetch every feed once, write the pages, end."));
    const QCommandLineOption headlinesOption(QStringLiteral("headlines"),
                                             QStringLiteral("Headlines a page holds at most (60)."),
                                             QStringLiteral("N"), QStringLiteral("60"));
    const QCommandLineOption refreshOption(QStringLiteral("refresh"),
                                           QStringLiteral("Seconds between two fetches of a feed (900)."),
                                           QStringLiteral("SECONDS"), QStringLiteral("900"));
    const QCommandLineOption dumpOption(
        QStringLiteral("dump-feed"),
        QStringLiteral("Print the items of a feed (a file or an address) as JSON "
                       "lines, as the pages would show them."),
        QStringLiteral("FILE_OR_URL"));
    const QCommandLineOption dumpArticleOption(
        QStringLiteral("dump-article"),
        QStringLiteral(
            "Print the article a web page holds (a file or an address) as JSON; exit 1 when it holds none."),
        QStringLiteral("FILE_OR_URL"));
    const QCommandLineOption pageUrlOption(
        QStringLiteral("url"), QStringLiteral("With --dump-article: the page's own address, for its links."),
        QStringLiteral("URL"));
    const QCommandLineOption freshOption(
        QStringLiteral("fresh-days"),
        QStringLiteral("Days an item stays on its page (14); 0 keeps every item a feed still lists."),
        QStringLiteral("DAYS"), QStringLiteral("14"));
    const QCommandLineOption linksOption(
        QStringLiteral("links"),
        QStringLiteral("Where headlines lead: \"clean\", the article's own page on this server "
                       "(the default), or \"original\", the publisher's page."),
        QStringLiteral("clean|original"), QStringLiteral("clean"));
    const QCommandLineOption privateNetworkOption(
        QStringLiteral("private-network"),
        QStringLiteral("Let articles and images come from private networks (10/8, 172.16/12, "
                       "192.168/16, 100.64/10, fc00::/7), never from this machine."));
    QCommandLineOption workerOption(QStringLiteral("extract-worker"));
    workerOption.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption charsetOption(QStringLiteral("charset"), {}, QStringLiteral("CHARSET"));
    charsetOption.setFlags(QCommandLineOption::HiddenFromHelp);
    const QCommandLineOption portOption(
        QStringLiteral("port"), QStringLiteral("Port to listen on; repeat for several, 0 for any free."),
        QStringLiteral("N"));
    const QCommandLineOption bindOption(QStringLiteral("bind"), QStringLiteral("Address to listen on."),
                                        QStringLiteral("ADDRESS"), QStringLiteral("127.0.0.1"));
    parser.addOptions({rootOption, feedsOption, stateOption, outOption, onceOption, headlinesOption,
                       refreshOption, dumpOption, dumpArticleOption, pageUrlOption, freshOption, linksOption,
                       privateNetworkOption, workerOption, charsetOption, portOption, bindOption});
    if (!parser.parse(QCoreApplication::arguments()))
        return fail(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        printLine(stdout, parser.helpText());
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        printLine(stdout, QStringLiteral("newsd %1").arg(QCoreApplication::applicationVersion()));
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));
    if (parser.isSet(dumpOption))
        return dumpFeed(app, parser.value(dumpOption));
    if (parser.isSet(workerOption))
        return runExtractionWorker(QUrl(parser.value(pageUrlOption)), parser.value(charsetOption).toLatin1());
    if (parser.isSet(dumpArticleOption)) {
        const QUrl pageUrl(parser.value(pageUrlOption), QUrl::StrictMode);
        if (parser.isSet(pageUrlOption) && (!pageUrl.isValid() || pageUrl.isRelative()))
            return fail(QStringLiteral("\"%1\" is not an absolute address").arg(parser.value(pageUrlOption)));
        const QUrl source(parser.value(dumpArticleOption));
        if (source.scheme() == u"http" || source.scheme() == u"https")
            return dumpArticleFromWeb(app, source);
        return dumpArticle(parser.value(dumpArticleOption), pageUrl);
    }
    if (parser.isSet(pageUrlOption))
        return fail(QStringLiteral("--url goes with --dump-article"));
    if (parser.isSet(privateNetworkOption) && parser.value(feedsOption).isEmpty())
        return fail(QStringLiteral("--private-network goes with --feeds"));

    const QString root = parser.value(rootOption);
    const QString feedsFile = parser.value(feedsOption);
    if (root.isEmpty() == feedsFile.isEmpty())
        return fail(QStringLiteral("either --root FOLDER or --feeds FILE is required"));
    if (!root.isEmpty() && !QFileInfo(root).isDir())
        return fail(QStringLiteral("\"%1\" is not a folder").arg(root));
    if (parser.isSet(onceOption) && !parser.isSet(outOption))
        return fail(QStringLiteral("--once needs --out FOLDER"));

    QList<quint16> ports;
    for (const QString &text : parser.values(portOption)) {
        bool ok = false;
        const uint port = text.toUInt(&ok);
        if (!ok || port > 65535)
            return fail(QStringLiteral("\"%1\" is not a port number").arg(text));
        ports.append(static_cast<quint16>(port));
    }
    const QList<int> handedOver = takeSystemdSockets();
    const bool serving = !ports.isEmpty() || !handedOver.isEmpty();
    if (!serving && !(parser.isSet(outOption) && !feedsFile.isEmpty()))
        return fail(feedsFile.isEmpty() ? QStringLiteral("at least one --port N is required")
                                        : QStringLiteral("give --port N, --out FOLDER, or both"));
    if (parser.isSet(onceOption) && serving)
        return fail(QStringLiteral("--once writes the pages and ends; it does not serve them"));

    const QHostAddress address(parser.value(bindOption));
    if (address.isNull())
        return fail(QStringLiteral("\"%1\" is not an IP address").arg(parser.value(bindOption)));

    std::unique_ptr<ArticleSite> articles;
    std::unique_ptr<FeedSite> site;
    if (!feedsFile.isEmpty()) {
        FeedSite::Settings settings;
        settings.feedsFile = feedsFile;
        settings.stateFolder = parser.value(stateOption);
        settings.outFolder = parser.value(outOption);
        settings.once = parser.isSet(onceOption);
        bool ok = false;
        settings.maxHeadlines = parser.value(headlinesOption).toInt(&ok);
        if (!ok || settings.maxHeadlines < 1 || settings.maxHeadlines > 1000)
            return fail(QStringLiteral("--headlines takes a number from 1 to 1000"));
        const int refresh = parser.value(refreshOption).toInt(&ok);
        if (!ok || refresh < 1 || refresh > 7 * 24 * 3600)
            return fail(QStringLiteral("--refresh takes a number of seconds from 1 to 604800"));
        settings.plan.refreshMs = qint64(refresh) * 1000;
        settings.freshDays = parser.value(freshOption).toInt(&ok);
        if (!ok || settings.freshDays < 0 || settings.freshDays > 3650)
            return fail(QStringLiteral("--fresh-days takes a number of days from 0 to 3650"));
        const QString links = parser.value(linksOption);
        if (links != u"clean" && links != u"original")
            return fail(QStringLiteral("--links takes \"clean\" or \"original\""));
        settings.links =
            links == u"clean" ? FeedSite::Settings::Links::Clean : FeedSite::Settings::Links::Original;
        site = std::make_unique<FeedSite>(settings);
        if (settings.links == FeedSite::Settings::Links::Clean) {
            ArticleSite::Settings articleSettings;
            if (!settings.stateFolder.isEmpty())
                articleSettings.folder = QDir(settings.stateFolder).filePath(QStringLiteral("articles"));
            articleSettings.workerProgram = QCoreApplication::applicationFilePath();
            articleSettings.userAgent = "newsd/" LUMORA_VERSION " (news reader; article fetcher)";
            articleSettings.allowPrivate = parser.isSet(privateNetworkOption);
            articles = std::make_unique<ArticleSite>(articleSettings);
            QObject::connect(articles.get(), &ArticleSite::logLine, [](const QString &line) {
                printLine(stderr, QStringLiteral("newsd: ") + line);
            });
            site->setArticleSite(articles.get());
        }
        QObject::connect(site.get(), &FeedSite::logLine,
                         [](const QString &line) { printLine(stderr, QStringLiteral("newsd: ") + line); });
        QObject::connect(site.get(), &FeedSite::finished, &app,
                         [&app](bool written) { app.exit(written ? 0 : 1); });
        if (!site->start())
            return fail(site->errorString());
    }

    const QString openFiles = serving ? raiseOpenFilesLimit() : QString();
    NewsServer server;
    if (serving)
        printLine(stderr, QStringLiteral("newsd: %1, so up to %2 connections at once")
                              .arg(openFiles)
                              .arg(server.maxConnections()));
    server.setRoot(root);
    if (site) {
        server.setPageSource(
            [&site, &articles](const QByteArray &path, std::function<void(const ServedPage &)> answer) {
                if (articles && path.startsWith("/read/"))
                    return articles->page(path, std::move(answer));
                return site->page(path, std::move(answer));
            });
    }
    QObject::connect(&server, &NewsServer::logged, [](const QString &line) { printLine(stdout, line); });
    QObject::connect(&server, &NewsServer::warning,
                     [](const QString &message) { printLine(stderr, QStringLiteral("newsd: ") + message); });
    for (const int descriptor : handedOver) {
        if (!server.listenDescriptor(descriptor)) {
            printLine(stderr,
                      QStringLiteral("newsd: cannot listen on the socket handed over as descriptor %1: %2")
                          .arg(descriptor)
                          .arg(server.errorString()));
            return 1;
        }
    }
    for (quint16 port : std::as_const(ports)) {
        const bool ok = port == 0 ? server.listenAny(address) != 0 : server.listen(port, address);
        if (!ok) {
            printLine(stderr, QStringLiteral("newsd: cannot listen on %1 port %2: %3")
                                  .arg(address.toString())
                                  .arg(port)
                                  .arg(server.errorString()));
            return 1;
        }
    }
    const QString what = site ? QStringLiteral("the pages of %1").arg(QFileInfo(feedsFile).absoluteFilePath())
                              : QFileInfo(root).absoluteFilePath();
    for (quint16 port : server.ports())
        printLine(stderr, QStringLiteral("newsd: serving %1 at %2").arg(what, server.baseUrl(port)));
    if (!onTerminateRequest(&app, &QCoreApplication::quit))
        printLine(stderr, QStringLiteral("newsd: signals will end the process without cleanup"));
    return app.exec();
}
