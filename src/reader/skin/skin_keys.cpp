#include "skin/skin_keys.h"

#include "skin/skin_file.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>

namespace {
constexpr int kMaxNameLength = 64;

bool fontInstalled(const QString &family) {
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

bool acceptColor(QColor &target, QStringView value) {
    const std::optional<QColor> color = parseSkinColor(value);
    if (!color)
        return false;
    target = *color;
    return true;
}

template <int Lowest, int Highest> bool acceptNumber(int &target, QStringView value) {
    bool ok = false;
    const int number = value.toInt(&ok, 10);
    if (!ok || number < Lowest || number > Highest)
        return false;
    target = number;
    return true;
}

bool acceptFontName(QString &target, QStringView value) {
    const QString family = value.toString();
    if (family.isEmpty() || family.size() > kMaxNameLength || !fontInstalled(family))
        return false;
    target = family;
    return true;
}

bool acceptName(QString &target, QStringView value) {
    if (value.isEmpty() || value.size() > kMaxNameLength)
        return false;
    for (const QChar c : value)
        if (!c.isPrint())
            return false;
    target = value.toString();
    return true;
}

// "Dark" or "Light", in any case.
bool acceptPageLook(bool &dark, QStringView value) {
    if (value.compare(QLatin1StringView("Dark"), Qt::CaseInsensitive) == 0)
        dark = true;
    else if (value.compare(QLatin1StringView("Light"), Qt::CaseInsensitive) == 0)
        dark = false;
    else
        return false;
    return true;
}

// A value of the style, reached as style.*Part.*Field (or style.*Field for the style's own).
template <auto Part, auto Field> auto &valueIn(SkinStyle &style) {
    return style.*Part.*Field;
}
template <auto Part, auto Field> QVariant valueOf(const SkinStyle &style) {
    return QVariant::fromValue(style.*Part.*Field);
}

template <auto Part, auto Field, auto Accept> constexpr SkinKey row(const char *section, const char *key) {
    return {QLatin1StringView(section), QLatin1StringView(key),
            [](SkinStyle &style, QStringView value) { return Accept(valueIn<Part, Field>(style), value); },
            &valueOf<Part, Field>};
}

using S = SkinStyle;
constexpr auto kBorder = acceptNumber<0, S::kMaxBorderWidth>;
constexpr auto kTitleHeight = acceptNumber<S::kMinTitleBarHeight, S::kMaxTitleBarHeight>;
constexpr auto kFontSize = acceptNumber<S::kMinFontSize, S::kMaxFontSize>;

const SkinKey kKeys[] = {
    {QLatin1StringView("Skin"), QLatin1StringView("Name"),
     [](SkinStyle &style, QStringView value) { return acceptName(style.name, value); },
     [](const SkinStyle &style) { return QVariant(style.name); }},
    {QLatin1StringView("Skin"), QLatin1StringView("Pages"),
     [](SkinStyle &style, QStringView value) { return acceptPageLook(style.darkPages, value); },
     [](const SkinStyle &style) { return QVariant(style.darkPages); }},

    row<&S::frame, &S::Frame::color, acceptColor>("Frame", "Color"),
    row<&S::frame, &S::Frame::borderWidth, kBorder>("Frame", "BorderWidth"),
    row<&S::frame, &S::Frame::borderColor, acceptColor>("Frame", "BorderColor"),

    row<&S::titleBar, &S::TitleBar::height, kTitleHeight>("TitleBar", "Height"),
    row<&S::titleBar, &S::TitleBar::gradientStart, acceptColor>("TitleBar", "GradientStart"),
    row<&S::titleBar, &S::TitleBar::gradientEnd, acceptColor>("TitleBar", "GradientEnd"),
    row<&S::titleBar, &S::TitleBar::fontName, acceptFontName>("TitleBar", "FontName"),
    row<&S::titleBar, &S::TitleBar::fontSize, kFontSize>("TitleBar", "FontSize"),
    row<&S::titleBar, &S::TitleBar::fontColor, acceptColor>("TitleBar", "FontColor"),
    row<&S::titleBar, &S::TitleBar::buttonColor, acceptColor>("TitleBar", "ButtonColor"),
    row<&S::titleBar, &S::TitleBar::buttonHoverColor, acceptColor>("TitleBar", "ButtonHoverColor"),
    row<&S::titleBar, &S::TitleBar::buttonGlyphColor, acceptColor>("TitleBar", "ButtonGlyphColor"),

    row<&S::groupBox, &S::GroupBox::borderColor, acceptColor>("GroupBox", "BorderColor"),
    row<&S::groupBox, &S::GroupBox::fontColor, acceptColor>("GroupBox", "FontColor"),
    row<&S::groupBox, &S::GroupBox::fontColor, acceptColor>("GroupBox", "CaptionColor"),

    row<&S::radioButton, &S::RadioButton::fontColor, acceptColor>("RadioButton", "FontColor"),
    row<&S::radioButton, &S::RadioButton::circleColor, acceptColor>("RadioButton", "CircleColor"),
    row<&S::radioButton, &S::RadioButton::circleFillColor, acceptColor>("RadioButton", "CircleFillColor"),
    row<&S::radioButton, &S::RadioButton::checkColor, acceptColor>("RadioButton", "CheckColor"),
    row<&S::radioButton, &S::RadioButton::focusColor, acceptColor>("RadioButton", "FocusColor"),
};
} // namespace

std::span<const SkinKey> skinKeys() {
    return kKeys;
}

const SkinKey *findSkinKey(QStringView section, QStringView key) {
    for (const SkinKey &row : kKeys)
        if (section.compare(row.section, Qt::CaseInsensitive) == 0 &&
            key.compare(row.key, Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}

const SkinKey *findSkinKey(QStringView sectionSlashKey) {
    const qsizetype slash = sectionSlashKey.indexOf(u'/');
    return slash < 0 ? nullptr : findSkinKey(sectionSlashKey.first(slash), sectionSlashKey.sliced(slash + 1));
}

bool isSkinSection(QStringView section) {
    for (const SkinKey &row : kKeys)
        if (section.compare(row.section, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
