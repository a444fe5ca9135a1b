// The request-path resolver: whatever the path, a file it resolves lies inside the served folder
// and is the one the path names, links and encoded dots included; how the folder is spelt makes
// no difference. Input: the raw path of a request target.
#include "fuzz_check.h"
#include "served_tree.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const ServedTree &tree = servedTree();
    const QByteArray path(reinterpret_cast<const char *>(data), qsizetype(size));
    const ResolvedPath first = resolveRequestPath(tree.roots.first(), path);
    checkResolved(tree, path, first);
    for (const QString &root : tree.roots) {
        const ResolvedPath resolved = resolveRequestPath(root, path);
        FUZZ_CHECK(resolved.outcome == first.outcome && resolved.filePath == first.filePath,
                   "path: " + escaped(path) + "\nroot: " + root.toUtf8());
    }
    return 0;
}
