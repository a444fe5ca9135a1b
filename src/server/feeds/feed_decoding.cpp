#include "feeds/feed_decoding.h"

#include <QRegularExpression>

#include <cerrno>
#include <iconv.h>

namespace {

const QByteArray ReplacementCharacter = QByteArrayLiteral("\xEF\xBF\xBD");

// Decodes with iconv, replacing what it cannot read; nullopt-like empty encoding when the
// decoder does not exist.
DecodedText decodeWith(const QByteArray &encoding, const QByteArray &bytes) {
    DecodedText result;
    iconv_t cd = iconv_open("UTF-8", encoding.constData());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return result;
    result.encoding = encoding;
    result.utf8.reserve(bytes.size() + bytes.size() / 2 + 16);
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char buffer[16384];
    while (inLeft > 0) {
        char *out = buffer;
        size_t outLeft = sizeof buffer;
        const size_t converted = iconv(cd, &in, &inLeft, &out, &outLeft);
        const int error = converted == size_t(-1) ? errno : 0;
        result.utf8.append(buffer, qsizetype(sizeof buffer - outLeft));
        if (error == EILSEQ) {
            result.utf8 += ReplacementCharacter;
            ++result.invalidSequences;
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        } else if (error == EINVAL) { // cut off in the middle of a sequence
            result.utf8 += ReplacementCharacter;
            ++result.invalidSequences;
            break;
        } else if (error != 0 && error != E2BIG) {
            break;
        }
    }
    iconv_close(cd);
    return result;
}

QByteArray declaredInXml(const QByteArray &bytes) {
    static const QRegularExpression declaration(
        QStringLiteral(R"(^\s*<\?xml\s[^>]*?encoding\s*=\s*["']([A-Za-z0-9._:-]{1,40})["'])"));
    const QRegularExpressionMatch match = declaration.match(QString::fromLatin1(bytes.left(256)));
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

} // namespace

QByteArray charsetOfContentType(const QByteArray &contentType) {
    for (const QByteArray &parameter : contentType.split(';').mid(1)) {
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0 || parameter.left(equals).trimmed().toLower() != "charset")
            continue;
        QByteArray value = parameter.mid(equals + 1).trimmed();
        if (value.size() >= 2 && (value.startsWith('"') || value.startsWith('\'')) &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return value.trimmed().toLower();
    }
    return {};
}

QByteArray decoderForLabel(const QByteArray &label) {
    const QByteArray name = label.trimmed().toLower();
    if (name.isEmpty())
        return {};
    if (name == "utf-8" || name == "utf8" || name == "us-ascii" || name == "ascii" ||
        name == "unicode-1-1-utf-8")
        return "UTF-8";
    if (name == "gb2312" || name == "gbk" || name == "gb18030" || name == "x-gbk" || name == "cp936" ||
        name == "euc-cn" || name == "csgb2312" || name == "chinese" || name == "gb_2312-80" ||
        name == "windows-936")
        return "GB18030";
    if (name == "big5" || name == "big5-hkscs" || name == "cn-big5" || name == "x-x-big5" || name == "csbig5")
        return "BIG5-HKSCS";
    if (name == "iso-8859-1" || name == "latin1" || name == "iso8859-1" || name == "l1")
        return "WINDOWS-1252";
    if (name == "utf-16" || name == "utf-16le" || name == "utf-16be")
        return name.toUpper();
    // Only names of letters, digits and a few marks reach iconv.
    for (const char c : name)
        if (!QByteArrayView("abcdefghijklmnopqrstuvwxyz0123456789-_.:").contains(c))
            return {};
    iconv_t cd = iconv_open("UTF-8", name.toUpper().constData());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    iconv_close(cd);
    return name.toUpper();
}

DecodedText decodeFeedBytes(const QByteArray &bytes, const QByteArray &httpCharset) {
    QByteArray body = bytes;
    QList<QByteArray> candidates;
    if (body.startsWith("\xEF\xBB\xBF")) {
        body.remove(0, 3);
        candidates << "UTF-8";
    } else if (body.startsWith("\xFF\xFE")) {
        body.remove(0, 2);
        candidates << "UTF-16LE";
    } else if (body.startsWith("\xFE\xFF")) {
        body.remove(0, 2);
        candidates << "UTF-16BE";
    }
    for (const QByteArray &label : {httpCharset, declaredInXml(body)}) {
        const QByteArray decoder = decoderForLabel(label);
        if (!decoder.isEmpty() && !candidates.contains(decoder))
            candidates << decoder;
    }
    if (candidates.isEmpty()) {
        const DecodedText utf8 = decodeWith("UTF-8", body);
        if (utf8.invalidSequences == 0)
            return utf8;
        const DecodedText chinese = decodeWith("GB18030", body);
        return chinese.invalidSequences < utf8.invalidSequences ? chinese : utf8;
    }
    DecodedText first;
    for (const QByteArray &candidate : std::as_const(candidates)) {
        DecodedText decoded = decodeWith(candidate, body);
        if (decoded.encoding.isEmpty())
            continue;
        if (decoded.invalidSequences == 0)
            return decoded;
        if (first.encoding.isEmpty())
            first = std::move(decoded);
    }
    return first.encoding.isEmpty() ? decodeWith("UTF-8", body) : first;
}
