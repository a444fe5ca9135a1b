#pragma once
// The values of the few attributes an article keeps, read as browsers read them and written back
// in one canonical form.
#include <QString>
#include <QUrl>

#include <optional>

// reference (an href or src as the parser gave it) resolved against base: an absolute http or https
// address with a host, fully encoded and without user name or password; invalid when it is none.
QUrl webAddress(QStringView reference, const QUrl &base);

// A colspan or rowspan: 2 up to a small limit (larger values are capped); nothing for 1, 0 or junk.
std::optional<int> cellSpan(QStringView value);

// An ol's start: any integer but 1, within a sane range.
std::optional<int> listStart(QStringView value);
