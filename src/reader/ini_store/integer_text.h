#pragma once
#include <QByteArray>

// An integer as the settings file holds it: leading spaces, an optional sign, then decimal
// digits, or up to eight hexadecimal digits after "$", "x" or "0x" taken as a 32-bit pattern.
// Anything else, and anything beyond 32 bits, gives defaultValue.
int integerOrDefault(const QByteArray &text, int defaultValue);
