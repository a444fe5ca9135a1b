#pragma once
// What the reader and every news server agree on: the title of the headline pages and the two
// built-in servers. The pages themselves are listed in category_table.h.
#include <QByteArray>

// The title every headline page and every local page carries; any other is a failed load.
inline const QByteArray SentinelTitle = QByteArrayLiteral("vorn");

// The two built-in news servers, fixed when the program is configured; page names are appended
// to them directly.
extern const QByteArray PrimaryNewsBase;
extern const QByteArray MirrorNewsBase;
