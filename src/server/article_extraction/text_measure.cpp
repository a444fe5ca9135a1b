#include "article_extraction/text_measure.h"

#include <algorithm>

bool isCjk(char32_t c) {
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x3040 && c <= 0x30FF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x20000 && c <= 0x2FFFF);
}

bool isWide(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x2E80 && u <= 0x303E) || (u >= 0x3041 && u <= 0x312F) || (u >= 0x3190 && u <= 0x33FF) ||
           (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) ||
           (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF01 && u <= 0xFF60) || (u >= 0xFFE0 && u <= 0xFFE6) ||
           c.isSurrogate();
}

TextAmount measureText(QStringView text) {
    TextAmount amount;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c <= 0x20 || c == 0xA0 || c == 0x3000 || c == 0x200B || c == 0xFEFF)
            continue;
        if (ch.isLowSurrogate())
            continue;
        ++amount.chars;
        if (ch.isHighSurrogate()) {
            ++amount.cjk; // the supplementary ideograph planes, mostly
            continue;
        }
        if (isCjk(c))
            ++amount.cjk;
        else if (c == u',' || c == u'，' || c == u'、' || c == u'；' || c == u';')
            ++amount.commas;
        else if (c == u'。' || c == u'！' || c == u'？' || c == u'.' || c == u'!' || c == u'?')
            ++amount.stops;
    }
    return amount;
}

int countCjk(QStringView text) {
    int n = 0;
    for (const QChar ch : text)
        if (isCjk(ch.unicode()))
            ++n;
    return n;
}

int countDigits(QStringView text) {
    return int(std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); }));
}
