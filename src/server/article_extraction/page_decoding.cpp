#include "article_extraction/page_decoding.h"

#include "feeds/feed_decoding.h"

#include <QByteArrayView>
#include <QList>

#include <unicode/ucsdet.h>

namespace {

bool hasByteOrderMark(const QByteArray &bytes) {
    return bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

// The charset ICU guesses from the bytes, markup left out; "" when it cannot tell.
QByteArray detectedCharset(const QByteArray &bytes) {
    UErrorCode status = U_ZERO_ERROR;
    UCharsetDetector *detector = ucsdet_open(&status);
    if (U_FAILURE(status))
        return {};
    const QByteArray sample = bytes.left(256 * 1024);
    ucsdet_enableInputFilter(detector, true);
    ucsdet_setText(detector, sample.constData(), int32_t(sample.size()), &status);
    QByteArray name;
    const UCharsetMatch *match = U_SUCCESS(status) ? ucsdet_detect(detector, &status) : nullptr;
    if (match && U_SUCCESS(status)) {
        const char *found = ucsdet_getName(match, &status);
        if (found && U_SUCCESS(status))
            name = QByteArray(found).toLower();
    }
    ucsdet_close(detector);
    return name;
}

bool isAscii(const QByteArray &bytes) {
    for (const char c : bytes)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

} // namespace

QByteArray declaredPageCharset(const QByteArray &bytes) {
    // The <meta> must come early: browsers look at the first 1024 bytes; old pages put it later.
    const QByteArray head = bytes.left(16384).toLower();
    qsizetype at = 0;
    while ((at = head.indexOf("<meta", at)) >= 0) {
        const qsizetype end = head.indexOf('>', at);
        if (end < 0)
            break;
        const QByteArray tag = head.mid(at, end - at);
        at = end;
        const qsizetype charset = tag.indexOf("charset");
        if (charset < 0)
            continue;
        qsizetype i = charset + 7;
        while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\n' || tag[i] == '\r'))
            ++i;
        if (i >= tag.size() || tag[i] != '=')
            continue;
        ++i;
        while (i < tag.size() && (tag[i] == ' ' || tag[i] == '"' || tag[i] == '\'' || tag[i] == '\t'))
            ++i;
        qsizetype j = i;
        while (j < tag.size() && QByteArrayView("abcdefghijklmnopqrstuvwxyz0123456789-_.:").contains(tag[j]))
            ++j;
        if (j > i)
            return tag.mid(i, j - i);
    }
    return {};
}

QByteArray decodePageToUtf8(const QByteArray &bytes, const QByteArray &headerCharset) {
    if (bytes.isEmpty())
        return {};
    if (hasByteOrderMark(bytes)) {
        const DecodedText decoded = decodeFeedBytes(bytes, {});
        return decoded.utf8;
    }
    QList<QByteArray> labels;
    for (const QByteArray &label : {headerCharset, declaredPageCharset(bytes)}) {
        const QByteArray decoder = decoderForLabel(label);
        if (!decoder.isEmpty() && !labels.contains(decoder))
            labels << decoder;
    }
    if ((labels.isEmpty() || labels.first() == "UTF-8") && QByteArrayView(bytes).isValidUtf8())
        return bytes; // most pages: nothing to convert
    if (labels.isEmpty() && !isAscii(bytes)) {
        const QByteArray decoder = decoderForLabel(detectedCharset(bytes));
        if (!decoder.isEmpty())
            labels << decoder;
    }
    if (labels.isEmpty())
        labels << "UTF-8";
    // The first declared charset that reads the bytes without a fault; else the one with fewest faults.
    DecodedText best;
    bool haveBest = false;
    if (!labels.contains("UTF-8"))
        labels << "UTF-8";
    for (const QByteArray &label : std::as_const(labels)) {
        DecodedText decoded = decodeFeedBytes(bytes, label);
        if (decoded.invalidSequences == 0)
            return decoded.utf8;
        // A few faults in the declared charset are normal (a stray byte); the fallback must do far better.
        if (!haveBest || decoded.invalidSequences * 4 < best.invalidSequences) {
            best = std::move(decoded);
            haveBest = true;
        }
    }
    return best.utf8;
}

QString decodePage(const QByteArray &bytes, const QByteArray &headerCharset) {
    return QString::fromUtf8(decodePageToUtf8(bytes, headerCharset));
}
