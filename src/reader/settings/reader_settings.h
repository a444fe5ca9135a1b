#pragma once
// The reader's record in "config.ini": the [option] section with the news server's base address,
// the skinned frame's size and the window's position.
//
//   key      read into          when missing or not a number
//   newsurl  NewsBase           the primary server (an empty value is an empty base)
//   width    frame width        775
//   height   frame height       507
//   left     window left        15
//   top      window top         33
//
// Integers follow the settings file's rules (decimal, "0x" or "$" hexadecimal, a sign and leading
// blanks). Closing writes the keys in the order above; other sections and keys are left alone.
//
// The panes' zoom has a section of its own, [zoom], so that [option] keeps exactly its keys:
//
//   web1     headline pane's zoom, per cent   100 when missing, not a number or outside 25 to 500
//   web2     article pane's zoom, per cent    likewise
//
// A pane at 100 % is written only where the file has a zoom for it already.
#include <QByteArray>
#include <optional>

class TIniFile;

struct ReaderSettings {
    static inline const QByteArray kSection = QByteArrayLiteral("option");
    static inline const QByteArray kZoomSection = QByteArrayLiteral("zoom");
    static constexpr int kMinZoom = 25;
    static constexpr int kMaxZoom = 500;

    QByteArray newsUrl;
    int width = 775;
    int height = 507;
    int left = 15;
    int top = 33;
    int web1Zoom = 100;
    int web2Zoom = 100;

    // "left" and "top" as the file held them, byte for byte; none for a key the file lacked.
    std::optional<QByteArray> storedLeft;
    std::optional<QByteArray> storedTop;

    // The values a file without the section gives.
    static ReaderSettings defaults();
    static ReaderSettings read(const TIniFile &ini);

    // Where the window system keeps a window's place to itself (Wayland), the window cannot tell
    // where it is: left and top are then put back as they were read, each only where the file no
    // longer holds that text, so that a line still as it was stays so to the byte.
    enum class Position { Known, KeptByWindowSystem };

    // Writes newsurl, width, height, left, top, in that order, then the zoom; throws
    // EIniFileException at the first key that cannot be written, and the keys after it are not
    // written.
    void write(TIniFile &ini, Position position) const;
};
