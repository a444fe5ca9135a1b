#include "article_store/article_store.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace {

constexpr qint64 MaxArticleFileBytes = 16 * 1024 * 1024;

const QRegularExpression &imageNamePattern() {
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9a-f]{24})-[0-9]{1,4}\\.(png|jpg|gif|webp)$"));
    return pattern;
}

} // namespace

ArticleStore::ArticleStore(const QString &folder, const Limits &limits) : m_folder(folder), m_limits(limits) {
    if (!m_folder.isEmpty())
        scan();
}

bool ArticleStore::isImageName(QStringView name) {
    return imageNamePattern().match(name).hasMatch();
}

QString ArticleStore::path(const QString &name) const {
    return QDir(m_folder).filePath(name);
}

// What earlier runs kept: every article file with the images named after it.
void ArticleStore::scan() {
    const QDir dir(m_folder);
    const QFileInfoList files = dir.entryInfoList(QDir::Files);
    for (const QFileInfo &file : files) {
        const QString name = file.fileName();
        if (name.endsWith(u".json") && isArticleKey(QStringView(name).chopped(5))) {
            Entry &entry = m_entries[name.chopped(5)];
            entry.fetched = file.lastModified().toUTC();
            entry.bytes += file.size();
            m_totalBytes += file.size();
        }
    }
    for (const QFileInfo &file : files) {
        const QRegularExpressionMatch match = imageNamePattern().match(file.fileName());
        if (!match.hasMatch())
            continue;
        const auto entry = m_entries.find(match.captured(1));
        if (entry == m_entries.end()) {
            QFile::remove(file.filePath()); // an image whose article is gone
            continue;
        }
        entry->images << file.fileName();
        entry->bytes += file.size();
        m_totalBytes += file.size();
    }
}

std::optional<StoredArticle> ArticleStore::load(const QString &key) const {
    if (!m_entries.contains(key))
        return std::nullopt;
    QByteArray json;
    if (m_folder.isEmpty()) {
        json = m_memory.value(key + QStringLiteral(".json"));
    } else {
        QFile file(path(key + QStringLiteral(".json")));
        if (!file.open(QIODevice::ReadOnly) || file.size() > MaxArticleFileBytes)
            return std::nullopt;
        json = file.readAll();
    }
    StoredArticle article = StoredArticle::fromJson(json);
    if (article.key != key)
        return std::nullopt;
    return article;
}

std::optional<QByteArray> ArticleStore::image(const QString &name) const {
    const QRegularExpressionMatch match = imageNamePattern().match(name);
    if (!match.hasMatch() || !m_entries.value(match.captured(1)).images.contains(name))
        return std::nullopt;
    if (m_folder.isEmpty())
        return m_memory.value(name);
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool ArticleStore::save(const StoredArticle &article, const QList<StoredImage> &images) {
    remove(article.key);
    Entry entry{article.fetched.isValid() ? article.fetched : QDateTime::currentDateTimeUtc(), 0, {}};
    QList<QPair<QString, QByteArray>> files;
    for (const StoredImage &image : images) {
        if (!isImageName(image.name) || !image.name.startsWith(article.key))
            continue;
        files.append({image.name, image.bytes});
        entry.images << image.name;
    }
    // The article last: a file that is there says that its images are there too.
    files.append({article.key + QStringLiteral(".json"), article.toJson()});
    if (m_folder.isEmpty()) {
        for (const auto &[name, bytes] : files) {
            m_memory.insert(name, bytes);
            entry.bytes += bytes.size();
        }
    } else {
        if (!QDir().mkpath(m_folder)) {
            m_error = QStringLiteral("cannot make the folder %1").arg(m_folder);
            return false;
        }
        for (const auto &[name, bytes] : files) {
            QSaveFile file(path(name));
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
                m_error = QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
                for (const auto &[written, unused] : files)
                    QFile::remove(path(written));
                return false;
            }
            entry.bytes += bytes.size();
        }
    }
    m_totalBytes += entry.bytes;
    m_entries.insert(article.key, entry);
    return true;
}

void ArticleStore::remove(const QString &key) {
    const auto found = m_entries.constFind(key);
    if (found == m_entries.cend())
        return;
    QStringList names = found->images;
    names << key + QStringLiteral(".json");
    for (const QString &name : std::as_const(names)) {
        if (m_folder.isEmpty())
            m_memory.remove(name);
        else
            QFile::remove(path(name));
    }
    m_totalBytes -= found->bytes;
    m_entries.erase(found);
}

void ArticleStore::prune(const QDateTime &now) {
    const QDateTime oldest = now.addDays(-m_limits.maxAgeDays);
    QList<QPair<QDateTime, QString>> byAge;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        byAge.append({it->fetched, it.key()});
    std::sort(byAge.begin(), byAge.end());
    for (const auto &[fetched, key] : std::as_const(byAge))
        if (fetched < oldest || m_totalBytes > m_limits.maxBytes)
            remove(key);
}
