#include "article_extraction/article_json.h"

#include <QJsonDocument>
#include <QJsonObject>

QByteArray articleJson(const ExtractedArticle &article) {
    QJsonObject object;
    object.insert(u"title", article.title);
    object.insert(u"author", article.author);
    object.insert(u"published", article.published);
    object.insert(u"lead_image",
                  article.leadImage.isEmpty() ? QString() : article.leadImage.toString(QUrl::FullyEncoded));
    object.insert(u"text", article.text);
    object.insert(u"html", article.html);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

ExtractedArticle articleFromJson(const QByteArray &json) {
    ExtractedArticle article;
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return article;
    const QJsonObject object = document.object();
    article.title = object.value(u"title").toString();
    article.author = object.value(u"author").toString();
    article.published = object.value(u"published").toString();
    const QString image = object.value(u"lead_image").toString();
    if (!image.isEmpty())
        article.leadImage = QUrl(image, QUrl::StrictMode);
    article.text = object.value(u"text").toString();
    article.html = object.value(u"html").toString();
    return article;
}
