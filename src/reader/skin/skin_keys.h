#pragma once
// The keys a skin file may set, one row each: where the key sits in the file, where its value
// goes in the style, and which values are accepted. Adding a key is one row in skin_keys.cpp
// plus a line in README.md ("## Skins").
#include "skin/skin_style.h"

#include <QLatin1StringView>
#include <QStringView>
#include <QVariant>
#include <span>

struct SkinKey {
    QLatin1StringView section;
    QLatin1StringView key;
    // Stores a value from the file; false (and the style unchanged) when it cannot be used.
    bool (*set)(SkinStyle &style, QStringView value);
    // The value the style holds now.
    QVariant (*get)(const SkinStyle &style);
};

// Every row, in the order of the table.
std::span<const SkinKey> skinKeys();

// The row for "Section/Key", names compared without regard to case; nullptr when there is none.
const SkinKey *findSkinKey(QStringView section, QStringView key);
const SkinKey *findSkinKey(QStringView sectionSlashKey);

bool isSkinSection(QStringView section);
