#pragma once
// Prints what a pane shows through Qt's print dialog.
#include <QObject>
#include <QPointer>
#include <memory>

class QPrinter;
class QWebEngineView;
class QWidget;

class PagePrinter : public QObject {
    Q_OBJECT

public:
    explicit PagePrinter(QObject *parent);
    ~PagePrinter() override;
    void attach(QWebEngineView *view);

    // Shows the print dialog over dialogParent and prints once it is accepted; a cancelled
    // dialog prints nothing. The printing itself finishes later.
    void printWithDialog(QWidget *dialogParent);

signals:
    // Where it went: the PDF file, or the printer's name.
    void printed(const QString &destination);
    void printFailed(const QString &message);

private:
    void finish(bool success, const QString &destination);

    QPointer<QWebEngineView> m_view;
    // The printer of the print under way; the engine paints on it until it reports the end.
    std::unique_ptr<QPrinter> m_printer;
};
