#pragma once
// The bytes of a feed as UTF-8, whatever they were written in.
#include <QByteArray>

struct DecodedText {
    QByteArray utf8;
    QByteArray encoding;      // the decoder used, as iconv names it
    int invalidSequences = 0; // each became U+FFFD
};

// The charset parameter of a Content-Type header, lower case; empty when there is none.
QByteArray charsetOfContentType(const QByteArray &contentType);

// Picks the encoding from a byte order mark, then the HTTP charset, then the XML declaration:
// the first of them that decodes the bytes without a fault, else the first of them, with every
// invalid sequence replaced. With none declared, UTF-8, or GB18030 when the bytes are not UTF-8.
DecodedText decodeFeedBytes(const QByteArray &bytes, const QByteArray &httpCharset);

// The encoding a label names, as iconv knows it; GB2312 and GBK are read as GB18030, their
// superset, and Big5 as Big5-HKSCS, as browsers do. Empty for a label iconv cannot decode.
QByteArray decoderForLabel(const QByteArray &label);
