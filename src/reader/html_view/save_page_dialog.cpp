#include "html_view/save_page_dialog.h"

#include "html_view/save_file_dialog.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <algorithm>

namespace {
struct FormatChoice {
    const char16_t *filter;
    const char *suffix;
    PageSaver::Format format;
};

constexpr FormatChoice kFormats[] = {
    {u"网页，全部 (*.htm;*.html)", "htm", PageSaver::Format::Complete},
    {u"Web 档案，单一文件 (*.mht)", "mht", PageSaver::Format::Archive},
    {u"网页，仅 HTML (*.htm;*.html)", "htm", PageSaver::Format::HtmlOnly},
    {u"文本文件 (*.txt)", "txt", PageSaver::Format::Text},
};

// The filters list their patterns the Windows way, "*.htm;*.html"; the file list wants them apart.
QStringList patternsOf(const QString &filter) {
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const QString inner = filter.mid(open + 1).chopped(1);
    return inner.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

bool nameMatches(const QString &name, const FormatChoice &choice) {
    const QStringList patterns = patternsOf(QString::fromUtf16(choice.filter));
    return std::any_of(patterns.begin(), patterns.end(), [&name](const QString &pattern) {
        return name.endsWith(pattern.mid(1), Qt::CaseInsensitive);
    });
}

// A name typed with the ending of a known format chooses that format: the selected type when its
// endings include it, else the first type that has it. Null for any other ending.
const FormatChoice *formatOfName(const QString &name, const FormatChoice &selected) {
    if (nameMatches(name, selected))
        return &selected;
    const auto typed =
        std::find_if(std::begin(kFormats), std::end(kFormats),
                     [&name](const FormatChoice &choice) { return nameMatches(name, choice); });
    return typed == std::end(kFormats) ? nullptr : &*typed;
}
} // namespace

std::optional<SavePageChoice> askWhereToSavePage(QWidget *parent, const QString &suggestedName) {
    QFileDialog dialog(parent, QStringLiteral("保存网页"));
    dialog.setObjectName(QStringLiteral("savePageDialog"));
    prepareSaveDialog(dialog);
    QStringList filters;
    for (const FormatChoice &choice : kFormats)
        filters << QString::fromUtf16(choice.filter);
    dialog.setNameFilters(filters);
    dialog.selectFile(suggestedName + QStringLiteral(".htm"));

    auto applyPatterns = [&dialog](const QString &filter) {
        if (auto *model = dialog.findChild<QFileSystemModel *>())
            model->setNameFilters(patternsOf(filter));
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, applyPatterns);
    applyPatterns(filters.first());

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;

    const qsizetype index = filters.indexOf(dialog.selectedNameFilter());
    const FormatChoice &selected = kFormats[index < 0 ? 0 : index];
    const QString path = dialog.selectedFiles().constFirst();
    if (const FormatChoice *typed = formatOfName(path, selected))
        return SavePageChoice{path, typed->format};
    return SavePageChoice{path + QLatin1Char('.') + QLatin1String(selected.suffix), selected.format};
}
