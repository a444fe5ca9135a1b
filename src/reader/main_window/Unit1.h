#pragma once
// The reader's only window: the headline pane, the category row, the save icon and the
// article pane, all inside the skinned frame. Its look comes from Unit1.ui; its handlers keep
// the names and the steps of the design.
#include "settings/reader_settings.h"

#include <QWidget>
#include <memory>

class TWebBrowser;
class TsuiRadioButton;
namespace Ui {
class TForm1;
}

class TForm1 : public QWidget {
    Q_OBJECT

public:
    enum TPosition { poDesigned, poScreenCenter };

    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // The design's controls, by name.
    Ui::TForm1 *ui() const { return m_ui.get(); }
    // Category selector n, 1 to 12, in the order of the category table.
    TsuiRadioButton *categorySelector(int n) const;

    void FormCreate();
    void FormClose();
    void FormResize();
    void web1TitleChange(const QString &Text);
    void web1DocumentComplete(const QString &URL);
    void web1NewWindow2(TWebBrowser *&ppDisp, bool &Cancel);
    void Image1Click();
    void suiRadioButton1Click() { categoryClick(1); }
    void suiRadioButton2Click() { categoryClick(2); }
    void suiRadioButton3Click() { categoryClick(3); }
    void suiRadioButton4Click() { categoryClick(4); }
    void suiRadioButton5Click() { categoryClick(5); }
    void suiRadioButton6Click() { categoryClick(6); }
    void suiRadioButton7Click() { categoryClick(7); }
    void suiRadioButton8Click() { categoryClick(8); }
    void suiRadioButton9Click() { categoryClick(9); }
    void suiRadioButton10Click() { categoryClick(10); }
    void suiRadioButton11Click() { categoryClick(11); }
    void suiRadioButton12Click() { categoryClick(12); }

    TPosition Position = poDesigned;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void connectHandlers();
    // Runs handler when sender emits signal, under the application's guard: an error ends the
    // handler and is reported.
    template <class Sender, class Signal, class... Args>
    void bind(Sender *sender, Signal signal, void (TForm1::*handler)(Args...),
              Qt::ConnectionType type = Qt::AutoConnection);
    void categoryClick(int n);
    void nameDocumentsForScreenReaders();
    // The controls that Tab visits, in the design's order, then the title bar's buttons.
    QList<QWidget *> tabStops() const;

    std::unique_ptr<Ui::TForm1> m_ui;
    bool m_shownOnce = false;
    // As read at start-up; closing puts the position back from it where the window cannot tell.
    ReaderSettings m_settingsAtStart = ReaderSettings::defaults();
};
