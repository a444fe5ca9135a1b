// The head of an HTTP request, as the server reads it off a connection: where the head ends, what
// it says, and where its target leads. A head that parses yields a target that maps to a file
// inside the served folder, to a redirect to a folder on this host, or to a refusal.
// Input: the bytes a client sent.
#include "fuzz_check.h"
#include "newsd/request_head.h"
#include "served_tree.h"

#include <cstdint>

namespace {

// An HTTP token: ASCII letters, digits and a few marks.
bool isTokenText(const QByteArray &text) {
    static const QByteArray marks = "!#$%&'*+-.^_`|~";
    for (const char c : text) {
        const bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
        if (!letter && !(c >= '0' && c <= '9') && !marks.contains(c))
            return false;
    }
    return !text.isEmpty();
}

bool hasByte(const QByteArray &text, bool (*bad)(uchar)) {
    for (const char c : text)
        if (bad(uchar(c)))
            return true;
    return false;
}

// Where the head ends when its lines are read as the parser reads them (split at LF, one CR before
// it dropped): after the first blank line that follows a line with text; blank lines before that
// are skipped.
qsizetype headEndByLines(const QByteArray &buffer) {
    const QByteArrayList lines = buffer.split('\n'); // the last piece has no LF: not a whole line
    bool textSeen = false;
    qsizetype end = 0;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        end += lines[i].size() + 1;
        const bool blank = lines[i].isEmpty() || lines[i] == "\r";
        if (blank && textSeen)
            return end;
        textSeen = textSeen || !blank;
    }
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray buffer(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype end = requestHeadEnd(buffer);
    FUZZ_CHECK(end == headEndByLines(buffer),
               "input: " + escaped(buffer) + "\nend: " + QByteArray::number(end));

    const QByteArray head = end < 0 ? buffer : buffer.left(end);
    const std::optional<RequestHead> parsed = parseRequestHead(head);
    if (!parsed)
        return 0;
    const QByteArray shown = "head: " + escaped(head) + "\ntarget: " + escaped(parsed->target);
    FUZZ_CHECK(isTokenText(parsed->method), shown);
    FUZZ_CHECK(parsed->version == "HTTP/1.1" || parsed->version == "HTTP/1.0", shown);
    FUZZ_CHECK(parsed->target.startsWith('/') &&
                   !hasByte(parsed->target, [](uchar c) { return c <= 0x20 || c == 0x7f; }),
               shown);
    FUZZ_CHECK(head.contains(parsed->method + ' ' + parsed->target + ' ' + parsed->version), shown);
    for (const auto &[name, value] : parsed->headers) {
        FUZZ_CHECK(isTokenText(name), shown + "\nfield: " + escaped(name));
        FUZZ_CHECK(value == value.trimmed() &&
                       !hasByte(value, [](uchar c) { return (c < 0x20 && c != '\t') || c == 0x7f; }),
                   shown + "\nvalue: " + escaped(value));
    }

    const QByteArray path = targetPath(parsed->target);
    FUZZ_CHECK(parsed->target.startsWith(path) && !path.contains('?') && !path.contains('#'), shown);
    FUZZ_CHECK(path.size() == parsed->target.size() || parsed->target[path.size()] == '?' ||
                   parsed->target[path.size()] == '#',
               shown);
    const ServedTree &tree = servedTree();
    checkResolved(tree, path, resolveRequestPath(tree.roots.first(), path));
    return 0;
}
