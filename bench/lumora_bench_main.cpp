// The reader as its own main() starts it, in a program folder of its own, driven by the scenario.
// With "--selection unpainted" the selectors are never repainted: a click then costs no repaint of
// the window, which shows what drawing the selection costs a category click.
#include "bench/bench_subject.h"
#include "bench/scenario.h"

#include "application/application.h"
#include "html_view/web_browser.h"
#include "main_window/Unit1.h"
#include "news_service/category_table.h"
#include "ui_Unit1.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWebEngineView>

namespace {
class ReaderSubject : public BenchSubject {
public:
    ReaderSubject(TForm1 *form, bool selectionPainted) : m_form(form) {
        for (int n = 1; !selectionPainted && n <= int(CategoryTable.size()); ++n)
            form->categorySelector(n)->setUpdatesEnabled(false);
        connect(form->ui()->web1, &TWebBrowser::OnDocumentComplete, this,
                [this](const QString &url) { emit headlineCompleted(url); });
        connect(form->ui()->web2, &TWebBrowser::OnDocumentComplete, this,
                [this](const QString &url) { emit articleCompleted(url); });
    }

    QWidget *window() const override { return m_form; }
    QWebEngineView *headlineView() const override {
        return m_form->ui()->web1->findChild<QWebEngineView *>();
    }
    QWidget *articlePane() const override { return m_form->ui()->web2; }
    void showCategory(int n) override { m_form->categorySelector(n)->setChecked(true); }

private:
    TForm1 *m_form = nullptr;
};
} // namespace

int main(int argc, char *argv[]) {
    TApplication application(argc, argv);
    Application->SetTitle(QStringLiteral("Lumora"));
    const Scenario::Options options = Scenario::parse(QCoreApplication::arguments());

    QTemporaryDir programDir;
    QFile config(programDir.filePath(QStringLiteral("config.ini")));
    if (!programDir.isValid() || !config.open(QIODevice::WriteOnly) ||
        config.write("[option]\r\nnewsurl=" + options.base.toUtf8() + "\r\n") < 0)
        qFatal("cannot prepare the program folder");
    config.close();
    Application->setExeNameForTesting(programDir.filePath(QStringLiteral("lumora")));

    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype selection = arguments.indexOf(QStringLiteral("--selection"));
    const bool selectionPainted =
        selection < 0 || arguments.value(selection + 1) != QLatin1String("unpainted");
    ReaderSubject subject(Application->CreateForm<TForm1>(), selectionPainted);
    Scenario scenario(subject, options);
    return Application->Run();
}
