#include "article_sanitizer/clean_tree.h"

#include "article_sanitizer/element_rules.h"

namespace {

bool isHtmlSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

// Nothing a reader sees: white space of any kind, no-break and ideographic spaces included.
bool isBlank(QStringView text) {
    for (const QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

void appendChild(std::vector<CleanNode> &children, CleanNode &&child) {
    if (child.kind == CleanNode::Kind::Text && !children.empty() &&
        children.back().kind == CleanNode::Kind::Text) {
        children.back().text += child.text;
        return;
    }
    children.push_back(std::move(child));
}

// Whether the nearest node from children[at] on, stepping by step and over blank text, is text or an
// inline element (a <br> does not count: the line is broken already).
bool runsInline(const std::vector<CleanNode> &children, qsizetype at, int step) {
    for (; at >= 0 && at < qsizetype(children.size()); at += step) {
        const CleanNode &node = children[size_t(at)];
        if (node.kind == CleanNode::Kind::Text) {
            if (isBlank(node.text))
                continue;
            return true;
        }
        return node.kind == CleanNode::Kind::Element && isInline(node.tag) && node.tag != GUMBO_TAG_BR;
    }
    return false;
}

// Tidies node's children; returns whether node shows something (text or an image).
bool tidyNode(CleanNode &node) {
    if (node.tag == GUMBO_TAG_IMG)
        return true;
    bool shows = false;
    std::vector<CleanNode> kept;
    kept.reserve(node.children.size());
    for (CleanNode &child : node.children) {
        switch (child.kind) {
        case CleanNode::Kind::Text:
            shows = shows || !isBlank(child.text);
            appendChild(kept, std::move(child));
            break;
        case CleanNode::Kind::Break:
            if (kept.empty() || kept.back().kind != CleanNode::Kind::Break)
                kept.push_back(std::move(child));
            break;
        case CleanNode::Kind::Element: {
            const bool childShows = tidyNode(child);
            shows = shows || childShows;
            // Table cells stay even when empty, or the columns would shift.
            if (childShows || isVoidTag(child.tag) || child.tag == GUMBO_TAG_TD ||
                child.tag == GUMBO_TAG_TH) {
                kept.push_back(std::move(child));
            } else if (isInline(child.tag)) {
                for (CleanNode &grandchild : child.children)
                    appendChild(kept, std::move(grandchild));
            }
            break;
        }
        }
    }

    std::vector<CleanNode> result;
    result.reserve(kept.size());
    for (qsizetype i = 0; i < qsizetype(kept.size()); ++i) {
        if (kept[size_t(i)].kind != CleanNode::Kind::Break) {
            appendChild(result, std::move(kept[size_t(i)]));
        } else if (runsInline(result, qsizetype(result.size()) - 1, -1) && runsInline(kept, i + 1, 1)) {
            CleanNode lineBreak;
            lineBreak.tag = GUMBO_TAG_BR;
            result.push_back(std::move(lineBreak));
        }
    }
    node.children = std::move(result);
    return shows;
}

void escapeInto(QString &out, QStringView text, bool attribute) {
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
            out += attribute ? QStringView(u"&quot;") : QStringView(u"\"");
            break;
        // A parser reads a carriage return as a line feed, and drops a byte order mark at the start.
        case u'\r':
            out += u"&#13;";
            break;
        case 0xFEFF:
            out += u"&#xFEFF;";
            break;
        default:
            out += c;
        }
    }
}

void writeNode(QString &out, const CleanNode &node) {
    if (node.kind == CleanNode::Kind::Text) {
        escapeInto(out, node.text, false);
        return;
    }
    if (node.kind == CleanNode::Kind::Break)
        return;
    const QLatin1StringView name(gumbo_normalized_tagname(node.tag));
    out += u'<';
    out += name;
    for (const auto &[attribute, value] : node.attributes) {
        out += u' ';
        out += attribute;
        out += u"=\"";
        escapeInto(out, value, true);
        out += u'"';
    }
    out += u'>';
    if (isVoidTag(node.tag))
        return;
    // The parser drops a line feed right after <pre>: a leading one of the text needs another.
    if (node.tag == GUMBO_TAG_PRE && !node.children.empty() &&
        node.children.front().kind == CleanNode::Kind::Text && node.children.front().text.startsWith(u'\n'))
        out += u'\n';
    for (const CleanNode &child : node.children)
        writeNode(out, child);
    out += u"</";
    out += name;
    out += u'>';
}

} // namespace

void CleanNode::appendText(QStringView characters) {
    if (!children.empty() && children.back().kind == Kind::Text) {
        children.back().text += characters;
        return;
    }
    CleanNode node;
    node.kind = Kind::Text;
    node.text = characters.toString();
    children.push_back(std::move(node));
}

void CleanNode::appendBreak() {
    CleanNode node;
    node.kind = Kind::Break;
    children.push_back(std::move(node));
}

void tidyTree(CleanNode &top) {
    tidyNode(top);
    // White space before the first element would land in the document's head when parsed again.
    while (!top.children.empty() && top.children.front().kind == CleanNode::Kind::Text) {
        QString &text = top.children.front().text;
        qsizetype spaces = 0;
        while (spaces < text.size() && isHtmlSpace(text[spaces]))
            ++spaces;
        text.remove(0, spaces);
        if (!text.isEmpty())
            break;
        top.children.erase(top.children.begin());
    }
    while (!top.children.empty() && top.children.back().kind == CleanNode::Kind::Text) {
        QString &text = top.children.back().text;
        qsizetype end = text.size();
        while (end > 0 && isHtmlSpace(text[end - 1]))
            --end;
        text.truncate(end);
        if (!text.isEmpty())
            break;
        top.children.pop_back();
    }
}

QString writtenTree(const CleanNode &top) {
    QString out;
    for (const CleanNode &child : top.children)
        writeNode(out, child);
    return out;
}
