#include "feeds/character_reference.h"

#include <libxml/HTMLparser.h>

namespace {

char16_t unitAt(QByteArrayView text, qsizetype i) {
    return uchar(text[i]);
}

char16_t unitAt(QStringView text, qsizetype i) {
    return text[i].unicode();
}

bool isAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(char16_t c) {
    return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

template <typename Text> CharacterReference readReference(Text text, qsizetype at) {
    CharacterReference reference;
    const qsizetype size = text.size();
    qsizetype i = at + 1;
    if (i < size && unitAt(text, i) == u'#') {
        const bool hex = i + 1 < size && (unitAt(text, i + 1) == u'x' || unitAt(text, i + 1) == u'X');
        const qsizetype digits = i + (hex ? 2 : 1);
        qsizetype end = digits;
        char32_t code = 0;
        while (end < size && end - digits < 8 &&
               (hex ? isHexDigit(unitAt(text, end)) : isAsciiDigit(unitAt(text, end)))) {
            const char16_t c = unitAt(text, end);
            const char32_t digit = isAsciiDigit(c) ? c - u'0' : (c | 0x20) - u'a' + 10;
            code = code * (hex ? 16 : 10) + digit;
            ++end;
        }
        if (end == digits)
            return reference;
        reference.kind = CharacterReference::Kind::Numeric;
        reference.code = code;
        reference.semicolon = end < size && unitAt(text, end) == u';';
        reference.end = reference.semicolon ? end + 1 : end;
        return reference;
    }
    if (i >= size || !isAsciiLetter(unitAt(text, i)))
        return reference;
    qsizetype end = i;
    QByteArray name;
    while (end < size && end - i < 32 &&
           (isAsciiLetter(unitAt(text, end)) || isAsciiDigit(unitAt(text, end))))
        name += char(unitAt(text, end++));
    reference.kind = CharacterReference::Kind::Named;
    reference.semicolon = end < size && unitAt(text, end) == u';';
    reference.end = reference.semicolon ? end + 1 : end;
    if (const htmlEntityDesc *entity =
            htmlEntityLookup(reinterpret_cast<const xmlChar *>(name.constData()))) {
        reference.known = true;
        reference.code = entity->value;
    } else if (name == "apos") { // XML's, missing from HTML 4's table
        reference.known = true;
        reference.code = u'\'';
    }
    return reference;
}

} // namespace

CharacterReference readCharacterReference(QByteArrayView text, qsizetype at) {
    return readReference(text, at);
}

CharacterReference readCharacterReference(QStringView text, qsizetype at) {
    return readReference(text, at);
}

bool isTextCodePoint(char32_t code) {
    return code != 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
}
