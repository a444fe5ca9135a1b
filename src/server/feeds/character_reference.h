#pragma once
// The news server's one reader of HTML character references ("&amp;", "&#20013;", "&#x4E2D;",
// "&nbsp;"), for the places that meet markup outside an HTML parser: text taken out of a feed's
// HTML, and a feed's XML repaired before it is parsed.
#include <QByteArrayView>
#include <QStringView>

struct CharacterReference {
    enum class Kind { None, Numeric, Named };
    Kind kind = Kind::None;
    qsizetype end = 0;      // index just past the reference, its ';' included
    char32_t code = 0;      // the code point it names; for a number, as written (may be invalid)
    bool semicolon = false; // it ended with ';'
    bool known = false;     // a named reference whose name HTML defines
};

// Reads the reference that starts at text[at] == '&'. A number is "&#" and up to 8 decimal digits,
// or "&#x" and up to 8 hexadecimal ones; a name is a letter and up to 31 letters or digits. Kind is
// None when neither follows the '&'.
CharacterReference readCharacterReference(QByteArrayView text, qsizetype at);
CharacterReference readCharacterReference(QStringView text, qsizetype at);

// A code point that a reference may stand for in text: not NUL, not a surrogate, not past Unicode.
bool isTextCodePoint(char32_t code);
