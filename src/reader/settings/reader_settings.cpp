#include "settings/reader_settings.h"

#include "ini_store/ini_file.h"
#include "news_service/news_service.h"

namespace {
const QByteArray &section() {
    return ReaderSettings::kSection;
}

std::optional<QByteArray> storedText(const TIniFile &ini, const QByteArray &key) {
    if (!ini.ValueExists(section(), key))
        return std::nullopt;
    return ini.ReadString(section(), key, QByteArray());
}

int readZoom(const TIniFile &ini, const QByteArray &key) {
    const int zoom = ini.ReadInteger(ReaderSettings::kZoomSection, key, 100);
    return zoom >= ReaderSettings::kMinZoom && zoom <= ReaderSettings::kMaxZoom ? zoom : 100;
}

// A pane at 100 % adds nothing to a file that has no zoom for it.
void writeZoom(TIniFile &ini, const QByteArray &key, int zoom) {
    if (zoom != 100 || ini.ValueExists(ReaderSettings::kZoomSection, key))
        ini.WriteInteger(ReaderSettings::kZoomSection, key, zoom);
}

void putBack(TIniFile &ini, const QByteArray &key, const std::optional<QByteArray> &text) {
    if (text && storedText(ini, key) != text)
        ini.WriteString(section(), key, *text);
}
} // namespace

ReaderSettings ReaderSettings::defaults() {
    ReaderSettings settings;
    settings.newsUrl = PrimaryNewsBase;
    return settings;
}

ReaderSettings ReaderSettings::read(const TIniFile &ini) {
    const ReaderSettings fallback = defaults();
    ReaderSettings settings;
    settings.newsUrl = ini.ReadString(section(), "newsurl", fallback.newsUrl);
    settings.width = ini.ReadInteger(section(), "width", fallback.width);
    settings.height = ini.ReadInteger(section(), "height", fallback.height);
    settings.left = ini.ReadInteger(section(), "left", fallback.left);
    settings.top = ini.ReadInteger(section(), "top", fallback.top);
    settings.storedLeft = storedText(ini, "left");
    settings.storedTop = storedText(ini, "top");
    settings.web1Zoom = readZoom(ini, "web1");
    settings.web2Zoom = readZoom(ini, "web2");
    return settings;
}

void ReaderSettings::write(TIniFile &ini, Position position) const {
    ini.WriteString(section(), "newsurl", newsUrl);
    ini.WriteInteger(section(), "width", width);
    ini.WriteInteger(section(), "height", height);
    if (position == Position::Known) {
        ini.WriteInteger(section(), "left", left);
        ini.WriteInteger(section(), "top", top);
    } else {
        putBack(ini, "left", storedLeft);
        putBack(ini, "top", storedTop);
    }
    writeZoom(ini, "web1", web1Zoom);
    writeZoom(ini, "web2", web2Zoom);
}
