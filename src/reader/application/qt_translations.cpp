#include "application/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {
// Qt's catalogues: its widgets, dialogs and messages; the HTML engine's.
constexpr const char *kCatalogues[] = {"qtbase_zh_CN", "qtwebengine_zh_CN"};
} // namespace

void useChineseForQtTexts() {
    // Dates, sizes and paper names in Qt's dialogs, and the engine's own texts, follow the default
    // locale.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China));
    const QString systemFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *catalogue : kCatalogues) {
        auto *translator = new QTranslator(QCoreApplication::instance());
        const QString name = QString::fromLatin1(catalogue);
        if (translator->load(name, QStringLiteral(":/qt_translations")) ||
            translator->load(name, systemFolder))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}
