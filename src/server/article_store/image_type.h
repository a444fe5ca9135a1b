#pragma once
// What kind of picture some bytes are, read from their first bytes and never from what a server
// says: only the kinds a page of ours shows.
#include <QByteArray>
#include <QString>

struct ImageType {
    QString extension; // "png", "jpg", "gif", "webp"; empty: not a picture we keep
    QByteArray mimeType;
};

ImageType imageTypeOf(const QByteArray &bytes);
