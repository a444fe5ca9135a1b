#pragma once
// How much text a piece of text is, fair to Chinese: a CJK character is a word of its own, and
// Chinese punctuation counts as punctuation.
#include <QChar>
#include <QStringView>

struct TextAmount {
    int chars = 0;  // characters other than white space
    int cjk = 0;    // of them, CJK ideographs, kana and hangul
    int commas = 0; // commas and other clause marks: , ， 、 ； ;
    int stops = 0;  // sentence ends: . 。 ！ ？ ! ?

    // Length in Latin-character terms: a CJK character carries about as much as two Latin ones.
    int weighted() const { return chars + cjk; }
    TextAmount &operator+=(const TextAmount &o) {
        chars += o.chars;
        cjk += o.cjk;
        commas += o.commas;
        stops += o.stops;
        return *this;
    }
};

bool isCjk(char32_t c);
// Wide characters of Chinese and Japanese text: ideographs, kana, and their full-width
// punctuation (a surrogate half stands for the supplementary ideographs). Not Hangul: Korean
// parts its words with spaces. A wide character takes two columns of a fixed-width line.
bool isWide(QChar c);
// A site's private characters: drawn only by its own font, a box anywhere else.
inline bool isPrivateUse(char16_t c) {
    return c >= 0xE000 && c <= 0xF8FF;
}
TextAmount measureText(QStringView text);
// The number of CJK characters in text.
int countCjk(QStringView text);
// The number of digits in text, of any script.
int countDigits(QStringView text);
