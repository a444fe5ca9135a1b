#include "feeds/html_text.h"

#include "feeds/character_reference.h"

namespace {

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Elements whose content is not text for a reader.
bool skipsContent(QStringView tag) {
    return tag.compare(u"script", Qt::CaseInsensitive) == 0 ||
           tag.compare(u"style", Qt::CaseInsensitive) == 0 ||
           tag.compare(u"head", Qt::CaseInsensitive) == 0 ||
           tag.compare(u"noscript", Qt::CaseInsensitive) == 0;
}

bool breaksLine(QStringView tag) {
    static const char16_t *const blocks[] = {
        u"br", u"p",  u"div", u"li", u"ul",         u"ol",    u"tr",      u"td",      u"th", u"h1", u"h2",
        u"h3", u"h4", u"h5",  u"h6", u"blockquote", u"table", u"section", u"article", u"hr", u"img"};
    for (const char16_t *block : blocks)
        if (tag.compare(QStringView(block), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Decodes the reference at html[at] == '&'; returns the index past it, or at + 1 (the & kept as
// text) when it is none.
qsizetype appendReference(QString &out, QStringView html, qsizetype at) {
    const CharacterReference reference = readCharacterReference(html, at);
    bool decoded = reference.kind == CharacterReference::Kind::Numeric;
    if (reference.kind == CharacterReference::Kind::Named && reference.known) {
        // Without its semicolon only the common legacy names count, as browsers read them.
        const QStringView name = html.mid(at + 1, reference.end - at - 1);
        decoded = reference.semicolon || name == u"nbsp" || name == u"amp" || name == u"lt" ||
                  name == u"gt" || name == u"quot";
    }
    if (!decoded) {
        out += u'&';
        return at + 1;
    }
    if (isTextCodePoint(reference.code)) {
        const char32_t character = reference.code;
        out += QString::fromUcs4(&character, 1);
    } else {
        out += QChar(0xFFFD);
    }
    return reference.end;
}

} // namespace

QString htmlToText(QStringView html) {
    QString out;
    out.reserve(html.size());
    qsizetype i = 0;
    while (i < html.size()) {
        const QChar c = html[i];
        if (c == u'&') {
            i = appendReference(out, html, i);
            continue;
        }
        if (c != u'<' || i + 1 >= html.size()) {
            out += c;
            ++i;
            continue;
        }
        const QChar next = html[i + 1];
        if (html.mid(i).startsWith(u"<!--")) {
            const qsizetype end = html.indexOf(u"-->", i + 4);
            i = end < 0 ? html.size() : end + 3;
            continue;
        }
        const bool closing = next == u'/';
        if (!isAsciiLetter(closing ? (i + 2 < html.size() ? html[i + 2] : QChar()) : next) && next != u'!' &&
            next != u'?') {
            out += c; // "a < b", "<3": text
            ++i;
            continue;
        }
        const qsizetype nameStart = i + (closing ? 2 : 1);
        qsizetype nameEnd = nameStart;
        while (nameEnd < html.size() && (isAsciiLetter(html[nameEnd]) || html[nameEnd].isDigit()))
            ++nameEnd;
        const QStringView tag = html.mid(nameStart, nameEnd - nameStart);
        qsizetype end = html.indexOf(u'>', nameEnd);
        if (end < 0)
            break; // an unfinished tag at the end: nothing of it is text
        i = end + 1;
        if (breaksLine(tag))
            out += u' ';
        if (!closing && skipsContent(tag)) {
            const QString closer = QStringLiteral("</") + tag.toString();
            const qsizetype close = html.indexOf(closer, i, Qt::CaseInsensitive);
            const qsizetype closeEnd = close < 0 ? -1 : html.indexOf(u'>', close);
            i = closeEnd < 0 ? html.size() : closeEnd + 1;
        }
    }
    return plainLine(out);
}

QString plainLine(QStringView text) {
    QString out;
    out.reserve(text.size());
    bool space = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (c.isSpace() || u == 0x3000) {
            space = !out.isEmpty();
            continue;
        }
        // Controls, bidirectional embeddings and overrides, isolates, and the byte order mark.
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || (u >= 0x202A && u <= 0x202E) ||
            (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F || u == 0xFEFF)
            continue;
        if (space)
            out += u' ';
        space = false;
        out += c;
    }
    return out;
}

QString shortened(const QString &text, qsizetype maxCharacters) {
    if (text.size() <= maxCharacters)
        return text;
    qsizetype cut = maxCharacters - 1;
    if (cut > 0 && text[cut - 1].isHighSurrogate())
        --cut;
    return text.left(cut).trimmed() + QChar(0x2026);
}
