#include "skin/skin_file.h"

#include "skin/skin_keys.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

namespace {
// Skins are UTF-8; a file saved by a Chinese Windows editor in the local code page is read as GB18030.
QString decode(QByteArrayView bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder gb18030("GB18030");
    if (gb18030.isValid()) {
        const QString local = gb18030(bytes);
        if (!gb18030.hasError())
            return local;
    }
    return text;
}
} // namespace

std::optional<QColor> parseSkinColor(QStringView text) {
    if (text.startsWith(u'#')) {
        // Six digits exactly: toUInt alone would also take a sign, blanks or "0x".
        const auto isHexDigit = [](QChar c) {
            return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        };
        if (text.size() != 7 || !std::all_of(text.begin() + 1, text.end(), isHexDigit))
            return std::nullopt;
        return QColor::fromRgb(QRgb(text.sliced(1).toUInt(nullptr, 16)));
    }
    if (text.isEmpty() || text.size() > 8)
        return std::nullopt;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const uint bgr = text.toUInt();
    if (bgr > 0xFFFFFF)
        return std::nullopt;
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

SkinReadResult parseSkin(QByteArrayView bytes, const SkinStyle &base) {
    SkinReadResult result{base, false};
    if (bytes.contains('\0'))
        return result;

    const QString text = decode(bytes);
    QString section;
    for (QStringView line : QStringView(text).tokenize(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']')) {
                section.clear();
                continue;
            }
            section = line.sliced(1, line.size() - 2).trimmed().toString();
            if (isSkinSection(section))
                result.isSkin = true;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0 || section.isEmpty())
            continue;
        const QStringView name = line.first(equals).trimmed();
        const QStringView value = line.sliced(equals + 1).trimmed();
        if (const SkinKey *key = findSkinKey(section, name))
            key->set(result.style, value);
    }
    return result;
}

SkinReadResult readSkinFile(const QString &path, const SkinStyle &base) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {base, false};
    QByteArray bytes = file.read(kMaxSkinFileBytes);
    // A cut-off last line could hold half a value: drop it.
    if (!file.atEnd()) {
        const qsizetype lastBreak = bytes.lastIndexOf('\n');
        bytes.truncate(lastBreak < 0 ? 0 : lastBreak);
    }
    return parseSkin(bytes, base);
}
