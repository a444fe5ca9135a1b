#include "article_extraction/article_output.h"

#include "article_extraction/boilerplate.h"
#include "article_extraction/hard_wraps.h"
#include "article_extraction/text_measure.h"

#include <algorithm>
#include <string_view>

namespace {

QString escaped(QStringView text) {
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += u"&amp;";
            break;
        case u'<':
            out += u"&lt;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        case u'"':
            out += u"&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool isSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// What an element becomes in the output.
enum class Kind { Skip, Transparent, Block, Paragraph, Inline, Break, Image };

struct Mapping {
    Kind kind;
    const char16_t *tag; // the output tag; nullptr for none
};

Mapping mappingOf(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_P:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_ADDRESS:
        return {Kind::Paragraph, u"p"};
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
        return {Kind::Paragraph, u"h2"};
    case GUMBO_TAG_H3:
        return {Kind::Paragraph, u"h3"};
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
        return {Kind::Paragraph, u"h4"};
    case GUMBO_TAG_LI:
        return {Kind::Paragraph, u"li"};
    case GUMBO_TAG_TD:
        return {Kind::Paragraph, u"td"};
    case GUMBO_TAG_TH:
        return {Kind::Paragraph, u"th"};
    case GUMBO_TAG_FIGCAPTION:
        return {Kind::Paragraph, u"figcaption"};
    case GUMBO_TAG_CAPTION:
        return {Kind::Paragraph, u"p"};
    case GUMBO_TAG_PRE:
        return {Kind::Paragraph, u"pre"};
    case GUMBO_TAG_UL:
        return {Kind::Block, u"ul"};
    case GUMBO_TAG_OL:
        return {Kind::Block, u"ol"};
    case GUMBO_TAG_BLOCKQUOTE:
        return {Kind::Block, u"blockquote"};
    case GUMBO_TAG_FIGURE:
        return {Kind::Paragraph, u"figure"};
    case GUMBO_TAG_TABLE:
        return {Kind::Block, u"table"};
    case GUMBO_TAG_TR:
        return {Kind::Block, u"tr"};
    case GUMBO_TAG_A:
        return {Kind::Inline, u"a"};
    case GUMBO_TAG_EM:
        return {Kind::Inline, u"em"};
    case GUMBO_TAG_STRONG:
        return {Kind::Inline, u"strong"};
    case GUMBO_TAG_B:
        return {Kind::Inline, u"b"};
    case GUMBO_TAG_I:
        return {Kind::Inline, u"i"};
    case GUMBO_TAG_BR:
        return {Kind::Break, u"br"};
    case GUMBO_TAG_IMG:
        return {Kind::Image, u"img"};
    case GUMBO_TAG_HR:
        return {Kind::Block, nullptr};
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_BUTTON:
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_SVG:
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_TITLE:
    case GUMBO_TAG_CANVAS:
    case GUMBO_TAG_MAP:
    case GUMBO_TAG_AUDIO:
    case GUMBO_TAG_VIDEO:
    case GUMBO_TAG_SOURCE:
    case GUMBO_TAG_META:
    case GUMBO_TAG_LINK:
        return {Kind::Skip, nullptr};
    default:
        return {isInlineTag(tag) ? Kind::Inline : Kind::Block, nullptr};
    }
}

class Writer {
public:
    explicit Writer(const DomTree &tree) : tree(tree) {}

    void walk(int root) {
        // (node, leaving) pairs; a node is entered, its children walked, then left.
        std::vector<std::pair<int, bool>> pending{{root, false}};
        while (!pending.empty()) {
            const auto [index, leaving] = pending.back();
            pending.pop_back();
            const DomNode &node = tree.nodes[size_t(index)];
            if (leaving) {
                leave(node);
                continue;
            }
            if (node.removed)
                continue;
            if (node.kind == DomNode::Text) {
                addText(node.text);
                continue;
            }
            if (!enter(node))
                continue;
            pending.emplace_back(index, true);
            for (qsizetype i = node.children.size(); i-- > 0;)
                pending.emplace_back(node.children[i], false);
        }
        closeAutoParagraph();
        paragraphBreak();
    }

    ArticleBody result() {
        joinHardWrappedLines(html, text, paragraphs);
        paragraphs.clear();
        ArticleBody body;
        body.text = text.trimmed();
        body.html = html;
        body.firstImage = firstImage;
        return body;
    }

private:
    const DomTree &tree;
    QString text;
    QString html;
    QUrl firstImage;
    int inTextBlock = 0; // open p, li, td, h*... that take inline content
    int inPre = 0;
    bool autoParagraph = false;
    bool pendingSpace = false;
    bool pendingLineBreak = false;            // the pending space held a line break
    std::vector<const char16_t *> inlineTags; // open inline output tags, to close them in order
    std::vector<Mapping> entered;             // what each open element became
    int dataTables = 0;                       // open <table>s written as tables
    int lists = 0;                            // open <ul> and <ol>
    std::vector<WrittenParagraph> paragraphs; // the <p>s of the top level, as written
    qsizetype openParagraph = -1;             // the one of them open now
    size_t openDepth = 0;                     // and how many elements were open with it

    // Nothing written around the element just entered: no list, quote, table or figure.
    bool atTopLevel() const {
        return std::all_of(entered.begin(), entered.end() - 1,
                           [](const Mapping &m) { return m.tag == nullptr; });
    }

    void paragraphBreak() {
        while (text.endsWith(u' '))
            text.chop(1);
        if (text.isEmpty() || text.endsWith(u"\n\n"))
            return;
        text += text.endsWith(u'\n') ? u"\n" : u"\n\n";
        pendingSpace = pendingLineBreak = false;
    }

    void closeAutoParagraph() {
        if (autoParagraph) {
            while (html.endsWith(u"<br>"))
                html.chop(4);
            html += u"</p>";
            autoParagraph = false;
        }
    }

    void openAutoParagraphIfNeeded() {
        if (inTextBlock == 0 && !autoParagraph) {
            html += u"<p>";
            autoParagraph = true;
        }
    }

    void addText(const QString &raw) {
        if (inPre) {
            openAutoParagraphIfNeeded();
            text += raw;
            html += escaped(raw);
            return;
        }
        QString collapsed;
        collapsed.reserve(raw.size());
        for (const QChar c : raw) {
            if (isSpace(c)) {
                pendingSpace = true;
                pendingLineBreak = pendingLineBreak || c == u'\n' || c == u'\r';
                continue;
            }
            if (isPrivateUse(c.unicode()))
                continue;
            const QChar before = !collapsed.isEmpty() ? collapsed.back()
                                 : !text.isEmpty()    ? text.back()
                                                      : QChar();
            // A line break between two wide characters is no space: Chinese text wrapped by hand
            // in the page's source runs on (as CSS says, and as the engine does not do).
            const bool joined = pendingLineBreak && isWide(before) && isWide(c);
            if (pendingSpace && !joined && !before.isNull() && before != u'\n' && before != u' ')
                collapsed += u' ';
            pendingSpace = false;
            pendingLineBreak = false;
            collapsed += c;
        }
        if (collapsed.isEmpty())
            return;
        openAutoParagraphIfNeeded();
        text += collapsed;
        html += escaped(collapsed);
    }

    // A table is written as one when it holds data: two rows or more of two cells or more, no
    // table inside. A table that lays out the page is left out, its cells written as blocks.
    bool isDataTable(const DomNode &table) const {
        if (table.attribute(u"role").compare(u"presentation", Qt::CaseInsensitive) == 0)
            return false;
        const TableShape shape = tableShape(tree, int(&table - tree.nodes.data()));
        return !shape.nested && shape.rows >= 2 && shape.columns >= 2;
    }

    // What the element becomes here: table parts only inside a data table, list items only in a list.
    Mapping mappingHere(const DomNode &node) const {
        switch (node.tag) {
        case GUMBO_TAG_TABLE:
            return isDataTable(node) ? Mapping{Kind::Block, u"table"} : Mapping{Kind::Block, nullptr};
        case GUMBO_TAG_TR:
        case GUMBO_TAG_TD:
        case GUMBO_TAG_TH:
        case GUMBO_TAG_CAPTION:
            if (dataTables == 0)
                return {Kind::Block, nullptr};
            break;
        case GUMBO_TAG_LI:
            if (lists == 0)
                return {Kind::Paragraph, u"p"};
            break;
        default:
            break;
        }
        return mappingOf(node.tag);
    }

    bool enter(const DomNode &node) {
        const Mapping m = mappingHere(node);
        if (m.kind == Kind::Block || m.kind == Kind::Paragraph || m.kind == Kind::Inline) {
            entered.push_back(m);
            if (m.tag && (node.tag == GUMBO_TAG_TABLE))
                ++dataTables;
            if (m.tag && (node.tag == GUMBO_TAG_UL || node.tag == GUMBO_TAG_OL))
                ++lists;
        }
        switch (m.kind) {
        case Kind::Skip:
            return false;
        case Kind::Transparent:
            return true;
        case Kind::Break:
            if (inTextBlock == 0 && !autoParagraph)
                return false; // a break between blocks
            html += u"<br>";
            while (text.endsWith(u' '))
                text.chop(1);
            text += u'\n';
            pendingSpace = pendingLineBreak = false;
            return false;
        case Kind::Image: {
            QString source = node.attribute(u"src");
            for (const char16_t *lazy : {u"data-src", u"data-original", u"data-lazy-src", u"data-url"})
                if (source.isEmpty() || source.startsWith(u"data:"))
                    if (node.hasAttribute(QStringView(lazy)))
                        source = node.attribute(QStringView(lazy));
            const QUrl url = tree.resolve(source);
            if (!url.isValid() || url.isEmpty() || (url.scheme() != u"http" && url.scheme() != u"https"))
                return false;
            if (firstImage.isEmpty())
                firstImage = url;
            openAutoParagraphIfNeeded();
            html += QStringLiteral("<img src=\"") + escaped(url.toString(QUrl::FullyEncoded)) + u'"';
            const QString alt = node.attribute(u"alt").simplified();
            if (!alt.isEmpty())
                html += QStringLiteral(" alt=\"") + escaped(alt) + u'"';
            html += u'>';
            return false;
        }
        case Kind::Inline: {
            if (!m.tag)
                return true;
            if (node.tag == GUMBO_TAG_A) {
                const QUrl url = tree.resolve(node.attribute(u"href"));
                if (!url.isValid() || url.isEmpty() ||
                    (url.scheme() != u"http" && url.scheme() != u"https" && url.scheme() != u"mailto")) {
                    inlineTags.push_back(nullptr);
                    return true;
                }
                // The space before a link goes outside it, unless it may join wide text (left
                // for the link's first character to decide).
                if (pendingSpace && !text.isEmpty() && !text.endsWith(u'\n') && !text.endsWith(u' ') &&
                    !(pendingLineBreak && isWide(text.back()))) {
                    text += u' ';
                    html += u' ';
                    pendingSpace = pendingLineBreak = false;
                }
                openAutoParagraphIfNeeded();
                html += QStringLiteral("<a href=\"") + escaped(url.toString(QUrl::FullyEncoded)) +
                        QStringLiteral("\">");
            } else {
                openAutoParagraphIfNeeded();
                html += QStringLiteral("<") + QString::fromUtf16(m.tag) + u'>';
            }
            inlineTags.push_back(m.tag);
            return true;
        }
        case Kind::Block:
        case Kind::Paragraph:
            closeAutoParagraph();
            paragraphBreak();
            if (m.kind == Kind::Paragraph && m.tag == std::u16string_view(u"p") && atTopLevel()) {
                openParagraph = qsizetype(paragraphs.size());
                openDepth = entered.size();
                paragraphs.push_back({html.size(), 0, text.size(), 0});
            }
            if (m.tag)
                html += QStringLiteral("<") + QString::fromUtf16(m.tag) + u'>';
            if (m.kind == Kind::Paragraph)
                ++inTextBlock;
            else if (inTextBlock > 0)
                ++inTextBlock; // a block inside a paragraph (a table in a cell): its text stays inside
            if (node.tag == GUMBO_TAG_PRE)
                ++inPre;
            return true;
        }
        return true;
    }

    void leave(const DomNode &node) {
        if (entered.empty())
            return;
        const Mapping m = entered.back();
        entered.pop_back();
        if (m.tag && node.tag == GUMBO_TAG_TABLE)
            --dataTables;
        if (m.tag && (node.tag == GUMBO_TAG_UL || node.tag == GUMBO_TAG_OL))
            --lists;
        switch (m.kind) {
        case Kind::Inline:
            if (!m.tag)
                return;
            if (!inlineTags.empty()) {
                const char16_t *open = inlineTags.back();
                inlineTags.pop_back();
                if (open)
                    html += QStringLiteral("</") + QString::fromUtf16(open) + u'>';
            }
            return;
        case Kind::Block:
        case Kind::Paragraph:
            closeAutoParagraph();
            if (m.tag) {
                while (html.endsWith(u"<br>"))
                    html.chop(4);
                html += QStringLiteral("</") + QString::fromUtf16(m.tag) + u'>';
            }
            if (m.kind == Kind::Paragraph && openParagraph >= 0 && entered.size() + 1 == openDepth) {
                paragraphs[size_t(openParagraph)].htmlClose = html.size();
                paragraphs[size_t(openParagraph)].textEnd = text.size();
                openParagraph = -1;
            }
            if (m.kind == Kind::Paragraph || inTextBlock > 0)
                inTextBlock = std::max(0, inTextBlock - 1);
            if (node.tag == GUMBO_TAG_PRE)
                --inPre;
            paragraphBreak();
            return;
        default:
            return;
        }
    }
};

} // namespace

ArticleBody buildArticleBody(const DomTree &tree, const std::vector<int> &roots) {
    Writer writer(tree);
    for (const int root : roots)
        writer.walk(root);
    return writer.result();
}
