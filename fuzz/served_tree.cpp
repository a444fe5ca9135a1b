/*
 * Builds, once per process, a temporary folder to serve and checks a resolver's answer against the
 * real file system. makeTree writes files whose contents are their own names, an empty folder, and
 * relative symbolic links. These point inside, outside, at a sibling folder whose name starts with
 * "site", at themselves and at nothing. servedTree keeps the result in a function-local static so
 * later calls reuse it. checkResolved percent-decodes the request path, joins it to the canonical
 * root, and compares what the file system finds there with the resolver's outcome.
 */
#include "served_tree.h"

#include "fuzz_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

void makeFile(const QDir &base, const QString &name) {
    // Parent folders are made first, since a name such as "site/sub/b.htm" needs "site/sub" to
    // exist.
    QDir().mkpath(QFileInfo(base.filePath(name)).absolutePath());
    QFile file(base.filePath(name));
    FUZZ_CHECK(file.open(QIODevice::WriteOnly) && file.write(name.toUtf8()) == name.toUtf8().size(),
               name.toUtf8());
}

void makeLink(const QDir &base, const QString &name, const QString &target) {
    // Relative targets, as a person would make them; QFile::link would make them absolute.
    const QByteArray from = QFile::encodeName(base.filePath(name));
    // symlink takes the target first and the link path second. A relative target is resolved from
    // the link's own folder, so "site/sub/up" with ".." leads to "site".
    FUZZ_CHECK(::symlink(QFile::encodeName(target).constData(), from.constData()) == 0, from);
}

ServedTree makeTree() {
    // Static, so the folder and every path handed out stay in place until the process exits.
    static QTemporaryDir dir;
    FUZZ_CHECK(dir.isValid(), QByteArray("no temporary folder"));
    const QDir base(dir.path());
    for (const char *name : {"site/index.htm", "site/a.htm", "site/sp ace.htm", "site/体育.htm",
                             "site/sub/index.html", "site/sub/b.htm", "outside/secret.htm",
                             "outside/index.htm", "site-evil/x.htm", "site-evil/index.htm"})
        makeFile(base, QString::fromUtf8(name));
    base.mkpath(QStringLiteral("site/empty"));
    const QList<std::pair<const char *, const char *>> links = {
        {"site/in-file", "a.htm"},
        {"site/in-dir", "sub"},
        {"site/sub/up", ".."},
        {"site/sub/up-up", "../.."},
        {"site/out-file", "../outside/secret.htm"},
        {"site/out-dir", "../outside"},
        {"site/evil", "../site-evil"},
        {"site/evil-file", "../site-evil/x.htm"},
        {"site/loop", "loop"},
        {"site/dangling", "nowhere"},
        {"site-link", "site"},
    };
    for (const auto &[name, target] : links)
        makeLink(base, QString::fromLatin1(name), QString::fromLatin1(target));

    const QString root = base.filePath(QStringLiteral("site"));
    // canonicalFilePath resolves links, so canonicalRoot is the single spelling all three roots
    // lead to.
    return {{root, root + u'/', base.filePath(QStringLiteral("site-link"))},
            QFileInfo(root).canonicalFilePath()};
}

QByteArray describe(const QByteArray &path, const ResolvedPath &resolved) {
    return "path: " + escaped(path) + "\noutcome: " + QByteArray::number(int(resolved.outcome)) +
           "\nfile: " + resolved.filePath.toUtf8() + "\nslashed: " + escaped(slashedFolderPath(path));
}

} // namespace

const ServedTree &servedTree() {
    static const ServedTree tree = makeTree();
    return tree;
}

void checkResolved(const ServedTree &tree, const QByteArray &path, const ResolvedPath &resolved) {
    // Decoding first means "%2e%2e" is compared as "..". canonicalFilePath of `named` resolves
    // links and "..", and gives an empty string when nothing exists there.
    const QByteArray decoded = QByteArray::fromPercentEncoding(path);
    const QFileInfo named(tree.canonicalRoot + u'/' + QString::fromUtf8(decoded));
    // The trailing slash keeps ".../site-evil/x.htm" from passing as inside merely because its
    // text starts with ".../site".
    const QString inside = tree.canonicalRoot + u'/';
    switch (resolved.outcome) {
    case ResolvedPath::Outcome::File: {
        const QFileInfo file(resolved.filePath);
        FUZZ_CHECK(resolved.filePath.startsWith(inside) && file.canonicalFilePath() == resolved.filePath &&
                       file.isFile(),
                   describe(path, resolved));
        // A path ending in '/' names a folder, so the folder holding the served file is compared
        // instead. For example, "sub/" gives site/sub/index.html, whose folder is site/sub.
        const QString meant = decoded.endsWith('/') ? file.absolutePath() : resolved.filePath;
        FUZZ_CHECK(meant == named.canonicalFilePath(), describe(path, resolved));
        if (decoded.endsWith('/'))
            FUZZ_CHECK(file.fileName() == u"index.htm" || file.fileName() == u"index.html",
                       describe(path, resolved));
        return;
    }
    case ResolvedPath::Outcome::AddSlash: {
        // Adding '/' before the prefix test lets the root folder itself qualify.
        FUZZ_CHECK(!decoded.endsWith('/') && named.isDir() &&
                       (named.canonicalFilePath() + u'/').startsWith(inside),
                   describe(path, resolved));
        // The client is sent to the same folder on this server: a path with one leading slash.
        const QByteArray slashed = slashedFolderPath(path);
        const QFileInfo again(tree.canonicalRoot + u'/' +
                              QString::fromUtf8(QByteArray::fromPercentEncoding(slashed)));
        FUZZ_CHECK(slashed.startsWith('/') && !slashed.startsWith("//") && slashed.endsWith('/') &&
                       again.canonicalFilePath() == named.canonicalFilePath() && resolved.filePath.isEmpty(),
                   describe(path, resolved));
        return;
    }
    case ResolvedPath::Outcome::Forbidden:
    case ResolvedPath::Outcome::NotFound:
        FUZZ_CHECK(resolved.filePath.isEmpty(), describe(path, resolved));
        return;
    }
    // Reached only for an outcome value outside the four cases above.
    FUZZ_CHECK(false, describe(path, resolved));
}
