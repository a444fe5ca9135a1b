#pragma once
// The articles the news server made, kept in a folder across restarts so that they open without
// the publisher: one JSON file per article ("<key>.json") and its images ("<key>-<n>.<ext>").
// An article leaves after maxAge, and the oldest leave first while the folder holds more than
// maxBytes. With no folder, articles are kept in memory for the run only.
#include "article_store/stored_article.h"

#include <QHash>
#include <QString>

#include <optional>

class ArticleStore {
public:
    struct Limits {
        qint64 maxBytes = qint64(500) * 1024 * 1024;
        int maxAgeDays = 30;
    };

    explicit ArticleStore(const QString &folder, const Limits &limits);

    QString folder() const { return m_folder; }
    bool contains(const QString &key) const { return m_entries.contains(key); }
    std::optional<StoredArticle> load(const QString &key) const;
    // Replaces what was kept under the article's key. False, with errorString() set, when the files
    // cannot be written; then nothing of it is kept.
    bool save(const StoredArticle &article, const QList<StoredImage> &images);
    // The bytes of a stored image, or nothing for a name that is not one.
    std::optional<QByteArray> image(const QString &name) const;
    // The names of a stored article's images.
    QStringList images(const QString &key) const { return m_entries.value(key).images; }
    // Drops what is too old, then the oldest while over the size limit.
    void prune(const QDateTime &now);

    qint64 totalBytes() const { return m_totalBytes; }
    qsizetype count() const { return m_entries.size(); }
    QString errorString() const { return m_error; }

    // An image's file name as save() expects it: "<key>-<n>.<ext>".
    static bool isImageName(QStringView name);

private:
    struct Entry {
        QDateTime fetched;
        qint64 bytes = 0;
        QStringList images;
    };

    void scan();
    void remove(const QString &key);
    QString path(const QString &name) const;

    QString m_folder;
    Limits m_limits;
    QHash<QString, Entry> m_entries;
    // Without a folder, the articles and images themselves.
    QHash<QString, QByteArray> m_memory;
    qint64 m_totalBytes = 0;
    QString m_error;
};
