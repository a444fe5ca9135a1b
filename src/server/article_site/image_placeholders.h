#pragma once
// The worker cleans an article before its images are fetched, so it writes a placeholder where
// each image's address goes; the server puts the stored image's address in its place, or takes
// the image out when it could not be had.
#include <QHash>
#include <QString>

QString imagePlaceholder(int index);

// html is the cleaner's own output (attribute values escaped). Every image whose address is a
// placeholder gets addresses[index], or leaves when addresses has none for it.
QString placeImages(const QString &html, const QHash<int, QString> &addresses);
