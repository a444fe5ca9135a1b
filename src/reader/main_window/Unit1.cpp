#include "main_window/Unit1.h"
#include "ui_Unit1.h"

#include "application/application.h"
#include "application/window_system.h"
#include "code_page/code_page.h"
#include "controls/design_font.h"
#include "controls/icon_sizes.h"
#include "controls/tab_order.h"
#include "errors/errors.h"
#include "failover/failover_rule.h"
#include "files_folder/files_folder.h"
#include "ini_store/ini_file.h"
#include "main_window/local_page.h"
#include "main_window/run_state.h"
#include "main_window/window_accessibility.h"
#include "main_window/window_placement.h"
#include "news_service/category_table.h"
#include "skin/title_bar_button.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QShortcut>

namespace {
// The window icon's images offered to the window system, from the taskbar's to the switcher's.
const QList<int> kWindowIconSides = {16, 22, 24, 32, 48, 64, 128, 256};

QString configPath() {
    return widenFromCodePage(runState().FilesDir + "config.ini");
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
    followShownPosition(this);
    connectHandlers();
    Application->guard([this] { FormCreate(); });
}

TForm1::~TForm1() = default;

template <class Sender, class Signal, class... Args>
void TForm1::bind(Sender *sender, Signal signal, void (TForm1::*handler)(Args...), Qt::ConnectionType type) {
    connect(
        sender, signal, this,
        [this, handler](Args... args) { Application->guard([&] { (this->*handler)(args...); }); }, type);
}

void TForm1::connectHandlers() {
    Ui::TForm1 &ui = *m_ui;
    bind(ui.web1, &TWebBrowser::OnTitleChange, &TForm1::web1TitleChange);
    bind(ui.web1, &TWebBrowser::OnDocumentComplete, &TForm1::web1DocumentComplete);
    // The handler fills in its arguments before the pane goes on.
    bind(ui.web1, &TWebBrowser::OnNewWindow2, &TForm1::web1NewWindow2, Qt::DirectConnection);
    bind(ui.Image1, &TImage::clicked, &TForm1::Image1Click);
    bind(ui.suiRadioButton1, &TsuiRadioButton::clicked, &TForm1::suiRadioButton1Click);
    bind(ui.suiRadioButton2, &TsuiRadioButton::clicked, &TForm1::suiRadioButton2Click);
    bind(ui.suiRadioButton3, &TsuiRadioButton::clicked, &TForm1::suiRadioButton3Click);
    bind(ui.suiRadioButton4, &TsuiRadioButton::clicked, &TForm1::suiRadioButton4Click);
    bind(ui.suiRadioButton5, &TsuiRadioButton::clicked, &TForm1::suiRadioButton5Click);
    bind(ui.suiRadioButton6, &TsuiRadioButton::clicked, &TForm1::suiRadioButton6Click);
    bind(ui.suiRadioButton7, &TsuiRadioButton::clicked, &TForm1::suiRadioButton7Click);
    bind(ui.suiRadioButton8, &TsuiRadioButton::clicked, &TForm1::suiRadioButton8Click);
    bind(ui.suiRadioButton9, &TsuiRadioButton::clicked, &TForm1::suiRadioButton9Click);
    bind(ui.suiRadioButton10, &TsuiRadioButton::clicked, &TForm1::suiRadioButton10Click);
    bind(ui.suiRadioButton11, &TsuiRadioButton::clicked, &TForm1::suiRadioButton11Click);
    bind(ui.suiRadioButton12, &TsuiRadioButton::clicked, &TForm1::suiRadioButton12Click);

    nameDocumentsForScreenReaders();

    // Ctrl+S is the save icon's click, wherever the focus is in the window.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this), &QShortcut::activated, ui.Image1,
            &TImage::click);
    // Saves and prints that fail after their dialog has closed reach the standard error report.
    const auto report = [](const QString &message) { Application->ShowException(message); };
    for (TWebBrowser *pane : {ui.web1, ui.web2}) {
        connect(pane, &TWebBrowser::saveFailed, this, report);
        connect(pane, &TWebBrowser::printFailed, this, report);
    }
}

// A screen reader hears the pane's content and the category shown for a page that carries the
// news service's agreed title (the local pages too), not that title.
void TForm1::nameDocumentsForScreenReaders() {
    const QString agreedTitle = widenFromCodePage(SentinelTitle);
    m_ui->web1->setDocumentNameForTitle(agreedTitle, m_ui->gb1->caption());
    m_ui->web2->setDocumentNameForTitle(agreedTitle, m_ui->gb2->caption());
    for (int n = 1; n <= int(CategoryTable.size()); ++n) {
        TsuiRadioButton *selector = categorySelector(n);
        connect(selector, &TsuiRadioButton::clicked, this, [this, agreedTitle, selector] {
            m_ui->web1->setDocumentNameForTitle(agreedTitle, selector->caption());
        });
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

    // Before the window is shown: a window resized between being made and mapped was seen to
    // come out a device pixel larger each way under a window manager at a scale of 1.5.
    m_ui->suiForm1->takeOverWindowSize();
    if (QFileInfo(configPath()).isFile()) {
        m_settingsAtStart = ReaderSettings::read(TIniFile(configPath()));
        state.NewsBase = m_settingsAtStart.newsUrl;
        m_ui->suiForm1->setFrameWidth(m_settingsAtStart.width);
        m_ui->suiForm1->setFrameHeight(m_settingsAtStart.height);
        move(m_settingsAtStart.left, m_settingsAtStart.top);
        m_ui->web1->setZoomFactor(m_settingsAtStart.web1Zoom / 100.0);
        m_ui->web2->setZoomFactor(m_settingsAtStart.web2Zoom / 100.0);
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
    ReaderSettings settings = m_settingsAtStart;
    settings.newsUrl = runState().NewsBase;
    settings.width = m_ui->suiForm1->frameWidth();
    settings.height = m_ui->suiForm1->frameHeight();
    const QPoint place = shownWindowPosition(this).value_or(pos());
    settings.left = place.x();
    settings.top = place.y();
    settings.web1Zoom = qRound(m_ui->web1->zoomFactor() * 100);
    settings.web2Zoom = qRound(m_ui->web2->zoomFactor() * 100);
    TIniFile ini(configPath());
    settings.write(ini, windowSystemKeepsPositions() ? ReaderSettings::Position::Known
                                                     : ReaderSettings::Position::KeptByWindowSystem);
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
    if (!category.pageName) { // 关于
        writeLocalPage(AboutPage());
        m_ui->web1->Navigate(localPagePath());
        return;
    }
    m_ui->web1->Navigate(widenFromCodePage(runState().NewsBase + category.pageName));
}

void TForm1::web1TitleChange(const QString &Text) {
    runState().LastTitle = narrowToCodePage(Text);
}

void TForm1::web1DocumentComplete(const QString &) {
    // A completed document without a body (an image, an SVG file) is not judged.
    if (!m_ui->web1->hideScrollBars())
        return;
    RunState &state = runState();
    const std::optional<QByteArray> otherServer =
        failoverBase(state.LastTitle, state.FailoverCount, state.NewsBase);
    if (!otherServer)
        return;
    state.FailoverCount += 1;
    state.NewsBase = *otherServer;
    // The first category is the front page, "news.htm".
    m_ui->web1->Navigate(widenFromCodePage(state.NewsBase + CategoryTable.front().pageName));
    // Selecting 时事 when another category was selected runs its handler, which asks the pane
    // for the same page once more, in the same turn of the event loop: the second request
    // replaces the first, which the engine usually drops before it leaves.
    m_ui->suiRadioButton1->setChecked(true);
}

void TForm1::web1NewWindow2(TWebBrowser *&ppDisp, bool &) {
    ppDisp = m_ui->web2->Application();
}

void TForm1::Image1Click() {
    m_ui->web2->ExecWB(OLECMDID_SAVEAS, OLECMDEXECOPT_DODEFAULT);
}

void TForm1::showEvent(QShowEvent *event) {
    if (!m_shownOnce && Position == poScreenCenter)
        centreOnScreen(this);
    m_shownOnce = true;
    // The panes' engine starts after this first show; until their pages paint, they show the
    // frame's colour (the skin's) around them.
    m_ui->web1->setBackdropColor(m_ui->suiForm1->color());
    m_ui->web2->setBackdropColor(m_ui->suiForm1->color());
    for (TWebBrowser *pane : {m_ui->web1, m_ui->web2}) {
        pane->setProgressColors(m_ui->suiForm1->titleBarLook().gradientStart,
                                m_ui->suiForm1->titleBarLook().gradientEnd);
        pane->setDarkNewsPages(m_ui->suif->skinStyle().darkPages);
    }
    QWidget::showEvent(event);
}

void TForm1::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    keepSizeReachable(this);
    Application->guard([this] { FormResize(); });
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
    return moveFocusInOrder(tabStops(), next) || QWidget::focusNextPrevChild(next);
}

void TForm1::closeEvent(QCloseEvent *event) {
    // Settings that cannot be written are reported, but never keep the reader from closing.
    Application->guard([this] { FormClose(); });
    event->accept();
}
