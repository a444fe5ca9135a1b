#pragma once
// Header fields in the order they were sent or are to be sent; names compare case-insensitively.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// The first field of that name, or empty.
QByteArray headerValue(const HttpHeaders &headers, QByteArrayView name);
