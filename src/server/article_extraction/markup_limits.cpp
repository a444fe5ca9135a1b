#include "article_extraction/markup_limits.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <unordered_map>
#include <vector>

namespace {

// A tag name packed in 8 bytes, lower case; longer names share their first 8 letters.
using Name = quint64;

constexpr Name pack(const char *s) {
    Name n = 0;
    for (int i = 0; i < 8 && s[i]; ++i)
        n |= Name(uchar(s[i])) << (8 * i);
    return n;
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// A tag's name runs, as the tokenizer reads it, to a space, '/' or '>'.
bool isNameChar(char c) {
    return !isSpace(c) && c != '/' && c != '>';
}

bool isVoid(Name n) {
    switch (n) {
    case pack("area"):
    case pack("base"):
    case pack("br"):
    case pack("col"):
    case pack("embed"):
    case pack("hr"):
    case pack("img"):
    case pack("input"):
    case pack("link"):
    case pack("meta"):
    case pack("param"):
    case pack("source"):
    case pack("track"):
    case pack("wbr"):
    case pack("keygen"):
    case pack("basefont"):
    case pack("bgsound"):
    case pack("frame"):
    case pack("image"):
        return true;
    default:
        return false;
    }
}

bool isRawText(Name n) {
    switch (n) {
    case pack("script"):
    case pack("style"):
    case pack("textarea"):
    case pack("title"):
    case pack("xmp"):
    case pack("noembed"):
    case pack("noframes"):
    case pack("iframe"):
        return true;
    default:
        return false;
    }
}

// Start tags that close an open <p>.
bool closesParagraph(Name n) {
    switch (n) {
    case pack("address"):
    case pack("article"):
    case pack("aside"):
    case pack("blockquote"):
    case pack("div"):
    case pack("dl"):
    case pack("fieldset"):
    case pack("footer"):
    case pack("form"):
    case pack("h1"):
    case pack("h2"):
    case pack("h3"):
    case pack("h4"):
    case pack("h5"):
    case pack("h6"):
    case pack("header"):
    case pack("hr"):
    case pack("main"):
    case pack("nav"):
    case pack("ol"):
    case pack("p"):
    case pack("pre"):
    case pack("section"):
    case pack("table"):
    case pack("ul"):
    case pack("figure"):
    case pack("center"):
    case pack("menu"):
    case pack("details"):
        return true;
    default:
        return false;
    }
}

class OpenElements {
public:
    size_t depth() const { return stack.size(); }
    bool isOpen(Name n) const {
        const auto found = counts.find(n);
        return found != counts.end() && found->second > 0;
    }
    void push(Name n) {
        stack.push_back(n);
        ++counts[n];
    }
    // Pops up to and including the nearest open n, when one is open within the top `within` entries
    // and no boundary element (a table for a row, a list for an item) is open above it.
    bool popTo(Name n, size_t within = size_t(-1), std::initializer_list<Name> boundaries = {}) {
        const auto found = counts.find(n);
        if (found == counts.end() || found->second == 0)
            return false;
        const size_t lowest = stack.size() > within ? stack.size() - within : 0;
        for (size_t i = stack.size(); i-- > lowest;) {
            for (const Name boundary : boundaries)
                if (stack[i] == boundary)
                    return false;
            if (stack[i] == n) {
                while (stack.size() > i) {
                    --counts[stack.back()];
                    stack.pop_back();
                }
                return true;
            }
        }
        return false;
    }

private:
    std::vector<Name> stack;
    std::unordered_map<Name, int> counts;
};

qsizetype find(const char *data, qsizetype size, qsizetype from, const char *needle) {
    const qsizetype length = qsizetype(std::strlen(needle));
    for (qsizetype i = from; i + length <= size; ++i) {
        const void *hit = std::memchr(data + i, needle[0], size_t(size - i));
        if (!hit)
            return -1;
        i = static_cast<const char *>(hit) - data;
        if (i + length <= size && std::memcmp(data + i, needle, size_t(length)) == 0)
            return i;
    }
    return -1;
}

// Whether data[at] starts a tag of the name given ("<name" or "</name", any case), the name
// followed by what ends a tag name.
bool isTagAt(const char *data, qsizetype size, qsizetype at, bool closing, const QByteArray &name) {
    const qsizetype nameAt = at + (closing ? 2 : 1);
    const qsizetype after = nameAt + name.size();
    return after < size && data[at] == '<' && (!closing || data[at + 1] == '/') &&
           qstrnicmp(data + nameAt, name.constData(), name.size()) == 0 &&
           (isSpace(data[after]) || data[after] == '/' || data[after] == '>');
}

// The end of a raw text element's content, as the HTML tokenizer finds it: the start of its end
// tag; size when none. In a script, an end tag between "<!--" and "-->" does not end it when a
// "<script" came before it there (a script that writes a script).
qsizetype findCloseTag(const char *data, qsizetype size, qsizetype from, const QByteArray &name) {
    enum { Data, Escaped, DoubleEscaped } state = Data;
    const bool script = name == "script";
    for (qsizetype i = from; i < size; ++i) {
        if (state == Data) {
            const void *hit = std::memchr(data + i, '<', size_t(size - i));
            if (!hit)
                return size;
            i = static_cast<const char *>(hit) - data;
            if (isTagAt(data, size, i, true, name))
                return i;
            if (script && i + 3 < size && data[i + 1] == '!' && data[i + 2] == '-' && data[i + 3] == '-') {
                state = Escaped;
                ++i; // its dashes are read again: "<!-->" ends where it starts
            }
            continue;
        }
        if (data[i] == '-' && i + 2 < size && data[i + 1] == '-' && data[i + 2] == '>') {
            state = Data;
            i += 2;
        } else if (data[i] == '<' && isTagAt(data, size, i, true, name)) {
            if (state == Escaped)
                return i;
            state = Escaped;
        } else if (data[i] == '<' && state == Escaped && isTagAt(data, size, i, false, name)) {
            state = DoubleEscaped;
        }
    }
    return size;
}

// Whether a style attribute's value (with its '=' and quotes) may hide its element: only
// "display: none" and "visibility: hidden" are read.
bool mayHide(QByteArrayView value) {
    const QByteArray lower = value.toByteArray().toLower();
    return lower.contains("none") || lower.contains("hidden") || lower.contains('&') || lower.contains('\\');
}

} // namespace

bool isReadAttribute(QByteArrayView name) {
    static constexpr const char *read[] = {
        "class",    "id",         "style",    "hidden",   "aria-hidden",   "role",          "href",
        "src",      "alt",        "rel",      "type",     "content",       "property",      "name",
        "itemprop", "http-equiv", "datetime", "data-src", "data-original", "data-lazy-src", "data-url",
        "charset"};
    for (const char *r : read)
        if (name.compare(QByteArrayView(r), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool cutMarkupToLimits(QByteArray &utf8, int maxElements, int maxDepth) {
    const char *data = utf8.constData();
    const qsizetype size = utf8.size();
    // What is kept: everything but the inert regions dropped on the way.
    QByteArray out;
    out.reserve(size);
    qsizetype copied = 0;
    const auto drop = [&](qsizetype from, qsizetype to) {
        if (from > copied)
            out.append(data + copied, from - copied);
        copied = std::max(copied, to);
    };
    // A construct left out whole, unless the text before it would run on into what follows it
    // ("<" then "a>" is a tag; "<" and "a>" apart are text).
    const auto dropWhole = [&](qsizetype from, qsizetype to) {
        if (!(from > 0 && data[from - 1] == '<') &&
            !(from > 1 && data[from - 2] == '<' && data[from - 1] == '/'))
            drop(from, to);
    };
    const auto finish = [&](qsizetype at) {
        if (at > copied)
            out.append(data + copied, at - copied);
        utf8 = out;
    };
    OpenElements open;
    // Text between tags: each run of spaces one space, or one line break when it holds one (a
    // reader sees no difference; the parser handles every character as a token of its own, and
    // indentation is a third of many pages). Preformatted text is kept as it is.
    qsizetype textFrom = 0;
    const auto collapseText = [&](qsizetype to) { // [textFrom, to)
        if (open.isOpen(pack("pre")) || open.isOpen(pack("listing")) || open.isOpen(pack("plaintext"))) {
            textFrom = to;
            return;
        }
        for (qsizetype k = textFrom; k < to; ++k) {
            if (!isSpace(data[k]))
                continue;
            qsizetype run = k + 1;
            bool lineBreak = data[k] == '\n' || data[k] == '\r';
            while (run < to && isSpace(data[run])) {
                lineBreak = lineBreak || data[run] == '\n' || data[run] == '\r';
                ++run;
            }
            const char kept = lineBreak ? '\n' : ' ';
            if (run - k > 1 || data[k] != kept) {
                drop(k, run);
                out += kept;
            }
            k = run;
        }
        textFrom = to;
    };
    int elements = 0;
    qsizetype i = 0;
    bool afterMarkup = false;
    while (i < size) {
        if (afterMarkup)
            textFrom = i;
        const void *hit = std::memchr(data + i, '<', size_t(size - i));
        if (!hit)
            break;
        const qsizetype start = static_cast<const char *>(hit) - data;
        i = start + 1;
        if (i >= size)
            break;
        afterMarkup =
            data[i] == '!' || data[i] == '?' || isLetter(data[i]) || (data[i] == '/' && i + 1 < size);
        if (afterMarkup)
            collapseText(start);
        if (data[i] == '!') {
            if (i + 2 < size && data[i + 1] == '-' && data[i + 2] == '-') {
                const qsizetype end = find(data, size, i + 3, "-->");
                i = end < 0 ? size : end + 3;
                dropWhole(start, i);
            } else {
                const qsizetype end = find(data, size, i, ">");
                i = end < 0 ? size : end + 1;
            }
            continue;
        }
        if (data[i] == '?') {
            const qsizetype end = find(data, size, i, ">");
            i = end < 0 ? size : end + 1;
            continue;
        }
        const bool closing = data[i] == '/';
        if (closing)
            ++i;
        if (i >= size)
            continue;
        if (!isLetter(data[i])) {
            if (closing) {
                // "</" without a name: a comment to the next '>' ("</>" is nothing at all).
                const qsizetype end = find(data, size, i, ">");
                i = end < 0 ? size : end + 1;
                dropWhole(start, i);
            }
            continue; // otherwise text, not a tag
        }
        QByteArray nameText;
        while (i < size && isNameChar(data[i])) {
            char c = data[i++];
            if (c >= 'A' && c <= 'Z')
                c = char(c + 32);
            if (nameText.size() < 16)
                nameText += c;
        }
        const Name name = pack(nameText.constData());
        const qsizetype nameEnd = i;
        // The attributes, quotes respected; only those the extractor reads are kept.
        QByteArray kept;
        bool dropped = false;
        bool selfClosing = false;
        while (i < size) {
            while (i < size && (isSpace(data[i]) || data[i] == '/')) {
                selfClosing = data[i] == '/';
                ++i;
            }
            if (i >= size || data[i] == '>')
                break;
            selfClosing = false;
            const qsizetype nameStart = i;
            ++i; // a first '=' belongs to the name
            while (i < size && !isSpace(data[i]) && data[i] != '/' && data[i] != '>' && data[i] != '=')
                ++i;
            const qsizetype attributeNameEnd = i;
            qsizetype j = i;
            while (j < size && isSpace(data[j]))
                ++j;
            if (j < size && data[j] == '=') {
                ++j;
                while (j < size && isSpace(data[j]))
                    ++j;
                if (j < size && (data[j] == '"' || data[j] == '\'')) {
                    const void *close = std::memchr(data + j + 1, data[j], size_t(size - j - 1));
                    j = close ? static_cast<const char *>(close) - data + 1 : size;
                } else {
                    while (j < size && !isSpace(data[j]) && data[j] != '>')
                        ++j;
                }
                i = j;
            }
            const QByteArrayView attributeName(data + nameStart, attributeNameEnd - nameStart);
            if (!closing && isReadAttribute(attributeName) &&
                (attributeName.compare("style", Qt::CaseInsensitive) != 0 ||
                 mayHide(QByteArrayView(data + attributeNameEnd, i - attributeNameEnd)))) {
                kept += ' ';
                kept.append(data + nameStart, i - nameStart);
            } else {
                dropped = true;
            }
        }
        // Elements never read, left out whole: scripts other than JSON-LD (their content runs to
        // "</script>" even when the start tag closes itself) and links to other resources.
        if (!closing && name == pack("script") &&
            !QByteArrayView(data + start, std::min(i, size) - start)
                 .toByteArray()
                 .toLower()
                 .contains("ld+json")) {
            const qsizetype close = findCloseTag(data, size, i, nameText);
            const qsizetype end = close < size ? find(data, size, close, ">") : -1;
            i = end < 0 ? size : end + 1;
            dropWhole(start, i);
            continue;
        }
        if (!closing && name == pack("link")) {
            i = std::min(i + 1, size);
            dropWhole(start, i);
            continue;
        }
        if (dropped && !closing && i < size) {
            // The tag again, with the kept attributes only.
            drop(start, i + 1);
            out += '<';
            out.append(data + start + 1, nameEnd - start - 1);
            out += kept;
            out += selfClosing ? "/>" : ">";
        }
        ++i;
        if (closing) {
            if (name == pack("p") || name == pack("li") || name == pack("td") || name == pack("tr"))
                open.popTo(name, 16);
            else
                open.popTo(name);
            continue;
        }
        if (++elements > maxElements) {
            finish(start);
            return true;
        }
        if (isVoid(name))
            continue;
        if (isRawText(name)) { // "/>" or not
            const qsizetype content = i;
            i = findCloseTag(data, size, i, nameText);
            // Styles are never read; leaving them out spares the parser.
            if (name == pack("style"))
                drop(content, i);
            continue;
        }
        if (selfClosing)
            continue;
        if (name == pack("svg")) {
            // Drawings hold no text of the article; their markup can be most of a page.
            const qsizetype content = i;
            i = findCloseTag(data, size, i, nameText);
            drop(content, i);
            continue;
        }
        constexpr Name table = pack("table");
        if (closesParagraph(name))
            open.popTo(pack("p"), 8, {table, pack("td"), pack("th"), pack("button"), pack("caption")});
        switch (name) {
        case pack("li"):
            open.popTo(name, 8, {pack("ul"), pack("ol"), table});
            break;
        case pack("dt"):
        case pack("dd"):
            if (!open.popTo(pack("dt"), 8, {pack("dl"), table}))
                open.popTo(pack("dd"), 8, {pack("dl"), table});
            break;
        case pack("option"):
            open.popTo(name, 8, {pack("select")});
            break;
        case pack("a"):
            open.popTo(name, 8, {table});
            break;
        case pack("tbody"):
        case pack("thead"):
        case pack("tfoot"):
        case pack("tr"):
            open.popTo(name, 8, {table});
            break;
        case pack("td"):
        case pack("th"):
            if (!open.popTo(pack("td"), 4, {table, pack("tr")}))
                open.popTo(pack("th"), 4, {table, pack("tr")});
            break;
        default:
            break;
        }
        open.push(name);
        if (open.depth() > size_t(maxDepth)) {
            finish(start);
            return true;
        }
    }
    if (afterMarkup)
        textFrom = i;
    collapseText(size);
    finish(size);
    return false;
}
