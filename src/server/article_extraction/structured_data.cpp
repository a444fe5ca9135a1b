#include "article_extraction/structured_data.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QStringList ArticleTypes = {u"article"_s,
                                  u"newsarticle"_s,
                                  u"blogposting"_s,
                                  u"reportagenews"_s,
                                  u"analysisnewsarticle"_s,
                                  u"opinionnewsarticle"_s,
                                  u"backgroundnewsarticle"_s,
                                  u"reviewnewsarticle"_s,
                                  u"report"_s,
                                  u"scholarlyarticle"_s,
                                  u"techarticle"_s,
                                  u"socialmediaposting"_s,
                                  u"liveblogposting"_s,
                                  u"posting"_s,
                                  u"discussionforumposting"_s};

bool isArticleType(const QJsonValue &type) {
    if (type.isArray()) {
        for (const auto &t : type.toArray())
            if (isArticleType(t))
                return true;
        return false;
    }
    QString name = type.toString().toLower();
    const qsizetype slash = name.lastIndexOf(u'/');
    if (slash >= 0)
        name = name.mid(slash + 1);
    return ArticleTypes.contains(name);
}

QString names(const QJsonValue &value) {
    if (value.isString())
        return value.toString().trimmed();
    if (value.isObject())
        return value.toObject().value(u"name").toString().trimmed();
    if (value.isArray()) {
        QStringList all;
        for (const auto &v : value.toArray()) {
            const QString name = names(v);
            if (!name.isEmpty() && !all.contains(name))
                all << name;
        }
        return all.join(u", ");
    }
    return {};
}

QString imageUrl(const QJsonValue &value) {
    if (value.isString())
        return value.toString();
    if (value.isObject()) {
        const QJsonObject o = value.toObject();
        return o.value(u"url").isString() ? o.value(u"url").toString() : o.value(u"contentUrl").toString();
    }
    if (value.isArray() && !value.toArray().isEmpty())
        return imageUrl(value.toArray().first());
    return {};
}

void fillIfEmpty(QString &field, const QString &value) {
    if (field.isEmpty() && !value.trimmed().isEmpty())
        field = value.trimmed();
}

void readJsonLd(const QString &json, StructuredData &data) {
    // Some pages wrap it in CDATA or a comment, for old browsers.
    QString text = json.trimmed();
    for (const auto &[open, close] : {std::pair{u"<![CDATA["_s, u"]]>"_s}, std::pair{u"<!--"_s, u"-->"_s}})
        if (text.startsWith(open) && text.endsWith(close))
            text = text.mid(open.size(), text.size() - open.size() - close.size()).trimmed();
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    std::vector<QJsonValue> pending;
    if (document.isArray())
        pending.push_back(document.array());
    else if (document.isObject())
        pending.push_back(document.object());
    int visited = 0;
    while (!pending.empty() && ++visited < 2000) {
        const QJsonValue value = pending.back();
        pending.pop_back();
        if (value.isArray()) {
            const QJsonArray array = value.toArray();
            for (qsizetype i = array.size(); i-- > 0;)
                pending.push_back(array.at(i));
            continue;
        }
        if (!value.isObject())
            continue;
        const QJsonObject object = value.toObject();
        if (object.contains(u"@graph"))
            pending.push_back(object.value(u"@graph"));
        if (object.value(u"mainEntity").isObject())
            pending.push_back(object.value(u"mainEntity"));
        if (!isArticleType(object.value(u"@type")))
            continue;
        fillIfEmpty(data.title, object.value(u"headline").toString());
        fillIfEmpty(data.title, object.value(u"name").toString());
        fillIfEmpty(data.author, names(object.value(u"author")));
        fillIfEmpty(data.author, names(object.value(u"creator")));
        fillIfEmpty(data.published, object.value(u"datePublished").toString());
        fillIfEmpty(data.published, object.value(u"dateCreated").toString());
        fillIfEmpty(data.image, imageUrl(object.value(u"image")));
        fillIfEmpty(data.image, imageUrl(object.value(u"thumbnailUrl")));
        fillIfEmpty(data.articleBody, object.value(u"articleBody").toString());
        fillIfEmpty(data.siteName, names(object.value(u"publisher")));
    }
}

QString metaKey(const DomNode &node) {
    for (const char16_t *key : {u"property", u"name", u"itemprop", u"http-equiv"}) {
        const QString value = node.attribute(QStringView(key));
        if (!value.isEmpty())
            return value.trimmed().toLower();
    }
    return {};
}

} // namespace

StructuredData readStructuredData(const DomTree &tree) {
    StructuredData data;
    // <meta> values by key; the first of each key counts.
    QHash<QString, QString> meta;
    QSet<QString> propertyKeys;
    QString itempropAuthor, itempropDate, itempropHeadline, itempropImage;
    for (size_t i = 0; i < tree.nodes.size(); ++i) {
        const DomNode &node = tree.nodes[i];
        if (node.kind != DomNode::Element)
            continue;
        if (node.tag == GUMBO_TAG_SCRIPT) {
            if (node.attribute(u"type").trimmed().toLower() == u"application/ld+json") {
                QString json;
                for (int child : node.children)
                    json += tree.nodes[size_t(child)].text;
                readJsonLd(json, data);
            }
            continue;
        }
        if (node.tag == GUMBO_TAG_META) {
            const QString content = node.attribute(u"content").trimmed();
            if (content.isEmpty())
                continue;
            // property="og:title article:author" names several keys at once.
            // property="og:title article:author" names several keys at once; dc:creator is
            // DC.creator; a property wins over a name.
            const bool property = node.hasAttribute(u"property");
            for (QString key : metaKey(node).split(u' ', Qt::SkipEmptyParts)) {
                if (key.startsWith(u"dc:") || key.startsWith(u"dcterm:") || key.startsWith(u"dcterms:"))
                    key = key.replace(key.indexOf(u':'), 1, u'.').replace(u"dcterm."_s, u"dcterms."_s);
                if (!meta.contains(key) || (property && !propertyKeys.contains(key))) {
                    meta.insert(key, content);
                    if (property)
                        propertyKeys.insert(key);
                }
            }
            continue;
        }
        const QString itemprop = node.attribute(u"itemprop").toLower();
        if (itemprop.isEmpty())
            continue;
        const QStringList props = itemprop.split(u' ', Qt::SkipEmptyParts);
        if (props.contains(u"articlebody"_s) && data.articleBodyNode < 0)
            data.articleBodyNode = int(i);
        if (props.contains(u"author"_s) || props.contains(u"creator"_s)) {
            // <span itemprop="author"><span itemprop="name">..</span></span>, or the text itself.
            QString name = node.attribute(u"content");
            for (int j = int(i) + 1; name.isEmpty() && j < node.end; ++j)
                if (tree.nodes[size_t(j)].attribute(u"itemprop").toLower() == u"name")
                    name = tree.nodes[size_t(j)].hasAttribute(u"content")
                               ? tree.nodes[size_t(j)].attribute(u"content")
                               : subtreeText(tree, j);
            if (name.isEmpty())
                name = subtreeText(tree, int(i));
            if (name.size() <= 100 && !itempropAuthor.contains(name.trimmed()))
                itempropAuthor += (itempropAuthor.isEmpty() ? QString() : u", "_s) + name.trimmed();
        }
        if (props.contains(u"datepublished"_s) && itempropDate.isEmpty()) {
            itempropDate = node.attribute(u"content");
            if (itempropDate.isEmpty())
                itempropDate = node.attribute(u"datetime");
            if (itempropDate.isEmpty())
                itempropDate = subtreeText(tree, int(i));
        }
        if (props.contains(u"headline"_s) && itempropHeadline.isEmpty())
            itempropHeadline =
                node.hasAttribute(u"content") ? node.attribute(u"content") : subtreeText(tree, int(i));
        if (props.contains(u"image"_s) && itempropImage.isEmpty())
            itempropImage = node.hasAttribute(u"src")       ? node.attribute(u"src")
                            : node.hasAttribute(u"content") ? node.attribute(u"content")
                                                            : node.attribute(u"href");
    }
    const auto first = [&meta](std::initializer_list<const char16_t *> keys) {
        for (const char16_t *key : keys) {
            QString value = meta.value(QString::fromUtf16(key));
            if (!value.isEmpty())
                return value;
        }
        return QString();
    };
    fillIfEmpty(data.title,
                first({u"og:title", u"twitter:title", u"dc.title", u"dcterms.title", u"headline"}));
    fillIfEmpty(data.title, itempropHeadline);
    QString metaAuthor =
        first({u"dc.creator", u"dcterms.creator", u"author", u"article:author", u"parsely-author",
               u"sailthru.author", u"byl", u"citation_author", u"og:article:author"});
    if (metaAuthor.startsWith(u"http") || metaAuthor.contains(u"facebook.com"))
        metaAuthor.clear();
    if (metaAuthor.startsWith(u"By ", Qt::CaseInsensitive))
        metaAuthor = metaAuthor.mid(3).trimmed();
    fillIfEmpty(data.author, itempropAuthor);
    fillIfEmpty(data.author, metaAuthor);
    fillIfEmpty(data.published, first({u"article:published_time",
                                       u"og:article:published_time",
                                       u"og:published_time",
                                       u"pubdate",
                                       u"publishdate",
                                       u"publish-date",
                                       u"publish_date",
                                       u"datepublished",
                                       u"dc.date.issued",
                                       u"dcterms.issued",
                                       u"dc.date",
                                       u"dcterms.date",
                                       u"dcterms.created",
                                       u"sailthru.date",
                                       u"parsely-pub-date",
                                       u"article.published",
                                       u"citation_publication_date",
                                       u"citation_date",
                                       u"date",
                                       u"article:modified_time",
                                       u"og:updated_time"}));
    fillIfEmpty(data.published, itempropDate);
    fillIfEmpty(data.image, first({u"og:image", u"og:image:url", u"og:image:secure_url", u"twitter:image",
                                   u"twitter:image:src"}));
    fillIfEmpty(data.image, itempropImage);
    fillIfEmpty(data.siteName, first({u"og:site_name", u"application-name"}));
    return data;
}
