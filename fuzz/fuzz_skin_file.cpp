// The skin file: whatever the bytes, the style keeps within its bounds, a text without a known
// section changes nothing, and what was read comes back when written out and read again.
#include "fuzz_check.h"
#include "skin/skin_file.h"
#include "skin/skin_keys.h"

#include <QStringDecoder>

#include <cstdint>

namespace {

// Builds the failure report: the input bytes escaped, a line break, then the explanation.
QByteArray describe(QByteArrayView bytes, const QString &what) {
    return "input: " + escaped(bytes.toByteArray()) + '\n' + what.toUtf8();
}

// Compares only the values reached through the getters listed by skinKeys(), so a style field with
// no entry there never makes two styles differ.
bool sameStyle(const SkinStyle &a, const SkinStyle &b) {
    for (const SkinKey &key : skinKeys())
        if (key.get(a) != key.get(b))
            return false;
    return true;
}

// Gives an empty string when the style fits, otherwise a text naming the first value found out of
// range. Each bound is inclusive: with a range of 0 to 5, both 0 and 5 pass and only 6 fails.
QString withinBounds(const SkinStyle &style) {
    using S = SkinStyle;
    const auto outside = [](int value, int lowest, int highest) { return value < lowest || value > highest; };
    if (outside(style.frame.borderWidth, 0, S::kMaxBorderWidth))
        return QStringLiteral("border width %1").arg(style.frame.borderWidth);
    if (outside(style.titleBar.height, S::kMinTitleBarHeight, S::kMaxTitleBarHeight))
        return QStringLiteral("title bar height %1").arg(style.titleBar.height);
    if (outside(style.titleBar.fontSize, S::kMinFontSize, S::kMaxFontSize))
        return QStringLiteral("font size %1").arg(style.titleBar.fontSize);
    if (style.name.size() > 64 || style.titleBar.fontName.isEmpty() || style.titleBar.fontName.size() > 64)
        return QStringLiteral("name or font name: ") + style.name + u'/' + style.titleBar.fontName;
    for (const QChar c : style.name)
        if (!c.isPrint())
            return QStringLiteral("unprintable name ") + style.name;
    // Every key whose value holds a colour must hold a valid one, whichever section it belongs to.
    for (const SkinKey &key : skinKeys()) {
        const QVariant value = key.get(style);
        if (value.typeId() == QMetaType::QColor && !value.value<QColor>().isValid())
            return QStringLiteral("invalid colour for ") + key.section + u'/' + key.key;
    }
    return {};
}

// A line "[name]" naming a known section, in either text the reader may have decoded.
bool hasKnownHeader(QByteArrayView bytes) {
    // UTF-8 byte-order marks before the text are no part of it.
    while (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    for (const char *encoding : {"UTF-8", "GB18030"}) {
        QStringDecoder decoder(encoding);
        const QString text = decoder(bytes);
        // Lines are split at LF only; trimmed() drops a CR left before it, so CRLF text matches as
        // well. The name between the brackets is trimmed too, so " [ x ] \r" is tested as "x".
        for (QStringView line : QStringView(text).tokenize(u'\n')) {
            line = line.trimmed();
            if (line.size() >= 2 && line.startsWith(u'[') && line.endsWith(u']') &&
                isSkinSection(line.sliced(1, line.size() - 2).trimmed()))
                return true;
        }
    }
    return false;
}

// The style written as a skin file, every key with the value it holds.
QByteArray written(const SkinStyle &style) {
    QString text;
    for (const SkinKey &key : skinKeys()) {
        const QVariant value = key.get(style);
        // Colours go through QColor::name(), the "#rrggbb" form. Each key gets its own header
        // line, so a section's header repeats once for each of its keys.
        const QString shown =
            value.typeId() == QMetaType::QColor ? value.value<QColor>().name() : value.toString();
        text += u'[' + key.section + QStringLiteral("]\n") + key.key + u'=' + shown + u'\n';
    }
    return text.toUtf8();
}

// A colour is "#" and six hexadecimal digits, or up to eight decimal digits of a value 0..0xFFFFFF.
bool isColourText(QStringView text, const QColor &colour) {
    // True only when every character from `from` to the end passes the test and at least one
    // character is tested. For "#", from 1 gives false.
    const auto all = [&](qsizetype from, bool (*digit)(char32_t)) {
        for (qsizetype i = from; i < text.size(); ++i)
            if (!digit(text[i].unicode()))
                return false;
        return from < text.size();
    };
    const auto hex = [](char32_t c) {
        // OR-ing 0x20 folds 'A'..'F' onto 'a'..'f', so both cases count as hex digits.
        return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
    };
    const auto decimal = [](char32_t c) { return c >= '0' && c <= '9'; };
    if (text.size() == 7 && text[0] == u'#' && all(1, hex))
        return colour == QColor::fromRgb(QRgb(text.sliced(1).toUInt(nullptr, 16)));
    if (text.size() <= 8 && all(0, decimal)) {
        // The decimal form is read with red in the low byte. "255" is red 255, "65280" (0xFF00) is
        // green 255 and "16711680" is blue 255. "16777216" is over 0xFFFFFF and fails.
        const uint bgr = text.toUInt();
        return bgr <= 0xFFFFFF && colour == QColor(int(bgr & 0xFF), int(bgr >> 8 & 0xFF), int(bgr >> 16));
    }
    return false;
}

void checkColourValues(QByteArrayView bytes) {
    const QString text = QString::fromUtf8(bytes);
    for (QStringView line : QStringView(text).tokenize(u'\n')) {
        // With no '=' on the line, indexOf gives -1, so the whole trimmed line is tried. Header
        // lines and lines from any section are therefore tested too.
        const QStringView value = line.sliced(line.indexOf(u'=') + 1).trimmed();
        if (const std::optional<QColor> colour = parseSkinColor(value))
            FUZZ_CHECK(isColourText(value, *colour),
                       describe(bytes, QStringLiteral("colour accepted from ") + value.toString()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArrayView bytes(data, qsizetype(size));
    // A default style is the starting point; input that is not a skin must leave every key of it
    // as it was.
    const SkinStyle base;
    const SkinReadResult result = parseSkin(bytes, base);

    const QString outside = withinBounds(result.style);
    FUZZ_CHECK(outside.isEmpty(), describe(bytes, outside));
    if (result.isSkin)
        FUZZ_CHECK(hasKnownHeader(bytes), describe(bytes, QStringLiteral("a skin without a known section")));
    else
        FUZZ_CHECK(sameStyle(result.style, base), describe(bytes, QStringLiteral("not a skin, yet changed")));

    // The round trip: the result is written out in full and parsed again. The second parse must
    // see a skin and give back the same value for every key.
    const QByteArray again = written(result.style);
    const SkinReadResult reread = parseSkin(again, base);
    FUZZ_CHECK(reread.isSkin && sameStyle(reread.style, result.style),
               describe(bytes, QStringLiteral("written and read again:\n") + QString::fromUtf8(again)));

    checkColourValues(bytes);
    return 0;
}
