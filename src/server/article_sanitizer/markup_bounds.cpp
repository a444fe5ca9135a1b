#include "article_sanitizer/markup_bounds.h"

#include <QHash>
#include <QList>

namespace {

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool isOneOf(QByteArrayView name, std::initializer_list<const char *> names) {
    for (const char *candidate : names)
        if (name == QByteArrayView(candidate))
            return true;
    return false;
}

// Elements whose content the tokenizer reads as text up to their own end tag.
bool holdsRawText(QByteArrayView name) {
    return isOneOf(name, {"script", "style", "xmp", "iframe", "noembed", "noframes", "textarea", "title"});
}

// How many levels a start tag opens, as far as the guard can tell from the tag alone.
int levelsOpened(QByteArrayView name) {
    if (isOneOf(name, {"area",  "base",  "br",       "col",     "embed", "hr",    "img",
                       "image", "input", "keygen",   "link",    "meta",  "param", "source",
                       "track", "wbr",   "basefont", "bgsound", "frame", "spacer"}))
        return 0;
    // Closed by the next one of their kind or by their parent's end.
    if (isOneOf(name,
                {"p",  "li", "dt",    "dd",    "option", "optgroup", "rb",       "rp",   "rt",   "rtc", "tr",
                 "td", "th", "tbody", "thead", "tfoot",  "caption",  "colgroup", "html", "head", "body"}))
        return 0;
    if (holdsRawText(name) || name == "plaintext")
        return 0;
    return name == "table" ? 4 : 1;
}

class Scanner {
public:
    explicit Scanner(QByteArrayView html) : m_html(html) {}

    // The index just past the '>' that ends the tag whose attributes start at from, or the end.
    qsizetype tagEnd(qsizetype from) const {
        qsizetype at = from;
        const qsizetype size = m_html.size();
        while (at < size) {
            const char c = m_html[at];
            if (c == '>')
                return at + 1;
            if (c == '=') {
                ++at;
                while (at < size && isSpace(m_html[at]))
                    ++at;
                if (at < size && (m_html[at] == '"' || m_html[at] == '\'')) {
                    const qsizetype close = m_html.indexOf(m_html[at], at + 1);
                    if (close < 0)
                        return size;
                    at = close + 1;
                }
                continue;
            }
            ++at;
        }
        return size;
    }

    // The tag name starting at from, in lower case, and the index past it.
    QByteArray nameAt(qsizetype from, qsizetype *end) const {
        QByteArray name;
        qsizetype at = from;
        while (at < m_html.size() && !isSpace(m_html[at]) && m_html[at] != '/' && m_html[at] != '>') {
            const char c = m_html[at];
            name += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
            ++at;
        }
        *end = at;
        return name;
    }

    // Where the end tag "</name" of a raw text element starts, searching from from; or the end.
    qsizetype rawTextEnd(QByteArrayView name, qsizetype from) const {
        const qsizetype size = m_html.size();
        for (qsizetype at = m_html.indexOf("</", from); at >= 0; at = m_html.indexOf("</", at + 2)) {
            const qsizetype after = at + 2 + name.size();
            if (after > size)
                break;
            bool same = true;
            for (qsizetype i = 0; i < name.size() && same; ++i) {
                char c = m_html[at + 2 + i];
                if (c >= 'A' && c <= 'Z')
                    c = char(c - 'A' + 'a');
                same = c == name[i];
            }
            if (same &&
                (after == size || isSpace(m_html[after]) || m_html[after] == '/' || m_html[after] == '>'))
                return at;
        }
        return size;
    }

private:
    QByteArrayView m_html;
};

struct OpenElement {
    QByteArray name;
    int levels = 0;
};

} // namespace

QByteArray boundedMarkup(QByteArrayView html, int maxDepth, qsizetype maxStartTags) {
    const Scanner scanner(html);
    const qsizetype size = html.size();
    QByteArray out;
    out.reserve(size);
    QList<OpenElement> open;
    QHash<QByteArray, int> dropped; // start tags taken out, by name, whose end tags go too
    int depth = 0;
    qsizetype startTags = 0;

    const auto closeDownTo = [&](qsizetype index) {
        while (open.size() > index) {
            depth -= open.last().levels;
            open.removeLast();
        }
    };
    const auto lastOpen = [&](QByteArrayView name) {
        for (qsizetype i = open.size() - 1; i >= 0; --i)
            if (open[i].name == name)
                return i;
        return qsizetype(-1);
    };

    qsizetype at = 0;
    while (at < size) {
        const qsizetype lt = html.indexOf('<', at);
        if (lt < 0 || lt + 1 >= size) {
            out += html.sliced(at);
            break;
        }
        out += html.sliced(at, lt - at);
        const char next = html[lt + 1];
        if (next == '!' || next == '?') {
            qsizetype end;
            if (html.sliced(lt).startsWith("<!--")) {
                const qsizetype close = html.indexOf("-->", lt + 2);
                end = close < 0 ? size : close + 3;
            } else {
                const qsizetype close = html.indexOf('>', lt + 2);
                end = close < 0 ? size : close + 1;
            }
            out += html.sliced(lt, end - lt);
            at = end;
            continue;
        }
        const bool endTag = next == '/';
        const qsizetype nameStart = lt + (endTag ? 2 : 1);
        if (nameStart >= size || !isAsciiLetter(html[nameStart])) {
            out += '<';
            at = lt + 1;
            continue;
        }
        if (!endTag && ++startTags > maxStartTags)
            break;
        qsizetype nameEnd = 0;
        const QByteArray name = scanner.nameAt(nameStart, &nameEnd);
        const qsizetype end = scanner.tagEnd(nameEnd);
        const QByteArrayView tag = html.sliced(lt, end - lt);
        at = end;
        const int levels = levelsOpened(name);

        if (endTag) {
            if (levels > 0) {
                auto found = dropped.find(name);
                if (found != dropped.end() && *found > 0) {
                    --*found;
                    continue;
                }
                const qsizetype index = lastOpen(name);
                if (index >= 0)
                    closeDownTo(index);
            }
            out += tag;
            continue;
        }

        if (name == "a") {
            // A link start tag closes the open link, as the parser does.
            const qsizetype index = lastOpen(name);
            if (index >= 0)
                closeDownTo(index);
        }
        if (levels > 0 && depth + levels > maxDepth) {
            ++dropped[name];
            continue;
        }
        out += tag;
        if (levels > 0) {
            open.append({name, levels});
            depth += levels;
        }
        if (name == "plaintext") {
            out += html.sliced(at);
            break;
        }
        if (holdsRawText(name)) {
            const qsizetype close = scanner.rawTextEnd(name, at);
            out += html.sliced(at, close - at);
            at = close;
        }
    }
    return out;
}
