#include "main_window/Unit1.h"
#include "ui_Unit1.h"

#include "application/application.h"
#include "application/window_system.h"
#include "code_page/code_page.h"
#include "controls/design_font.h"
#include "controls/icon_sizes.h"
#include "errors/errors.h"
#include "files_folder/files_folder.h"
#include "ini_store/ini_file.h"
#include "main_window/local_page.h"
#include "main_window/run_state.h"
#include "main_window/window_accessibility.h"
#include "news_service/category_table.h"
#include "skin/title_bar_button.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QScreen>
#include <QShortcut>

namespace {
const QByteArray kSection = QByteArrayLiteral("option");
// The window icon's images offered to the window system, from the taskbar's to the switcher's.
const QList<int> kWindowIconSides = {16, 22, 24, 32, 48, 64, 128, 256};

// Runs a handler under the application's guard: an error ends it and is reported.
template <class Handler> void guarded(Handler &&handler) {
    Application->Guard(std::forward<Handler>(handler));
}
} // namespace

TForm1::TForm1(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui::TForm1>()) {
    installWindowAccessibility();
    m_ui->setupUi(this);
    setWindowIcon(iconWithSizes(windowIcon(), kWindowIconSides));
    move(property("left").toInt(), property("top").toInt());
    applyDesignFontHeights(this);
    // From here the theme manager styles the controls of its list (the frame, both group boxes,
    // the selectors) from the skin: the design's border widths, colours and title font of those
    // controls are replaced by the style's. Their look is edited in resources/skins/DeepBlue.sui.
    m_ui->suim->setFileTheme(m_ui->suif);
    connectHandlers();
    guarded([this] { FormCreate(); });
}

TForm1::~TForm1() = default;

void TForm1::connectHandlers() {
    TWebBrowser *web1 = m_ui->web1;
    connect(web1, &TWebBrowser::OnTitleChange, this,
            [this](const QString &text) { guarded([&] { web1TitleChange(text); }); });
    connect(web1, &TWebBrowser::OnDocumentComplete, this,
            [this](const OleVariant &pDisp, const QString &url) {
                guarded([&] { web1DocumentComplete(pDisp, url); });
            });
    connect(
        web1, &TWebBrowser::OnNewWindow2, this,
        [this](OleVariant &ppDisp, bool &cancel) { guarded([&] { web1NewWindow2(ppDisp, cancel); }); },
        Qt::DirectConnection);
    connect(m_ui->Image1, &TImage::clicked, this, [this] { guarded([this] { Image1Click(); }); });
    // Ctrl+S is the save icon's click, wherever the focus is in the window.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this), &QShortcut::activated, m_ui->Image1,
            &TImage::click);
    // Saves and prints that fail after their dialog has closed reach the standard error report.
    for (TWebBrowser *pane : {m_ui->web1, m_ui->web2}) {
        auto report = [](const QString &message) { guarded([&] { throw EOleError(message); }); };
        connect(pane, &TWebBrowser::SaveFailed, this, report);
        connect(pane, &TWebBrowser::PrintFailed, this, report);
    }

    using Handler = void (TForm1::*)();
    static constexpr Handler selectorHandlers[] = {
        &TForm1::suiRadioButton1Click,  &TForm1::suiRadioButton2Click,  &TForm1::suiRadioButton3Click,
        &TForm1::suiRadioButton4Click,  &TForm1::suiRadioButton5Click,  &TForm1::suiRadioButton6Click,
        &TForm1::suiRadioButton7Click,  &TForm1::suiRadioButton8Click,  &TForm1::suiRadioButton9Click,
        &TForm1::suiRadioButton10Click, &TForm1::suiRadioButton11Click, &TForm1::suiRadioButton12Click,
    };
    for (int n = 1; n <= int(CategoryTable.size()); ++n) {
        const Handler handler = selectorHandlers[n - 1];
        connect(categorySelector(n), &TsuiRadioButton::clicked, this,
                [this, handler] { guarded([&] { (this->*handler)(); }); });
    }
}

TsuiRadioButton *TForm1::categorySelector(int n) const {
    return findChild<TsuiRadioButton *>(QStringLiteral("suiRadioButton%1").arg(n));
}

void TForm1::FormCreate() {
    RunState &state = runState();
    state.ProgramDir = narrowToCodePage(QFileInfo(Application->ExeName()).absolutePath() + QLatin1Char('/'));
    const FilesFolder files = chooseFilesFolder(widenFromCodePage(state.ProgramDir));
    state.FilesDir = narrowToCodePage(files.dir);
    writeLocalPage(PlaceholderPage);
    m_ui->web1->Navigate(localPagePath());
    m_ui->web2->Navigate(localPagePath());

    const QString configPath = widenFromCodePage(state.FilesDir + "config.ini");
    if (QFileInfo(configPath).isFile()) {
        const TIniFile ini(configPath);
        state.NewsBase = ini.ReadString(kSection, "newsurl", PrimaryNewsBase);
        m_ui->suiForm1->setFrameWidth(ini.ReadInteger(kSection, "width", 775));
        m_ui->suiForm1->setFrameHeight(ini.ReadInteger(kSection, "height", 507));
        move(x(), ini.ReadInteger(kSection, "top", 33));
        move(ini.ReadInteger(kSection, "left", 15), y());
        m_storedPosition = StoredPosition::read(ini, kSection);
    } else {
        Position = poScreenCenter;
        state.NewsBase = PrimaryNewsBase;
    }

    const QString skinPath = findSkinFile(files);
    if (!skinPath.isEmpty())
        m_ui->suif->setThemeFile(skinPath);
    state.FailoverCount = 0;
}

void TForm1::FormClose() {
    const RunState &state = runState();
    TIniFile ini(widenFromCodePage(state.FilesDir + "config.ini"));
    ini.WriteString(kSection, "newsurl", state.NewsBase);
    ini.WriteInteger(kSection, "width", m_ui->suiForm1->frameWidth());
    ini.WriteInteger(kSection, "height", m_ui->suiForm1->frameHeight());
    if (windowSystemKeepsPositions()) {
        ini.WriteInteger(kSection, "left", x());
        ini.WriteInteger(kSection, "top", y());
    } else {
        // The compositor placed the window and keeps its place to itself: x() and y() say
        // nothing, and writing them would destroy the position stored for the next start.
        m_storedPosition.writeBack(ini, kSection);
    }
}

void TForm1::FormResize() {
    Ui::TForm1 &ui = *m_ui;
    const int W = ui.suiForm1->frameWidth();
    const int H = ui.suiForm1->frameHeight();
    // Heights below zero (a very low window) are shown as nothing at all.
    ui.gb1->resize(qMax(0, W - 2 * ui.gb1->x()), ui.gb1->height());
    ui.web1->resize(qMax(0, ui.gb1->width() - 2 * ui.web1->x()), ui.web1->height());
    ui.gb2->resize(qMax(0, W - 2 * ui.gb2->x()), ui.gb2->height());
    ui.web2->resize(qMax(0, ui.gb2->width() - 2 * ui.web2->x()), ui.web2->height());
    ui.gb2->resize(ui.gb2->width(), qMax(0, H - ui.gb2->y() - 10));
    ui.web2->resize(ui.web2->width(), qMax(0, ui.gb2->height() - ui.web2->y() - 6));
}

void TForm1::categoryClick(int n) {
    const Category &category = CategoryTable[n - 1];
    if (!category.pageName) {
        writeLocalPage(AboutPage());
        m_ui->web1->Navigate(localPagePath());
        return;
    }
    m_ui->web1->Navigate(widenFromCodePage(runState().NewsBase + category.pageName));
}

void TForm1::web1TitleChange(const QString &Text) {
    runState().LastTitle = narrowToCodePage(Text);
}

void TForm1::web1DocumentComplete(const OleVariant &, const QString &) {
    RunState &state = runState();
    try {
        m_ui->web1->Application().get("Document").get("body").set("Scroll", "no");
    } catch (const EOleError &) {
        // A completed document without a body (an image, an XML file) is not judged; nothing to tell.
        return;
    }
    if (state.LastTitle == SentinelTitle)
        return;
    if (state.FailoverCount >= 1)
        return;
    state.FailoverCount += 1;
    state.NewsBase = state.NewsBase == PrimaryNewsBase ? MirrorNewsBase : PrimaryNewsBase;
    // The first category is the front page ("news.htm").
    m_ui->web1->Navigate(widenFromCodePage(state.NewsBase + CategoryTable.front().pageName));
    m_ui->suiRadioButton1->setChecked(true);
}

void TForm1::web1NewWindow2(OleVariant &ppDisp, bool &) {
    ppDisp = m_ui->web2->Application();
}

void TForm1::Image1Click() {
    m_ui->web2->ExecWB(OLECMDID_SAVEAS, OLECMDEXECOPT_DODEFAULT);
}

void TForm1::showEvent(QShowEvent *event) {
    if (!m_shownOnce && Position == poScreenCenter) {
        if (const QScreen *screen = this->screen()) {
            const QRect area = screen->geometry();
            move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
        }
    }
    m_shownOnce = true;
    // The panes' engine starts after this first show; until their pages paint, they show the
    // frame's colour (the skin's) around them.
    m_ui->web1->setBackdropColor(m_ui->suiForm1->color());
    m_ui->web2->setBackdropColor(m_ui->suiForm1->color());
    QWidget::showEvent(event);
}

void TForm1::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    guarded([this] { FormResize(); });
}

QList<QWidget *> TForm1::tabStops() const {
    QList<QWidget *> stops{m_ui->web1};
    for (int n = 1; n <= int(CategoryTable.size()); ++n)
        stops << categorySelector(n);
    stops << m_ui->Image1 << m_ui->web2;
    for (TitleButton kind :
         {TitleButton::Minimize, TitleButton::Maximize, TitleButton::Close, TitleButton::ControlBox})
        stops << m_ui->suiForm1->titleButton(kind);
    return stops;
}

// Tab follows the design's order. Qt's own order would put the panes' views, which are made once
// the window is up, after everything else.
bool TForm1::focusNextPrevChild(bool next) {
    const QList<QWidget *> stops = tabStops();
    const QWidget *current = QApplication::focusWidget();
    qsizetype at = -1;
    for (qsizetype i = 0; i < stops.size() && at < 0; ++i)
        if (current && (stops[i] == current || stops[i]->isAncestorOf(current)))
            at = i;
    const qsizetype count = stops.size();
    for (qsizetype step = 1; step <= count; ++step) {
        const qsizetype i = at < 0 ? (next ? step - 1 : count - step) : at + (next ? step : -step);
        QWidget *stop = stops[(i % count + count) % count];
        const QWidget *taker = stop;
        while (taker->focusProxy())
            taker = taker->focusProxy();
        if ((taker->focusPolicy() & Qt::TabFocus) && stop->isVisible() && stop->isEnabled()) {
            stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void TForm1::closeEvent(QCloseEvent *event) {
    // Settings that cannot be written are reported, but never keep the reader from closing.
    guarded([this] { FormClose(); });
    event->accept();
}
