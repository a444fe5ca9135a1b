#pragma once
// The only addresses a page links to: absolute http and https addresses with a host.
#include <QString>
#include <QUrl>

// reference resolved against base, fully encoded; empty when the result is not a web address.
QString webAddress(const QString &reference, const QUrl &base);

// The form two addresses of the same article share: no fragment, scheme and host in lower case.
QString addressKey(const QString &address);
