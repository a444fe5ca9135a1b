#pragma once
// What the fuzz targets share: a property that does not hold stops the run with a message, and
// libFuzzer keeps the input that broke it.
#include <QByteArray>

#include <cstdio>
#include <cstdlib>

// The bytes with everything but printable ASCII written as \xNN, for the message.
inline QByteArray escaped(const QByteArray &bytes) {
    QByteArray text;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f && c != '\\')
            text += c;
        else
            text += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0');
    }
    return text;
}

[[noreturn]] inline void propertyBroken(const char *property, const char *file, int line,
                                        const QByteArray &detail) {
    std::fprintf(stderr, "\n%s:%d: property broken: %s\n%s\n", file, line, property, detail.constData());
    std::abort();
}

// detail (a QByteArray) is only worked out when the property does not hold.
#define FUZZ_CHECK(property, detail)                                                                         \
    do {                                                                                                     \
        if (!(property))                                                                                     \
            propertyBroken(#property, __FILE__, __LINE__, (detail));                                         \
    } while (false)
