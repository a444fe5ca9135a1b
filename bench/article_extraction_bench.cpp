// The article extractor's speed: extractArticle over every page of the given folders (default: the
// development sets) in one process, each page's best of three runs in CPU time of the thread (so
// that other work on the machine does not count); prints the median time scaled to a 200 KB page,
// the slowest page and the total.
#include "article_extraction/article_extractor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QStringList folders = app.arguments().mid(1);
    if (folders.isEmpty())
        folders = {QStringLiteral("/work/shared/extraction-dev/zh/pages"),
                   QStringLiteral("/work/shared/extraction-dev/mixed/pages")};
    std::vector<double> scaled; // ms per 200 KB
    double totalMs = 0, slowestMs = 0;
    qint64 totalBytes = 0;
    int found = 0;
    QString slowest;
    for (const QString &folder : std::as_const(folders)) {
        const QDir dir(folder);
        for (const QString &name : dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.readAll();
            if (bytes.isEmpty())
                continue;
            double best = 1e18;
            for (int run = 0; run < 3; ++run) {
                const double start = threadMs();
                const ExtractedArticle article =
                    extractArticle(bytes, QUrl(QStringLiteral("https://example.org/")));
                best = std::min(best, threadMs() - start);
                found += run == 0 && article.found();
            }
            totalMs += best;
            totalBytes += bytes.size();
            if (best > slowestMs) {
                slowestMs = best;
                slowest = QStringLiteral("%1 (%2 KB)").arg(name).arg(bytes.size() / 1024);
            }
            scaled.push_back(best * 200.0 * 1024 / bytes.size());
        }
    }
    if (scaled.empty()) {
        std::fputs("article_extraction_bench: no pages\n", stderr);
        return 2;
    }
    std::sort(scaled.begin(), scaled.end());
    std::printf("pages %zu (%d with an article), %.1f MB: median %.2f ms (CPU) per 200 KB (p90 %.2f), "
                "slowest %.1f ms %s, total %.0f ms\n",
                scaled.size(), found, totalBytes / 1048576.0, scaled[scaled.size() / 2],
                scaled[scaled.size() * 9 / 10], slowestMs, qPrintable(slowest), totalMs);
    return 0;
}
