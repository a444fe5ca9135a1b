#pragma once
// The window's position as the settings file held it at start-up. Where the window system keeps
// a window's place to itself (Wayland), the window cannot tell where it is, and closing puts
// these texts back instead of a position that would be wrong.
#include <QByteArray>
#include <optional>

class TIniFile;

class StoredPosition {
public:
    // The "left" and "top" texts of the section as stored; none for a key the section lacks.
    static StoredPosition read(const TIniFile &ini, const QByteArray &section);

    // Writes back, left first, each text that was read and that the file no longer holds. A key
    // still holding the same value is not rewritten, so its line stays as it was to the byte.
    void writeBack(TIniFile &ini, const QByteArray &section) const;

    const std::optional<QByteArray> &left() const { return m_left; }
    const std::optional<QByteArray> &top() const { return m_top; }

private:
    std::optional<QByteArray> m_left;
    std::optional<QByteArray> m_top;
};
