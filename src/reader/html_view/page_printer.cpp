#include "html_view/page_printer.h"

#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QWebEngineView>

PagePrinter::PagePrinter(QObject *parent) : QObject(parent) {}

PagePrinter::~PagePrinter() = default;

void PagePrinter::attach(QWebEngineView *view) {
    m_view = view;
    connect(view, &QWebEngineView::printFinished, this, [this](bool success) {
        if (m_printer)
            finish(success, m_printer->printerName());
    });
    connect(view, &QWebEngineView::pdfPrintingFinished, this, [this](const QString &path, bool success) {
        if (m_printer)
            finish(success, path);
    });
}

void PagePrinter::printWithDialog(QWidget *dialogParent) {
    if (!m_view) {
        emit printFailed(QStringLiteral("没有可打印的网页。"));
        return;
    }
    if (m_printer) {
        emit printFailed(QStringLiteral("上一次打印尚未完成。"));
        return;
    }
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), dialogParent);
    dialog.setObjectName(QStringLiteral("printDialog"));
    dialog.setWindowTitle(QStringLiteral("打印"));
    // The engine prints the whole document or pages of it; a selection or the current page it cannot.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (dialog.exec() != QDialog::Accepted || !m_view)
        return;
    m_printer = std::move(printer);
    if (m_printer->outputFormat() == QPrinter::PdfFormat && !m_printer->outputFileName().isEmpty()) {
        // To a file, the engine writes the PDF itself: its text stays text. On a printer it
        // paints page images.
        m_view->printToPdf(m_printer->outputFileName(), m_printer->pageLayout(), m_printer->pageRanges());
        return;
    }
    m_view->print(m_printer.get());
}

void PagePrinter::finish(bool success, const QString &destination) {
    m_printer.reset();
    if (success)
        emit printed(destination);
    else
        emit printFailed(QStringLiteral("无法打印到 %1。").arg(QDir::toNativeSeparators(destination)));
}
