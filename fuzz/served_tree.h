#pragma once
// The folder the server's fuzz targets serve: made once in a temporary folder, with links that
// stay inside it and links that lead out of it.
#include "newsd/path_resolver.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct ServedTree {
    QStringList roots;     // the served folder spelt three ways: plain, with "/", through a link
    QString canonicalRoot; // what every spelling resolves to
};

const ServedTree &servedTree();

// Stops the run unless the answer for path is one the server may give: a file inside the served
// folder that is the one the path names, a folder inside it that needs its slash, or a refusal.
void checkResolved(const ServedTree &tree, const QByteArray &path, const ResolvedPath &resolved);
