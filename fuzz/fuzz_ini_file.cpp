// The settings file: looking a value up, reading it as an integer, and rewriting one.
// Input: section NUL key NUL value NUL, then the file's bytes. With fewer than three NULs there
// is no file, and the fields that are there name what is looked up and written.
#include "fuzz_check.h"
#include "ini_store/ini_file.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace {

constexpr qsizetype ReadLimit = 2047;
const QByteArray NotThere = QByteArrayLiteral("\x01 not there");

struct Entry {
    QByteArray section;
    QByteArray key;
    QByteArray value;
};

struct Input {
    Entry entry;
    std::optional<QByteArray> file;
};

Input split(const QByteArray &bytes) {
    Input input;
    QByteArray *fields[] = {&input.entry.section, &input.entry.key, &input.entry.value};
    qsizetype at = 0;
    for (QByteArray *field : fields) {
        const qsizetype nul = bytes.indexOf('\0', at);
        if (nul < 0) {
            *field = bytes.mid(at);
            return input;
        }
        *field = bytes.mid(at, nul - at);
        at = nul + 1;
    }
    input.file = bytes.mid(at);
    return input;
}

QByteArray blanksTrimmed(const QByteArray &text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    return text.mid(begin, end - begin);
}

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

QByteArrayList linesOf(const QByteArray &file) {
    QByteArrayList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < file.size(); ++i) {
        if (!isLineEnd(file[i]))
            continue;
        lines.append(file.mid(start, i - start));
        if (file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < file.size())
        lines.append(file.mid(start));
    return lines;
}

// What reading gives back for a value written as given: blanks trimmed, one pair of outer quotes
// taken off.
QByteArray readBack(const QByteArray &written) {
    const QByteArray value = blanksTrimmed(written);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// Whether "key=value" written under "[section]" reads back as that key of that section: no line
// ends inside, no "]" to end the header early, and a key line that is neither a comment nor a header.
bool representable(const Entry &in) {
    const QByteArray all = in.section + in.key + in.value;
    if (all.contains('\r') || all.contains('\n'))
        return false;
    const QByteArray key = blanksTrimmed(in.key);
    if (blanksTrimmed(in.section).contains(']') || key.contains('=') || key.startsWith(';'))
        return false;
    return !(key.startsWith('[') && (key + in.value).contains(']'));
}

// ReadInteger's rules written out once more, with the standard library doing the digits.
std::optional<int> integerOf(QByteArray text) {
    if (text.size() > 2 && (text.startsWith("0x") || text.startsWith("0X")))
        text = '$' + text.mid(2);
    std::string_view s(text.constData(), size_t(text.size()));
    while (s.starts_with(' '))
        s.remove_prefix(1);
    const bool negative = s.starts_with('-');
    if (negative || s.starts_with('+'))
        s.remove_prefix(1);
    int base = 10;
    if (s.starts_with('$') || s.starts_with('x') || s.starts_with('X')) {
        base = 16;
        s.remove_prefix(1);
    } else if (s.starts_with("0x") || s.starts_with("0X")) {
        base = 16;
        s.remove_prefix(2);
    }
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
    if (s.empty() || error != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    if (base == 16) {
        if (magnitude > 0xFFFFFFFFu)
            return std::nullopt;
        const auto bits = std::uint32_t(magnitude);
        return int(negative ? 0u - bits : bits);
    }
    if (magnitude > (negative ? 2147483648u : 2147483647u))
        return std::nullopt;
    return int(negative ? -std::int64_t(magnitude) : std::int64_t(magnitude));
}

bool isValidUtf8(const QByteArray &bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

QByteArray contentsOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Section and key names that appear in the file, a few of each.
void namesIn(const QByteArray &file, QByteArrayList &sections, QByteArrayList &keys) {
    constexpr qsizetype Most = 3;
    for (const QByteArray &line : linesOf(file)) {
        const QByteArray text = blanksTrimmed(line);
        const qsizetype close = text.indexOf(']');
        if (text.startsWith('[') && close > 0) {
            const QByteArray name = blanksTrimmed(text.mid(1, close - 1));
            if (sections.size() < Most && !sections.contains(name))
                sections.append(name);
        } else if (const qsizetype equals = text.indexOf('='); equals >= 0) {
            const QByteArray name = blanksTrimmed(text.left(equals));
            if (keys.size() < Most && !keys.contains(name))
                keys.append(name);
        }
    }
}

QByteArray describe(const Entry &entry, const QByteArray &before, const QByteArray &after) {
    return "section: " + escaped(entry.section) + "\nkey: " + escaped(entry.key) +
           "\nvalue: " + escaped(entry.value) + "\nbefore: " + escaped(before) + "\nafter: " + escaped(after);
}

// Looks the entry's key up as the reader does: at most 2047 bytes, no UTF-8 character cut, and
// ReadInteger follows the integer rules for whatever text is stored. Gives what ReadString gave.
QByteArray checkedLookup(const TIniFile &ini, const Entry &entry, const QByteArray &file) {
    const QByteArray value = ini.ReadString(entry.section, entry.key, NotThere);
    FUZZ_CHECK(value.size() <= ReadLimit, describe(entry, file, value));
    FUZZ_CHECK(value == NotThere || !isValidUtf8(file) || isValidUtf8(value), describe(entry, file, value));
    const int number = ini.ReadInteger(entry.section, entry.key, -77);
    FUZZ_CHECK(number == integerOf(value).value_or(-77),
               describe(entry, file, value + " read as " + QByteArray::number(number)));
    return value;
}

// The file cut after each line end (CR, LF or CRLF), the ends kept.
QByteArrayList piecesOf(const QByteArray &file) {
    QByteArrayList pieces;
    qsizetype start = 0;
    for (const QByteArray &line : linesOf(file)) {
        qsizetype end = start + line.size();
        if (end < file.size())
            end += file[end] == '\r' && end + 1 < file.size() && file[end + 1] == '\n' ? 2 : 1;
        pieces.append(file.mid(start, end - start));
        start = end;
    }
    return pieces;
}

QByteArray lineEndOf(const QByteArray &piece) {
    if (piece.endsWith("\r\n"))
        return "\r\n";
    return piece.endsWith('\r') || piece.endsWith('\n') ? piece.right(1) : QByteArray();
}

// The rewritten file keeps every line of the old one (whose last line gets an end) with its line
// end, whatever kind: no bytes with a line end in them are gone. A value that reads back is
// written as one line's text replaced, one new line inserted or a new section at the end.
void checkOtherLinesKept(const Entry &entry, const QByteArray &file, const QByteArray &after) {
    QByteArray old = file;
    if (!old.isEmpty() && !isLineEnd(old.back()))
        old += "\r\n";
    const qsizetype shorter = std::min(old.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && old[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && old[old.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const QByteArray removed = old.mid(prefix, old.size() - prefix - suffix);
    FUZZ_CHECK(!removed.contains('\r') && !removed.contains('\n'), describe(entry, file, after));
    if (!representable(entry))
        return;

    const QByteArrayList before = piecesOf(old);
    const QByteArrayList now = piecesOf(after);
    qsizetype same = 0;
    while (same < before.size() && same < now.size() && before[same] == now[same])
        ++same;
    bool kept = false;
    switch (now.size() - before.size()) {
    case 0:
        kept = same == before.size() ||
               (lineEndOf(before[same]) == lineEndOf(now[same]) && before.mid(same + 1) == now.mid(same + 1));
        break;
    case 1:
        kept = now[same].endsWith("\r\n") && before.mid(same) == now.mid(same + 1);
        break;
    case 2:
        kept = same == before.size();
        break;
    }
    FUZZ_CHECK(kept, describe(entry, file, after));
}

// Writes the entry into the file that holds `file` and checks the result; gives the new bytes.
QByteArray checkedWrite(TIniFile &ini, const Entry &entry, const QByteArray &file) {
    try {
        ini.WriteString(entry.section, entry.key, entry.value);
    } catch (...) {
        FUZZ_CHECK(false, describe(entry, file, "the write threw"));
    }
    const QByteArray after = contentsOf(ini.fileName());
    checkOtherLinesKept(entry, file, after);
    if (representable(entry)) {
        const QByteArray expected = readBack(entry.value);
        const QByteArray got = ini.ReadString(entry.section, entry.key, NotThere);
        const bool cut =
            expected.size() > ReadLimit && got.size() >= ReadLimit - 3 && expected.startsWith(got);
        FUZZ_CHECK(got == expected || cut, describe(entry, file, after) + "\nread back: " + escaped(got));
    }
    return after;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("config.ini"));
    const Input in = split(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const Entry &entry = in.entry;

    QFile::remove(path);
    if (in.file) {
        QFile out(path);
        FUZZ_CHECK(out.open(QIODevice::WriteOnly) && out.write(*in.file) == in.file->size(), path.toUtf8());
    }
    const QByteArray file = in.file.value_or(QByteArray());
    TIniFile ini(path);
    checkedLookup(ini, entry, file);

    QByteArrayList sections;
    QByteArrayList keys;
    namesIn(file, sections, keys);
    QList<QByteArray> othersBefore;
    for (const QByteArray &section : sections)
        for (const QByteArray &key : keys)
            othersBefore.append(checkedLookup(ini, {section, key, {}}, file));

    const QByteArray after = checkedWrite(ini, entry, file);
    if (!in.file) {
        const QByteArray created = '[' + blanksTrimmed(entry.section) + "]\r\n" + blanksTrimmed(entry.key) +
                                   '=' + entry.value + "\r\n";
        FUZZ_CHECK(after == created, describe(entry, file, after));
    }
    if (representable(entry)) {
        // Every other value reads as before; a name that reads the written value may be that entry.
        const QByteArray written = ini.ReadString(entry.section, entry.key, NotThere);
        qsizetype i = 0;
        for (const QByteArray &section : sections) {
            for (const QByteArray &key : keys) {
                const QByteArray now = ini.ReadString(section, key, NotThere);
                FUZZ_CHECK(now == othersBefore[i] || now == written, describe(entry, file, after) +
                                                                         "\nother: [" + escaped(section) +
                                                                         "] " + escaped(key));
                ++i;
            }
        }
    }

    // The other two ways a write takes: a key the section does not have yet, then a new section.
    const QByteArray newKey = blanksTrimmed(entry.key) + "+new";
    const QByteArray withKey = checkedWrite(ini, {entry.section, newKey, entry.value}, after);
    checkedWrite(ini, {blanksTrimmed(entry.section) + "+new", entry.key, entry.value}, withKey);
    return 0;
}
