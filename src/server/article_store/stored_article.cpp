#include "article_store/stored_article.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString Key = QStringLiteral("key");
const QString Link = QStringLiteral("link");
const QString Source = QStringLiteral("source");
const QString Title = QStringLiteral("title");
const QString Author = QStringLiteral("author");
const QString Published = QStringLiteral("published");
const QString LeadImage = QStringLiteral("lead_image");
const QString Html = QStringLiteral("html");
const QString Failure = QStringLiteral("failure");
const QString Fetched = QStringLiteral("fetched");

} // namespace

QByteArray StoredArticle::toJson() const {
    const QJsonObject object{{Key, key},
                             {Link, link},
                             {Source, source},
                             {Title, title},
                             {Author, author},
                             {Published, published},
                             {LeadImage, leadImage},
                             {Html, html},
                             {Failure, failure},
                             {Fetched, fetched.toUTC().toString(Qt::ISODateWithMs)}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

StoredArticle StoredArticle::fromJson(const QByteArray &json) {
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    StoredArticle article;
    article.key = object.value(Key).toString();
    article.link = object.value(Link).toString();
    article.source = object.value(Source).toString();
    article.title = object.value(Title).toString();
    article.author = object.value(Author).toString();
    article.published = object.value(Published).toString();
    article.leadImage = object.value(LeadImage).toString();
    article.html = object.value(Html).toString();
    article.failure = object.value(Failure).toString();
    article.fetched = QDateTime::fromString(object.value(Fetched).toString(), Qt::ISODateWithMs);
    return article;
}

QString articleKey(const QString &link) {
    return QString::fromLatin1(
        QCryptographicHash::hash(link.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
}

bool isArticleKey(QStringView text) {
    if (text.size() != 24)
        return false;
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}
