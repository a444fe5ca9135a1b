#pragma once
// The dates feeds write: RFC 822 (RSS), ISO 8601 / RFC 3339 (Atom, Dublin Core), and the common
// variants of both. A time without a zone is taken as China Standard Time (UTC+8), which is what
// Chinese-language feeds that leave the zone out mean.
#include <QDateTime>

// In UTC; invalid when the text is no date.
QDateTime parseFeedDate(QStringView input);
