// A web page, as any publisher may serve it, through the article extractor. Whatever the bytes and
// whichever charset the header named: the same page gives the same article twice; the text is
// trimmed paragraphs with no private-use characters; title and byline are one clean line each; the
// date is ISO 8601 or nothing; the lead image is a web address or nothing; and the body's markup
// closes every paragraph it opens and holds no script, style or frame.
// Input: a byte that picks the header's charset, then the page's bytes.
#include "article_extraction/article_extractor.h"
#include "fuzz_check.h"

#include <QRegularExpression>

#include <cstdint>

namespace {

const QUrl PageUrl(QStringLiteral("https://news.example.org/2024/story/index.html"));

bool hasPrivateUse(const QString &text) {
    for (const QChar c : text)
        if (c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF)
            return true;
    return false;
}

bool isOneCleanLine(const QString &text) {
    return text == text.trimmed() && !text.contains(u'\n') && !hasPrivateUse(text);
}

QByteArray shown(const ExtractedArticle &a) {
    return "title: " + a.title.toUtf8() + "\nauthor: " + a.author.toUtf8() +
           "\npublished: " + a.published.toUtf8() + "\nimage: " + a.leadImage.toEncoded() +
           "\ntext: " + a.text.toUtf8() + "\nhtml: " + a.html.toUtf8();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    static const QByteArray charsets[] = {"", "utf-8", "gbk", "big5", "iso-8859-1", "shift_jis"};
    const QByteArray charset = charsets[data[0] % std::size(charsets)];
    const QByteArray page(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const ExtractedArticle article = extractArticle(page, PageUrl, charset);
    const QByteArray detail = "page: " + escaped(page) + "\ncharset: " + charset + "\n" + shown(article);

    const ExtractedArticle again = extractArticle(page, PageUrl, charset);
    FUZZ_CHECK(again.title == article.title && again.author == article.author &&
                   again.published == article.published && again.leadImage == article.leadImage &&
                   again.text == article.text && again.html == article.html,
               detail + "\nagain:\n" + shown(again));

    FUZZ_CHECK(article.found() == !article.text.isEmpty(), detail);
    FUZZ_CHECK(article.text == article.text.trimmed(), detail);
    FUZZ_CHECK(!article.text.contains(QStringLiteral("\n\n\n")), detail);
    FUZZ_CHECK(!hasPrivateUse(article.text), detail);
    FUZZ_CHECK(isOneCleanLine(article.title), detail);
    FUZZ_CHECK(isOneCleanLine(article.author), detail);

    static const QRegularExpression iso(
        QStringLiteral(R"(^\d{4}-\d\d-\d\d(T\d\d:\d\d(:\d\d)?([+-]\d\d:\d\d|Z)?)?$)"));
    FUZZ_CHECK(article.published.isEmpty() || iso.match(article.published).hasMatch(), detail);
    FUZZ_CHECK(article.leadImage.isEmpty() ||
                   (article.leadImage.isValid() &&
                    (article.leadImage.scheme() == u"http" || article.leadImage.scheme() == u"https")),
               detail);

    FUZZ_CHECK(article.html.count(QStringLiteral("<p>")) == article.html.count(QStringLiteral("</p>")),
               detail);
    for (const char *tag : {"<script", "<style", "<iframe", "<frame", "<object", "<embed"})
        FUZZ_CHECK(!article.html.contains(QLatin1String(tag), Qt::CaseInsensitive), detail);
    return 0;
}
