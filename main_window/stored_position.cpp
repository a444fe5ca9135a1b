#include "main_window/stored_position.h"

#include "ini_store/ini_file.h"

#include <utility>

namespace {
std::optional<QByteArray> readKey(const TIniFile &ini, const QByteArray &section, const QByteArray &key) {
    if (!ini.ValueExists(section, key))
        return std::nullopt;
    return ini.ReadString(section, key, QByteArray());
}

void writeBackKey(TIniFile &ini, const QByteArray &section, const QByteArray &key,
                  const std::optional<QByteArray> &value) {
    if (!value || readKey(ini, section, key) == value)
        return;
    ini.WriteString(section, key, *value);
}
} // namespace

StoredPosition StoredPosition::read(const TIniFile &ini, const QByteArray &section) {
    StoredPosition position;
    position.m_left = readKey(ini, section, "left");
    position.m_top = readKey(ini, section, "top");
    return position;
}

void StoredPosition::writeBack(TIniFile &ini, const QByteArray &section) const {
    writeBackKey(ini, section, "left", m_left);
    writeBackKey(ini, section, "top", m_top);
}
