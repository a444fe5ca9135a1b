#include "article_sanitizer/attribute_values.h"

namespace {

constexpr int kMaxCellSpan = 100;
constexpr int kMaxListStart = 1000000;
constexpr qsizetype kMaxAddressLength = 4096;

bool isHtmlSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

// The rules for parsing integers: leading space, a sign, then digits up to the first non-digit.
std::optional<qint64> htmlInteger(QStringView value) {
    qsizetype at = 0;
    while (at < value.size() && isHtmlSpace(value[at]))
        ++at;
    bool negative = false;
    if (at < value.size() && (value[at] == u'-' || value[at] == u'+'))
        negative = value[at++] == u'-';
    qint64 number = 0;
    const qsizetype digits = at;
    for (; at < value.size() && value[at] >= u'0' && value[at] <= u'9'; ++at)
        number = qMin<qint64>(number * 10 + (value[at].unicode() - u'0'), Q_INT64_C(1) << 40);
    if (at == digits)
        return std::nullopt;
    return negative ? -number : number;
}

} // namespace

QUrl webAddress(QStringView reference, const QUrl &base) {
    // As a browser reads an address: tabs and line breaks anywhere are ignored, controls and spaces
    // at either end too ("java\tscript:" is "javascript:").
    QString cleaned;
    cleaned.reserve(reference.size());
    for (const QChar c : reference)
        if (c != u'\t' && c != u'\n' && c != u'\r')
            cleaned += c;
    qsizetype first = 0;
    qsizetype last = cleaned.size();
    while (first < last && cleaned[first].unicode() <= 0x20)
        ++first;
    while (last > first && cleaned[last - 1].unicode() <= 0x20)
        --last;
    cleaned = cleaned.mid(first, last - first);
    if (cleaned.isEmpty() || cleaned.size() > kMaxAddressLength)
        return {};

    QUrl url(cleaned, QUrl::TolerantMode);
    if (url.isRelative() && base.isValid() && !base.isRelative())
        url = base.resolved(url);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return {};
    url.setUserInfo({});
    // The encoded form, read back, is the address as written out: a second pass gives the same.
    const QUrl canonical = QUrl::fromEncoded(url.toEncoded(QUrl::FullyEncoded), QUrl::StrictMode);
    if (!canonical.isValid() || canonical.host().isEmpty() ||
        canonical.toEncoded().size() > kMaxAddressLength)
        return {};
    return canonical;
}

std::optional<int> cellSpan(QStringView value) {
    const std::optional<qint64> number = htmlInteger(value);
    if (!number || *number < 2)
        return std::nullopt;
    return int(qMin<qint64>(*number, kMaxCellSpan));
}

std::optional<int> listStart(QStringView value) {
    const std::optional<qint64> number = htmlInteger(value);
    if (!number || *number == 1 || *number > kMaxListStart || *number < -kMaxListStart)
        return std::nullopt;
    return int(*number);
}
