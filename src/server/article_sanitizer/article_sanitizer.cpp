#include "article_sanitizer/article_sanitizer.h"

#include "article_sanitizer/attribute_values.h"
#include "article_sanitizer/clean_tree.h"
#include "article_sanitizer/element_rules.h"
#include "article_sanitizer/markup_bounds.h"
#include "article_sanitizer/sanitizer_limits.h"

#include <gumbo.h>

#include <QList>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// Characters a parser would not read back as themselves, whether written as they are or as a
// reference: controls other than white space, and noncharacters. None of them shows.
bool isUnreadable(char32_t c) {
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\f' && c != u'\r') || (c >= 0x7F && c <= 0x9F) ||
           (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

// Gumbo's UTF-8 as a string, without unreadable characters. (QString::fromUtf8 would take a leading
// U+FEFF for a byte order mark and drop it.)
QString fromGumbo(const char *text) {
    const bool startsWithMark = std::strncmp(text, "\xEF\xBB\xBF", 3) == 0;
    QString decoded = QString::fromUtf8(startsWithMark ? text + 3 : text);
    if (startsWithMark)
        decoded.prepend(QChar(0xFEFF));
    const bool clean = std::none_of(decoded.cbegin(), decoded.cend(), [](QChar c) {
        return isUnreadable(c.unicode()) || c.isSurrogate(); // noncharacters beyond the BMP are in pairs
    });
    if (clean)
        return decoded;
    QString readable;
    readable.reserve(decoded.size());
    for (const char32_t c : decoded.toUcs4())
        if (!isUnreadable(c))
            readable += QStringView(QChar::fromUcs4(c));
    return readable;
}

QString attributeText(const GumboElement &element, const char *name) {
    const GumboAttribute *attribute = gumbo_get_attribute(&element.attributes, name);
    return attribute ? fromGumbo(attribute->value) : QString();
}

// The kept element with its attributes; nothing when it cannot be kept (a link to no web address, an
// image the policy refuses).
std::optional<CleanNode> keptElement(GumboTag tag, const GumboElement &element,
                                     const SanitizePolicy &policy) {
    CleanNode node;
    node.tag = tag;
    switch (tag) {
    case GUMBO_TAG_A: {
        const QUrl address = webAddress(attributeText(element, "href"), policy.pageUrl);
        if (!address.isValid())
            return std::nullopt;
        node.attributes.append({QStringLiteral("href"), QString::fromLatin1(address.toEncoded())});
        node.attributes.append({QStringLiteral("rel"), QStringLiteral("noopener noreferrer")});
        break;
    }
    case GUMBO_TAG_IMG: {
        const QUrl address = webAddress(attributeText(element, "src"), policy.pageUrl);
        const QString served =
            address.isValid() && policy.imageAddress ? policy.imageAddress(address) : QString();
        if (served.isEmpty())
            return std::nullopt;
        node.attributes.append({QStringLiteral("src"), served});
        const QString alt = attributeText(element, "alt");
        if (!alt.isEmpty())
            node.attributes.append({QStringLiteral("alt"), alt});
        break;
    }
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH:
        for (const char *name : {"colspan", "rowspan"})
            if (const std::optional<int> span = cellSpan(attributeText(element, name)))
                node.attributes.append({QLatin1String(name), QString::number(*span)});
        break;
    case GUMBO_TAG_OL:
        if (const std::optional<int> start = listStart(attributeText(element, "start")))
            node.attributes.append({QStringLiteral("start"), QString::number(*start)});
        break;
    default:
        break;
    }
    return node;
}

// One element being walked: its children, and where what is kept of them goes.
struct Visit {
    const GumboVector *children = nullptr;
    unsigned next = 0;
    CleanNode *into = nullptr;
    int depth = 0;       // kept elements above what goes into `into`, `into` included
    bool inLink = false; // a kept link is among them
    bool breakAfter = false;
};

// Walks the parsed fragment without recursion (a page may nest thousands deep) and copies what is kept.
void copyKept(const GumboNode *root, CleanNode &top, const SanitizePolicy &policy) {
    QList<Visit> stack;
    stack.append({&root->v.element.children, 0, &top, 0, false, false});
    while (!stack.isEmpty()) {
        Visit &visit = stack.last();
        if (visit.next >= visit.children->length) {
            if (visit.breakAfter)
                visit.into->appendBreak();
            stack.removeLast();
            continue;
        }
        const auto *node = static_cast<const GumboNode *>(visit.children->data[visit.next++]);
        CleanNode *into = visit.into;
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
            node->type == GUMBO_NODE_CDATA) {
            if (!holdsTableParts(into->tag))
                into->appendText(fromGumbo(node->v.text.text));
            continue;
        }
        if (node->type != GUMBO_NODE_ELEMENT)
            continue; // comments, templates
        const GumboElement &element = node->v.element;
        if (element.tag_namespace != GUMBO_NAMESPACE_HTML || dropsContent(element.tag))
            continue;

        const GumboTag tag = keptTag(element.tag);
        if (tag != GUMBO_TAG_UNKNOWN && fitsIn(tag, into->tag) && !(tag == GUMBO_TAG_A && visit.inLink) &&
            visit.depth + levelsNeeded(tag) <= kMaxKeptDepth) {
            std::optional<CleanNode> kept = keptElement(tag, element, policy);
            if (kept) {
                into->children.push_back(std::move(*kept));
                if (!isVoidTag(tag)) {
                    const Visit inner{&element.children,
                                      0,
                                      &into->children.back(),
                                      visit.depth + 1,
                                      visit.inLink || tag == GUMBO_TAG_A,
                                      false};
                    stack.append(inner); // `visit` is not used past this point
                }
                continue;
            }
            if (tag == GUMBO_TAG_IMG)
                continue;
        }
        // Unwrapped: the children go where the element would have.
        const bool parts = partsText(element.tag) && !holdsTableParts(into->tag);
        if (parts)
            into->appendBreak();
        const Visit inner{&element.children, 0, into, visit.depth, visit.inLink, parts};
        stack.append(inner);
    }
}

QByteArray boundedInput(const QString &html) {
    QByteArray utf8 = html.toUtf8();
    if (utf8.size() > kMaxArticleInputBytes) {
        qsizetype cut = kMaxArticleInputBytes;
        while (cut > 0 && (uchar(utf8[cut]) & 0xC0) == 0x80)
            --cut;
        utf8.truncate(cut);
    }
    return boundedMarkup(utf8, kMaxParseNesting, kMaxStartTags);
}

} // namespace

QString sanitizeArticleHtml(const QString &html, const SanitizePolicy &policy) {
    const QByteArray input = boundedInput(html);
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0; // errors are not read; recording them costs time and memory
    // Parsed as the content of a body, where the article will stand: a whole page's html, head and
    // body tags are ignored, and what would go to a head (title, style, noscript) stays where it is.
    options.fragment_context = GUMBO_TAG_BODY;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    GumboOutput *output = gumbo_parse_with_options(&options, input.constData(), size_t(input.size()));
    CleanNode top;
    copyKept(output->root, top, policy);
    gumbo_destroy_output(&options, output);
    tidyTree(top);
    return writtenTree(top);
}
