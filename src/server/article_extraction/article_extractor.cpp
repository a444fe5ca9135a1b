#include "article_extraction/article_extractor.h"

#include "article_extraction/article_output.h"
#include "article_extraction/block_scoring.h"
#include "article_extraction/boilerplate.h"
#include "article_extraction/dom_tree.h"
#include "article_extraction/markup_limits.h"
#include "article_extraction/page_decoding.h"
#include "article_extraction/page_metadata.h"
#include "article_extraction/structured_data.h"
#include "article_extraction/text_measure.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

struct Attempt {
    ArticleBody body;
    int top = -1;
    int length = 0;
};

// One try at the article; the tree is left as it was found.
Attempt attempt(DomTree &tree, const StructuredData &data, const QString &title, bool strict) {
    removeNonContent(tree, strict);
    const ArticleChoice choice = chooseArticle(tree, data.articleBodyNode, strict);
    Attempt result;
    if (choice.roots.empty() || choice.top < 0) {
        for (DomNode &node : tree.nodes)
            node.removed = false;
        return result;
    }
    cleanArticle(tree, choice.roots, title);
    result.body = buildArticleBody(tree, choice.roots);
    result.top = choice.top;
    result.length = measureText(result.body.text).weighted();
    for (DomNode &node : tree.nodes)
        node.removed = false;
    return result;
}

// Plain text as paragraphs, a line each: trimmed, blank lines and private characters left out.
QStringList paragraphsOf(QString text) {
    text.removeIf([](QChar c) { return isPrivateUse(c.unicode()); });
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    QStringList paragraphs;
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            paragraphs << trimmed;
    }
    return paragraphs;
}

QString htmlOf(const QStringList &paragraphs) {
    QString html;
    for (const QString &paragraph : paragraphs)
        html += QStringLiteral("<p>") + paragraph.toHtmlEscaped() + QStringLiteral("</p>");
    return html;
}

// A title or a name as the reader shows it: without the site's private characters.
QString shownText(QString text) {
    text.removeIf([](QChar c) { return isPrivateUse(c.unicode()); });
    return text.simplified();
}

// Whether a Chinese title has words in the text: three CJK characters of it in a row there (two
// would often be a word as common as "中国"). A title of little Chinese is taken as sharing.
bool sharesChineseWords(const QString &title, const QString &text) {
    if (countCjk(title) < 4)
        return true;
    for (qsizetype i = 0; i + 2 < title.size(); ++i)
        if (isCjk(title[i].unicode()) && isCjk(title[i + 1].unicode()) && isCjk(title[i + 2].unicode()) &&
            text.contains(QStringView(title).mid(i, 3)))
            return true;
    return false;
}

// The article's first paragraph, when it is the headline alone, leaves the text and the markup:
// the reader shows it as the title.
void leaveOutHeadline(ExtractedArticle &article, const QString &headline) {
    if (article.text.section(u"\n\n"_s, 0, 0) != headline)
        return;
    // Empty paragraphs before it, its own paragraph, the inline elements around it.
    const QRegularExpression paragraph(u"^(?:<p></p>)*<p>(?:<(?:strong|b|em|i)>)*"_s +
                                       QRegularExpression::escape(headline.toHtmlEscaped()) +
                                       u"(?:</(?:strong|b|em|i)>)*</p>"_s);
    const QRegularExpressionMatch match = paragraph.match(article.html);
    if (!match.hasMatch())
        return;
    article.html.remove(0, match.capturedLength());
    article.text = article.text.section(u"\n\n"_s, 1).trimmed();
}

} // namespace

ExtractedArticle extractArticle(const QByteArray &bytes, const QUrl &pageUrl, const QByteArray &headerCharset,
                                const ExtractionLimits &limits) {
    ExtractedArticle article;
    const QByteArray capped =
        limits.maxBytes >= 0 && bytes.size() > limits.maxBytes ? bytes.left(limits.maxBytes) : bytes;
    QByteArray utf8 = decodePageToUtf8(capped, headerCharset);
    cutMarkupToLimits(utf8, limits.maxElements, limits.maxDepth);
    DomTree tree = parseDom(utf8, pageUrl);
    weighNames(tree);
    if (tree.body < 0)
        return article;
    const StructuredData data = readStructuredData(tree);
    article.title = shownText(findTitle(tree, data));

    Attempt best = attempt(tree, data, article.title, true);
    if (best.length < 500) {
        Attempt loose = attempt(tree, data, article.title, false);
        if (loose.length > best.length * 1.3 + 50)
            best = std::move(loose);
    }
    article.text = best.body.text;
    article.html = best.body.html;
    // The page's own article body, when the markup gave much less.
    const QString structuredBody = data.articleBody.trimmed();
    if (measureText(structuredBody).weighted() > std::max(200, best.length * 2)) {
        const QStringList paragraphs = paragraphsOf(structuredBody);
        article.text = paragraphs.join(u"\n\n"_s);
        article.html = htmlOf(paragraphs);
    }
    // A title that says nothing ("1", "显示"), or, in Chinese, nothing of the article (a site's
    // greeting on every page), with no heading to take instead: the article's first line, when it
    // is short and no sentence or date line (an old page's headline set in bold type).
    if (measureText(article.title).weighted() < 6 || !sharesChineseWords(article.title, article.text)) {
        const QString first = article.text.section(u'\n', 0, 0).trimmed();
        const TextAmount amount = measureText(first);
        if (amount.weighted() >= 6 && first.size() <= 40 && amount.stops == 0 && countDigits(first) < 4) {
            article.title = shownText(first);
            leaveOutHeadline(article, first);
        }
    }
    article.author = shownText(findByline(tree, data, best.top, article.title));
    article.published = findPublished(tree, data, best.top, tree.baseUrl);
    if (!data.image.isEmpty()) {
        const QUrl image = tree.resolve(data.image);
        if (image.isValid() && (image.scheme() == u"http" || image.scheme() == u"https"))
            article.leadImage = image;
    }
    if (article.leadImage.isEmpty())
        article.leadImage = best.body.firstImage;
    return article;
}
