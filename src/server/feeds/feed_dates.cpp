#include "feeds/feed_dates.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {

constexpr int ChinaOffsetSeconds = 8 * 3600;

int monthOf(QStringView name) {
    static const char16_t *const months[] = {u"jan", u"feb", u"mar", u"apr", u"may", u"jun",
                                             u"jul", u"aug", u"sep", u"oct", u"nov", u"dec"};
    if (name.size() < 3)
        return 0;
    for (int m = 0; m < 12; ++m)
        if (name.first(3).compare(QStringView(months[m]), Qt::CaseInsensitive) == 0)
            return m + 1;
    return 0;
}

// Seconds east of UTC for a zone as written, or nullopt when it cannot be read.
std::optional<int> zoneOffset(QStringView zone) {
    zone = zone.trimmed();
    if (zone.isEmpty())
        return ChinaOffsetSeconds;
    static const QRegularExpression numeric(QStringLiteral(R"(^(?:GMT|UTC)?([+-])(\d{1,2})(?::?(\d{2}))?$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = numeric.match(zone.toString());
    if (match.hasMatch()) {
        const int hours = match.capturedView(2).toInt();
        const int minutes = match.capturedView(3).toInt();
        if (hours > 14 || minutes > 59)
            return std::nullopt;
        return (match.capturedView(1) == u"-" ? -1 : 1) * (hours * 3600 + minutes * 60);
    }
    static const struct {
        const char16_t *name;
        int hours;
    } named[] = {{u"Z", 0},    {u"UT", 0},   {u"UTC", 0},  {u"GMT", 0},  {u"EST", -5}, {u"EDT", -4},
                 {u"CST", -6}, {u"CDT", -5}, {u"MST", -7}, {u"MDT", -6}, {u"PST", -8}, {u"PDT", -7}};
    for (const auto &entry : named)
        if (zone.compare(QStringView(entry.name), Qt::CaseInsensitive) == 0)
            return entry.hours * 3600;
    return std::nullopt;
}

QDateTime make(int year, int month, int day, int hour, int minute, int second, QStringView zone) {
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    const std::optional<int> offset = zoneOffset(zone);
    if (!date.isValid() || !time.isValid() || !offset)
        return {};
    return QDateTime(date, time, QTimeZone(*offset)).toUTC();
}

} // namespace

QDateTime parseFeedDate(QStringView input) {
    const QString text = input.trimmed().toString();
    if (text.isEmpty() || text.size() > 80)
        return {};
    // 2024-06-01T08:00:00+08:00, 2024-06-01 08:00, 2024/6/1, 2024年6月1日 08:00
    static const QRegularExpression iso(QStringLiteral(
        R"(^(\d{4})(?:-|/|年)(\d{1,2})(?:-|/|月)(\d{1,2})日?(?:(?:T|\s+)(\d{1,2}):(\d{2})(?::(\d{2})(?:[.,]\d+)?)?)?\s*(.*)$)"));
    QRegularExpressionMatch match = iso.match(text);
    if (match.hasMatch()) {
        const bool hasTime = match.capturedLength(4) > 0;
        return make(match.capturedView(1).toInt(), match.capturedView(2).toInt(),
                    match.capturedView(3).toInt(), match.capturedView(4).toInt(),
                    match.capturedView(5).toInt(), match.capturedView(6).toInt(),
                    hasTime ? match.capturedView(7) : QStringView());
    }
    // Sat, 01 Jun 2024 08:00:00 +0800 (the day name and the seconds may be left out)
    static const QRegularExpression rfc822(QStringLiteral(
        R"(^(?:[A-Za-z]+,?\s*)?(\d{1,2})[\s-]+([A-Za-z]{3,})\.?[\s-]+(\d{2,4})\s+(\d{1,2}):(\d{2})(?::(\d{2}))?\s*(.*)$)"));
    match = rfc822.match(text);
    if (match.hasMatch()) {
        int year = match.capturedView(3).toInt();
        if (match.capturedLength(3) == 2)
            year += year >= 70 ? 1900 : 2000;
        const int month = monthOf(match.capturedView(2));
        if (month == 0)
            return {};
        return make(year, month, match.capturedView(1).toInt(), match.capturedView(4).toInt(),
                    match.capturedView(5).toInt(), match.capturedView(6).toInt(), match.capturedView(7));
    }
    return {};
}
