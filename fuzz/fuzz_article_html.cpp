// An article's markup, as any page may have it, through the sanitizer. Whatever the input, the
// result parsed again holds only the kept elements with their kept attributes, every link is a web
// address and every image one the policy gave; sanitizing the result changes nothing; and the text a
// reader would see of the input (outside the elements that go with their content) is all there, in
// order. Input: the markup's bytes.
#include "article_sanitizer/article_sanitizer.h"
#include "article_sanitizer/markup_bounds.h"
#include "article_sanitizer/sanitizer_limits.h"
#include "fuzz_check.h"

#include <gumbo.h>

#include <QCryptographicHash>
#include <QList>
#include <QSet>

#include <cstdint>
#include <cstring>
#include <functional>

namespace {

const QUrl PageUrl(QStringLiteral("https://news.example.org/a/b/page.html"));
const QString StoredImages = QStringLiteral("https://img.lumora.test/");

// Elements that take all their content with them, as the sanitizer promises; anything outside the
// HTML namespace too.
bool dropsContent(GumboTag tag) {
    static const QSet<int> tags{
        GUMBO_TAG_HEAD,     GUMBO_TAG_TITLE,    GUMBO_TAG_SCRIPT,   GUMBO_TAG_STYLE,    GUMBO_TAG_TEMPLATE,
        GUMBO_TAG_NOSCRIPT, GUMBO_TAG_IFRAME,   GUMBO_TAG_FRAMESET, GUMBO_TAG_NOFRAMES, GUMBO_TAG_OBJECT,
        GUMBO_TAG_EMBED,    GUMBO_TAG_APPLET,   GUMBO_TAG_NOEMBED,  GUMBO_TAG_SVG,      GUMBO_TAG_MATH,
        GUMBO_TAG_VIDEO,    GUMBO_TAG_AUDIO,    GUMBO_TAG_CANVAS,   GUMBO_TAG_SELECT,   GUMBO_TAG_DATALIST,
        GUMBO_TAG_OPTION,   GUMBO_TAG_OPTGROUP, GUMBO_TAG_TEXTAREA, GUMBO_TAG_BUTTON};
    return tags.contains(tag);
}

const QSet<QByteArray> KeptElements{
    "p",     "h2",    "h3",         "h4",     "h5",         "h6",  "ul",  "ol",    "li",      "dl",
    "dt",    "dd",    "blockquote", "figure", "figcaption", "pre", "hr",  "table", "caption", "thead",
    "tbody", "tfoot", "tr",         "td",     "th",         "a",   "img", "br",    "em",      "strong",
    "b",     "i",     "u",          "s",      "sub",        "sup", "code"};

GumboOutput *parsed(const GumboOptions &options, const QByteArray &html) {
    return gumbo_parse_with_options(&options, html.constData(), size_t(html.size()));
}

GumboOptions fragmentOptions() {
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    options.fragment_context = GUMBO_TAG_BODY;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    return options;
}

// Visits the tree without recursion; visit(node, depth) returns whether to go into node's children.
void walk(const GumboNode *root, const std::function<bool(const GumboNode *, int)> &visit) {
    struct Step {
        const GumboVector *children;
        unsigned next;
    };
    QList<Step> stack{{&root->v.element.children, 0}};
    while (!stack.isEmpty()) {
        Step &step = stack.last();
        if (step.next >= step.children->length) {
            stack.removeLast();
            continue;
        }
        const auto *node = static_cast<const GumboNode *>(step.children->data[step.next++]);
        const int depth = int(stack.size());
        if (visit(node, depth) && (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE))
            stack.append({&node->v.element.children, 0});
    }
}

bool isText(const GumboNode *node) {
    return node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
           node->type == GUMBO_NODE_CDATA;
}

// The characters a reader sees: white space, controls and noncharacters left out.
void appendVisible(QString &text, const char *utf8) {
    const QString decoded = std::strncmp(utf8, "\xEF\xBB\xBF", 3) == 0
                                ? QChar(0xFEFF) + QString::fromUtf8(utf8 + 3)
                                : QString::fromUtf8(utf8);
    for (const char32_t c : decoded.toUcs4())
        if (!QChar::isSpace(c) && QChar::category(c) != QChar::Other_Control && !QChar::isNonCharacter(c))
            text += QStringView(QChar::fromUcs4(c));
}

bool isDigits(const QByteArray &value, bool sign) {
    qsizetype at = sign && value.startsWith('-') ? 1 : 0;
    if (at >= value.size())
        return false;
    for (; at < value.size(); ++at)
        if (value[at] < '0' || value[at] > '9')
            return false;
    return true;
}

bool isWebAddress(const QByteArray &href) {
    if (!href.startsWith("http://") && !href.startsWith("https://"))
        return false;
    const QUrl url = QUrl::fromEncoded(href, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QSet<QString> served;
    SanitizePolicy policy;
    policy.pageUrl = PageUrl;
    policy.imageAddress = [&served](const QUrl &address) {
        FUZZ_CHECK((address.scheme() == u"http" || address.scheme() == u"https") && !address.host().isEmpty(),
                   "image asked for: " + escaped(address.toEncoded()));
        QString result;
        if (address.toString().startsWith(StoredImages))
            result = QString::fromLatin1(address.toEncoded());
        else if (!address.path().endsWith(u".gif"))
            result =
                StoredImages +
                QString::fromLatin1(QCryptographicHash::hash(address.toEncoded(), QCryptographicHash::Sha1)
                                        .toHex()
                                        .left(12)) +
                ".jpg";
        served.insert(result);
        return result;
    };
    const QString clean = sanitizeArticleHtml(input, policy);
    const QByteArray shown =
        "input: " + escaped(input.toUtf8().left(600)) + "\noutput: " + escaped(clean.toUtf8().left(600));

    const GumboOptions options = fragmentOptions();
    GumboOutput *output = parsed(options, clean.toUtf8());
    QString outputText;
    walk(output->root, [&](const GumboNode *node, int depth) {
        if (isText(node)) {
            appendVisible(outputText, node->v.text.text);
            return false;
        }
        FUZZ_CHECK(node->type == GUMBO_NODE_ELEMENT, shown + "\nnode type " + QByteArray::number(node->type));
        const GumboElement &element = node->v.element;
        const QByteArray name = gumbo_normalized_tagname(element.tag);
        FUZZ_CHECK(element.tag_namespace == GUMBO_NAMESPACE_HTML && KeptElements.contains(name),
                   shown + "\nelement " + name);
        const bool isVoid =
            element.tag == GUMBO_TAG_BR || element.tag == GUMBO_TAG_HR || element.tag == GUMBO_TAG_IMG;
        FUZZ_CHECK(depth <= kMaxKeptDepth + (isVoid ? 1 : 0), shown);
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto *attribute = static_cast<const GumboAttribute *>(element.attributes.data[i]);
            const QByteArray key = name + '@' + attribute->name;
            const QByteArray value = attribute->value;
            bool allowed = false;
            if (key == "a@href")
                allowed = isWebAddress(value);
            else if (key == "a@rel")
                allowed = value == "noopener noreferrer";
            else if (key == "img@src")
                allowed = served.contains(QString::fromUtf8(value)) && !value.isEmpty();
            else if (key == "img@alt")
                allowed = true;
            else if (key == "td@colspan" || key == "td@rowspan" || key == "th@colspan" || key == "th@rowspan")
                allowed = isDigits(value, false);
            else if (key == "ol@start")
                allowed = isDigits(value, true);
            FUZZ_CHECK(allowed, shown + "\nattribute " + key + "=" + escaped(value));
        }
        return true;
    });
    gumbo_destroy_output(&options, output);

    // The text outside dropped elements, of the input as the sanitizer parsed it.
    const QByteArray guarded =
        boundedMarkup(input.toUtf8().left(kMaxArticleInputBytes), kMaxParseNesting, kMaxStartTags);
    GumboOutput *source = parsed(options, guarded);
    QString inputText;
    walk(source->root, [&](const GumboNode *node, int) {
        if (isText(node)) {
            appendVisible(inputText, node->v.text.text);
            return false;
        }
        if (node->type != GUMBO_NODE_ELEMENT)
            return false;
        return node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML && !dropsContent(node->v.element.tag);
    });
    gumbo_destroy_output(&options, source);
    FUZZ_CHECK(outputText == inputText, shown + "\ntext in:  " + escaped(inputText.toUtf8().left(400)) +
                                            "\ntext out: " + escaped(outputText.toUtf8().left(400)));

    const QString again = sanitizeArticleHtml(clean, policy);
    FUZZ_CHECK(again == clean, shown + "\nagain: " + escaped(again.toUtf8().left(600)));
    return 0;
}
