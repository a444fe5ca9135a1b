#pragma once
// The switch between the primary and the mirror news server. A headline page that completes
// with a title other than the sentinel ("vorn", compared exactly) is a failed load; the first
// one of a run switches the base to the other server, and no later one does.
#include <QByteArray>
#include <QtGlobal>
#include <optional>

// The base to switch to after a completion judged by lastTitle, or nothing when the reader stays
// where it is. failoverCount is the number of switches made in this run. From the primary the
// switch goes to the mirror; from any other base (the mirror, one taken from the settings file,
// an empty one) to the primary.
std::optional<QByteArray> failoverBase(const QByteArray &lastTitle, qint32 failoverCount,
                                       const QByteArray &newsBase);
