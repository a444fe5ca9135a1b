#pragma once
// The text of a web page, whatever charset its bytes are in.
#include <QByteArray>
#include <QString>

// A byte order mark wins; then the HTTP header's charset, then the page's own <meta charset> or
// <meta http-equiv="Content-Type">, then ICU's detection. GB2312 and GBK are read as GB18030, Big5
// as Big5-HKSCS. A declared charset that does not fit the bytes while UTF-8 does gives way to UTF-8.
QString decodePage(const QByteArray &bytes, const QByteArray &headerCharset = {});
// The same, as UTF-8 bytes.
QByteArray decodePageToUtf8(const QByteArray &bytes, const QByteArray &headerCharset = {});

// The charset the page declares in a <meta> element within its first bytes, lower case; "" when none.
QByteArray declaredPageCharset(const QByteArray &bytes);
