#include "article_site/extraction_worker.h"

#include "article_extraction/article_extractor.h"
#include "article_sanitizer/article_sanitizer.h"
#include "article_site/image_placeholders.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {

constexpr qint64 MaxPageBytes = 5 * 1024 * 1024;
constexpr int MaxImages = 12;
// The worker's own ceilings, past which the kernel stops it: memory, and processor time. Under
// AddressSanitizer, whose shadow memory alone is far larger, only the time.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool LimitWorkerMemory = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool LimitWorkerMemory = false;
#else
constexpr bool LimitWorkerMemory = true;
#endif
#else
constexpr bool LimitWorkerMemory = true;
#endif
constexpr rlim_t WorkerMemoryBytes = rlim_t(1) << 30;
constexpr rlim_t WorkerCpuSeconds = 20;

QByteArray toJson(const WorkerArticle &article) {
    QJsonObject object{{QStringLiteral("title"), article.title},
                       {QStringLiteral("author"), article.author},
                       {QStringLiteral("published"), article.published},
                       {QStringLiteral("text"), article.text},
                       {QStringLiteral("html"), article.html},
                       {QStringLiteral("images"), QJsonArray::fromStringList(article.images)},
                       {QStringLiteral("lead_image"), article.leadImage},
                       {QStringLiteral("failure"), article.failure}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

WorkerArticle fromJson(const QByteArray &json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    WorkerArticle article;
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        article.failure = QStringLiteral("the extraction worker gave no answer");
        return article;
    }
    const QJsonObject object = document.object();
    article.title = object.value(QStringLiteral("title")).toString();
    article.author = object.value(QStringLiteral("author")).toString();
    article.published = object.value(QStringLiteral("published")).toString();
    article.text = object.value(QStringLiteral("text")).toString();
    article.html = object.value(QStringLiteral("html")).toString();
    for (const auto &image : object.value(QStringLiteral("images")).toArray())
        if (article.images.size() < MaxImages + 1)
            article.images << image.toString();
    article.leadImage = object.value(QStringLiteral("lead_image")).toBool() && !article.images.isEmpty();
    article.failure = object.value(QStringLiteral("failure")).toString();
    if (article.failure.isEmpty() && article.html.isEmpty())
        article.failure = QStringLiteral("no article on the page");
    return article;
}

QByteArray readStandardInput() {
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return {};
    return in.read(MaxPageBytes);
}

} // namespace

int runExtractionWorker(const QUrl &pageUrl, const QByteArray &charset) {
    const ExtractedArticle extracted = extractArticle(readStandardInput(), pageUrl, charset);
    WorkerArticle article;
    article.title = extracted.title;
    article.author = extracted.author;
    article.published = extracted.published;
    article.text = extracted.text;
    if (extracted.leadImage.isValid()) {
        article.images << extracted.leadImage.toString(QUrl::FullyEncoded);
        article.leadImage = true;
    }
    SanitizePolicy policy;
    policy.pageUrl = pageUrl;
    policy.imageAddress = [&article](const QUrl &address) {
        const QString text = address.toString(QUrl::FullyEncoded);
        qsizetype index = article.images.indexOf(text);
        if (index < 0) {
            if (article.images.size() >= MaxImages)
                return QString();
            index = article.images.size();
            article.images << text;
        }
        return imagePlaceholder(int(index));
    };
    if (extracted.found())
        article.html = sanitizeArticleHtml(extracted.html, policy);
    if (article.html.trimmed().isEmpty())
        article.failure = QStringLiteral("no article on the page");
    const QByteArray json = toJson(article) + '\n';
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    std::fflush(stdout);
    return article.failure.isEmpty() ? 0 : 1;
}

ExtractionJob::ExtractionJob(const QString &program, const QByteArray &page, const QUrl &pageUrl,
                             const QByteArray &charset, int timeoutMs, QObject *parent)
    : QObject(parent), m_process(new QProcess(this)), m_deadline(new QTimer(this)) {
    QStringList arguments{QStringLiteral("--extract-worker"), QStringLiteral("--url"),
                          pageUrl.toString(QUrl::FullyEncoded)};
    if (!charset.isEmpty())
        arguments << QStringLiteral("--charset") << QString::fromLatin1(charset);
    m_process->setProgram(program);
    m_process->setArguments(arguments);
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->setStandardErrorFile(QProcess::nullDevice());
    m_process->setChildProcessModifier([] {
        if (LimitWorkerMemory) {
            const rlimit memory{WorkerMemoryBytes, WorkerMemoryBytes};
            setrlimit(RLIMIT_AS, &memory);
        }
        const rlimit cpu{WorkerCpuSeconds, WorkerCpuSeconds};
        setrlimit(RLIMIT_CPU, &cpu);
    });
    connect(m_process, &QProcess::finished, this, [this](int, QProcess::ExitStatus status) {
        if (status == QProcess::CrashExit) {
            done({{}, {}, {}, {}, {}, {}, false, QStringLiteral("the page stopped the extraction worker")});
            return;
        }
        done(fromJson(m_process->readAllStandardOutput()));
    });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            done({{},
                  {},
                  {},
                  {},
                  {},
                  {},
                  false,
                  QStringLiteral("cannot start the extraction worker: %1").arg(m_process->errorString())});
    });
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        m_process->kill();
        done({{}, {}, {}, {}, {}, {}, false, QStringLiteral("extraction took too long")});
    });
    m_deadline->start(timeoutMs);
    m_process->start();
    m_process->write(page);
    m_process->closeWriteChannel();
}

void ExtractionJob::done(const WorkerArticle &article) {
    if (m_done)
        return;
    m_done = true;
    m_deadline->stop();
    emit finished(article);
    // The process object goes with the job; a killed process is reaped by QProcess.
    disconnect(m_process, nullptr, this, nullptr);
    deleteLater();
}
