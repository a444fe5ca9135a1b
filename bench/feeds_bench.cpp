// The news server's figures for bench/run: the time to build all eleven category pages from 55
// fixture feeds of 50 items each (5 feeds a category), in this process and by newsd itself, and
// newsd's memory after it. newsd is measured from outside: the pages it writes, its /proc entry.
// Its feeds all come from one host here, so it fetches two at a time, as it would from one site.
//   feeds_bench NEWSD_BINARY [RUNS]
#include "feeds/feed_parser.h"
#include "feeds/feeds_file.h"
#include "headline_pages/headline_merge.h"
#include "headline_pages/headline_page.h"
#include "scripted_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int FeedsPerPage = 5;
constexpr int ItemsPerFeed = 50;

QByteArray titleOf(int page, int feed, int item) {
    return "第" + QByteArray::number(page) + "栏第" + QByteArray::number(feed) + "源新闻" +
           QByteArray::number(item);
}

// Item i of feed f is (i * 5 + f) minutes old: a page's newest 60 come from all five of its feeds.
QByteArray feedBytes(int page, int feed, const QByteArray &base) {
    QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\"><channel><title>基准源 " +
        QByteArray::number(page) + "-" + QByteArray::number(feed) + "</title>\n";
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int item = 0; item < ItemsPerFeed; ++item) {
        const QDateTime published = now.addSecs(-60 * (item * FeedsPerPage + feed));
        xml += "<item><title>" + titleOf(page, feed, item) + "</title><link>" + base + "article/" +
               QByteArray::number(page) + "/" + QByteArray::number(feed) + "/" + QByteArray::number(item) +
               ".htm</link><guid>urn:bench:" + QByteArray::number(page) + ":" + QByteArray::number(feed) +
               ":" + QByteArray::number(item) + "</guid><pubDate>" +
               published.toString(Qt::RFC2822Date).toLatin1() +
               "</pubDate><description>&lt;p&gt;这是一条用于测量的新闻摘要，包含&lt;b&gt;标记&lt;/"
               "b&gt;和实体&amp;amp;。&lt;/p&gt;"
               "</description></item>\n";
    }
    return xml + "</channel></rss>\n";
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// Whether every page in the folder holds its newest headlines, the last of them from each feed.
bool allPagesComplete(const QString &folder, const QStringList &pages) {
    for (qsizetype page = 0; page < pages.size(); ++page) {
        QFile file(QDir(folder).filePath(pages[page]));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray html = file.readAll();
        for (int feed = 0; feed < FeedsPerPage; ++feed)
            if (!html.contains(titleOf(int(page), feed, 11) + "<"))
                return false;
    }
    return true;
}

// Resident and proportional set sizes in MiB.
QPair<double, double> memoryOf(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {-1, -1};
    double rss = -1;
    double pss = -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 2 && fields[0] == "Rss:")
            rss = fields[1].toDouble() / 1024;
        if (fields.size() >= 2 && fields[0] == "Pss:")
            pss = fields[1].toDouble() / 1024;
    }
    return {rss, pss};
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: feeds_bench NEWSD_BINARY [RUNS]\n");
        return 2;
    }
    const QString newsd = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? qMax(1, atoi(argv[2])) : 5;

    ScriptedServer server;
    if (server.listenAny() == 0)
        return 2;
    const QByteArray base = server.baseUrl().toLatin1();
    const QStringList pages = categoryPages();
    QTemporaryDir dir;
    QByteArray feedsFile;
    QList<QList<QByteArray>> feeds(pages.size());
    for (qsizetype page = 0; page < pages.size(); ++page) {
        for (int feed = 0; feed < FeedsPerPage; ++feed) {
            const QByteArray path =
                "/feed-" + QByteArray::number(page) + "-" + QByteArray::number(feed) + ".xml";
            feeds[page] << feedBytes(int(page), feed, base);
            server.setRoute(path,
                            ScriptedServer::Route::fixed(200, "application/rss+xml", feeds[page].last()));
            feedsFile += pages[page].toLatin1() + ' ' + base + path.mid(1) + '\n';
        }
    }
    QFile file(dir.filePath(QStringLiteral("feeds.conf")));
    if (!file.open(QIODevice::WriteOnly) || file.write(feedsFile) != feedsFile.size())
        return 2;
    file.close();

    // Reading and building alone, in this process.
    QList<double> inProcess;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        qsizetype bytes = 0;
        for (qsizetype page = 0; page < pages.size(); ++page) {
            QList<FeedItems> items;
            for (const QByteArray &bytesOfFeed : std::as_const(feeds[page])) {
                const ParsedFeed parsed = parseFeed(bytesOfFeed, QUrl(QString::fromLatin1(base)));
                items.append({parsed.title, parsed.items});
            }
            bytes += headlinePage(categoryCaption(pages[page]), mergeHeadlines(items),
                                  QDateTime::currentDateTimeUtc())
                         .body.size();
        }
        inProcess << timer.nsecsElapsed() / 1e6;
        if (bytes == 0)
            return 2;
    }

    // newsd from its start to all eleven pages written, then its memory.
    QList<double> served;
    QList<double> rss;
    QList<double> pss;
    for (int run = 0; run < runs; ++run) {
        const QString out = dir.filePath(QStringLiteral("out-%1").arg(run));
        QProcess process;
        const QString log = dir.filePath(QStringLiteral("newsd-%1.err").arg(run));
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(log);
        QElapsedTimer timer;
        timer.start();
        process.start(newsd, {QStringLiteral("--feeds"), file.fileName(), QStringLiteral("--links"),
                              QStringLiteral("original"), QStringLiteral("--out"), out});
        if (!process.waitForStarted())
            return 2;
        bool complete = false;
        while (!complete && timer.elapsed() < 60000 && process.state() == QProcess::Running) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            complete = allPagesComplete(out, pages);
        }
        const double elapsed = timer.nsecsElapsed() / 1e6;
        QTest::qWait(300); // the pages' last writes and the fetches' buffers settle
        const auto [residentMiB, proportionalMiB] = memoryOf(process.processId());
        process.terminate();
        process.waitForFinished();
        if (!complete) {
            QFile errors(log);
            errors.open(QIODevice::ReadOnly);
            std::fprintf(stderr, "feeds_bench: newsd did not write all eleven pages within 60 s:\n%s\n",
                         errors.readAll().right(2000).constData());
            return 2;
        }
        served << elapsed;
        rss << residentMiB;
        pss << proportionalMiB;
    }

    std::printf(
        "News server: 55 fixture feeds of 50 items (5 a category) into the eleven pages, median of %d runs\n",
        runs);
    std::printf("  reading the feeds and building the pages, in one process:        %7.1f ms\n",
                median(inProcess));
    std::printf("  newsd started to all eleven pages written (fetched on loopback):  %7.1f ms\n",
                median(served));
    std::printf("  newsd's memory after it:                                 RSS %5.1f MiB, PSS %5.1f MiB\n",
                median(rss), median(pss));
    return 0;
}
