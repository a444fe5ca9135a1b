#pragma once
// Pages written to a folder for a web server or a CDN to serve: each replaced at once, so that a
// reader gets either the old page or the new one, never a part.
#include <QByteArray>
#include <QString>

// name may lead into a subfolder ("read/….htm"), which is made. False, with error set, when it
// cannot be written.
bool writePageFile(const QString &folder, const QString &name, const QByteArray &content, QString *error);
