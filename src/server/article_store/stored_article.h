#pragma once
// One article as the news server keeps it: what was extracted and cleaned, or why there was none.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

struct StoredImage {
    QString name; // the file name it is kept and served under, "<key>-<n>.<ext>"
    QByteArray bytes;
};

struct StoredArticle {
    QString key;       // articleKey(link)
    QString link;      // the publisher's page
    QString source;    // the feed's name
    QString title;     // plain text
    QString author;    // plain text, may be empty
    QString published; // ISO 8601, may be empty
    QString leadImage; // the name of a stored image, may be empty
    QString html;      // the cleaned body; its images are stored ones
    QString failure;   // why no article could be made (then nothing else is set but key, link, time)
    QDateTime fetched; // when it was fetched (or tried)

    bool found() const { return failure.isEmpty() && !html.isEmpty(); }
    QByteArray toJson() const;
    static StoredArticle fromJson(const QByteArray &json);
};

// The key of an item's article: short, fixed, safe as a file name and in an address.
QString articleKey(const QString &link);
// A key as articleKey makes them: 24 lower-case hexadecimal digits.
bool isArticleKey(QStringView text);
