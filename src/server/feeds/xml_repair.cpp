#include "feeds/xml_repair.h"

#include "feeds/character_reference.h"

namespace {

bool isAllowedControl(uchar c) {
    return c >= 0x20 || c == '\t' || c == '\n' || c == '\r';
}

bool isXmlChar(uint code) {
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// Appends bytes, leaving out control characters and the non-characters U+FFFE and U+FFFF.
void appendClean(QByteArray &out, QByteArrayView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c = uchar(text[i]);
        if (!isAllowedControl(c))
            continue;
        if (c == 0xEF && i + 2 < text.size() && uchar(text[i + 1]) == 0xBF &&
            (uchar(text[i + 2]) == 0xBE || uchar(text[i + 2]) == 0xBF)) {
            i += 2;
            continue;
        }
        out += char(c);
    }
}

// The end of a markup declaration that starts at from ("<!DOCTYPE"), past any internal subset.
qsizetype doctypeEnd(const QByteArray &text, qsizetype from) {
    int brackets = 0;
    char quote = 0;
    for (qsizetype i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            brackets = qMax(0, brackets - 1);
        } else if (c == '>' && brackets == 0) {
            return i + 1;
        }
    }
    return text.size();
}

// Rewrites the reference that starts at text[at] == '&' as XML reads it: a number or one of XML's
// own names stays, another known name becomes its number, and anything else escapes the '&'.
// Returns the index just past what it read.
qsizetype appendReference(QByteArray &out, const QByteArray &text, qsizetype at) {
    const CharacterReference reference = readCharacterReference(QByteArrayView(text), at);
    if (reference.kind == CharacterReference::Kind::None || !reference.semicolon) {
        out += "&amp;";
        return at + 1;
    }
    const QByteArrayView written = QByteArrayView(text).sliced(at, reference.end - at);
    if (reference.kind == CharacterReference::Kind::Numeric) {
        if (isXmlChar(reference.code))
            out += written;
    } else if (written == "&amp;" || written == "&lt;" || written == "&gt;" || written == "&quot;" ||
               written == "&apos;") {
        out += written;
    } else if (reference.known) {
        out += "&#" + QByteArray::number(uint(reference.code)) + ';';
    } else {
        out += "&amp;";
        out += written.sliced(1);
    }
    return reference.end;
}

} // namespace

QByteArray repairXml(const QByteArray &utf8) {
    QByteArray out;
    out.reserve(utf8.size() + 64);
    qsizetype i = 0;
    while (i < utf8.size()) {
        const char c = utf8[i];
        if (c == '&') {
            i = appendReference(out, utf8, i);
            continue;
        }
        if (c == '<') {
            const QByteArrayView rest = QByteArrayView(utf8).sliced(i);
            if (rest.startsWith("<![CDATA[") || rest.startsWith("<!--")) {
                const QByteArrayView closing = rest.startsWith("<!--") ? "-->" : "]]>";
                const qsizetype close = utf8.indexOf(closing, i + 4);
                const qsizetype end = close < 0 ? utf8.size() : close + closing.size();
                appendClean(out, QByteArrayView(utf8).sliced(i, end - i));
                i = end;
                continue;
            }
            if (rest.size() >= 9 && rest.first(9).toByteArray().toUpper() == "<!DOCTYPE") {
                i = doctypeEnd(utf8, i);
                continue;
            }
        }
        const auto u = uchar(c);
        if (u == 0xEF && i + 2 < utf8.size() && uchar(utf8[i + 1]) == 0xBF &&
            (uchar(utf8[i + 2]) == 0xBE || uchar(utf8[i + 2]) == 0xBF)) {
            i += 3;
            continue;
        }
        if (isAllowedControl(u))
            out += c;
        ++i;
    }
    return out;
}
