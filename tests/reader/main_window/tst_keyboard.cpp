// The reader from the keyboard alone: the selectors as a radio group, the save icon and the
// title bar's buttons in the Tab order, and the window's own keys.
#include "news_site_fixture.h"
#include "quiet_period.h"
#include "reader_test_case.h"
#include "test_main.h"
#include "wait_for.h"

#include "html_view/web_browser.h"
#include "main_window/run_state.h"
#include "news_service/category_table.h"
#include "skin/title_bar_button.h"
#include "ui_Unit1.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWindow>

namespace {
QString nameOf(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *button = qobject_cast<const TitleBarButton *>(w)) {
            switch (button->kind()) {
            case TitleButton::Minimize:
                return QStringLiteral("minimise");
            case TitleButton::Maximize:
                return QStringLiteral("maximise");
            case TitleButton::Close:
                return QStringLiteral("close");
            case TitleButton::ControlBox:
                return QStringLiteral("control menu");
            }
        }
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            return w->objectName();
    }
    return QStringLiteral("?");
}

// A key as the window system delivers it to the window: to the focused control, shortcuts first.
void pressKey(TForm1 *form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(form->windowHandle(), key, modifiers);
}
} // namespace

class KeyboardTest : public ReaderTestCase {
    Q_OBJECT

private slots:
    void init();
    void selectorKeys_data();
    void selectorKeys();
    void tabReachesEveryControl();
    void windowOpensWithTheFocusOnTheFirstSelector();
    void focusedControlShowsItsMark_data();
    void focusedControlShowsItsMark();
    void titleBarButtonKeys();
    void altSpaceOpensTheControlMenu();
    void closingFromTheKeyboard_data();
    void closingFromTheKeyboard();

private:
    void focus(QWidget *widget);
    QList<int> checkedSelectors() const;
    // Selects category n, waits until its page is there, and forgets the requests.
    void select(int n);
};

void KeyboardTest::init() {
    ReaderTestCase::init();
    m_reader->form()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_reader->form()));
}

void KeyboardTest::focus(QWidget *widget) {
    widget->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(widget->hasFocus());
}

QList<int> KeyboardTest::checkedSelectors() const {
    QList<int> checked;
    for (int n = 1; n <= 12; ++n)
        if (m_reader->selector(n)->isChecked())
            checked << n;
    return checked;
}

void KeyboardTest::select(int n) {
    if (!m_reader->selector(n)->isChecked()) {
        m_reader->selector(n)->setChecked(true);
        const char *page = CategoryTable[n - 1].pageName;
        QVERIFY(m_reader->waitForHeadline(page ? QString::fromLatin1(page) : QStringLiteral("temp.htm")));
    }
    m_site->clearRequests();
}

void KeyboardTest::selectorKeys_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("selected");       // the selector selected afterwards
    QTest::addColumn<QByteArray>("request"); // what the news server is asked for; empty: nothing

    QTest::newRow("Right: 时事 to 体育") << 1 << int(Qt::Key_Right) << 2 << QByteArray("/sports.htm");
    QTest::newRow("Down: 体育 to 娱乐") << 2 << int(Qt::Key_Down) << 3 << QByteArray("/yule.htm");
    QTest::newRow("Left: 经济 to 教育") << 7 << int(Qt::Key_Left) << 6 << QByteArray("/edu.htm");
    QTest::newRow("Up: 地产 to 经济") << 8 << int(Qt::Key_Up) << 7 << QByteArray("/jingji.htm");
    QTest::newRow("Right: 汽车 to 女性") << 10 << int(Qt::Key_Right) << 11 << QByteArray("/lady.htm");
    QTest::newRow("Right: 女性 to 关于, a local page") << 11 << int(Qt::Key_Right) << 12 << QByteArray();
    QTest::newRow("Right wraps: 关于 to 时事") << 12 << int(Qt::Key_Right) << 1 << QByteArray("/news.htm");
    QTest::newRow("Down wraps: 关于 to 时事") << 12 << int(Qt::Key_Down) << 1 << QByteArray("/news.htm");
    QTest::newRow("Left wraps: 时事 to 关于") << 1 << int(Qt::Key_Left) << 12 << QByteArray();
    QTest::newRow("Up: 体育 to 时事") << 2 << int(Qt::Key_Up) << 1 << QByteArray("/news.htm");
    QTest::newRow("Space selects nothing") << 5 << int(Qt::Key_Space) << 5 << QByteArray();
    QTest::newRow("Return selects nothing") << 5 << int(Qt::Key_Return) << 5 << QByteArray();
    QTest::newRow("Enter selects nothing") << 5 << int(Qt::Key_Enter) << 5 << QByteArray();
}

void KeyboardTest::selectorKeys() {
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, selected);
    QFETCH(QByteArray, request);

    select(from);
    focus(m_reader->selector(from));
    QSignalSpy navigations(m_reader->web1(), &TWebBrowser::navigationRequested);
    const qsizetype completed = m_reader->web1Completions().size();
    pressKey(m_reader->form(), Qt::Key(key));

    for (int n = 1; n <= 12; ++n)
        QCOMPARE(m_reader->selector(n)->isChecked(), n == selected);
    QVERIFY(m_reader->selector(selected)->hasFocus());
    if (!request.isEmpty()) {
        QVERIFY(m_site->waitForRequest(m_site->primary, request));
        QCOMPARE(navigations.size(), 1);
    } else if (selected != from) {
        // The About page: written and shown locally, nothing asked of the server.
        QCOMPARE(navigations.size(), 1);
        QCOMPARE(navigations.first().at(0).toUrl(), QUrl::fromLocalFile(m_reader->path("temp.htm")));
        QVERIFY(waitFor([&] { return m_reader->web1Completions().size() > completed; }));
    } else {
        QCOMPARE(navigations.size(), 0);
    }
    QuietPeriod::watch(QuietPeriod::kNoRequest);
    QCOMPARE(m_site->targets(m_site->primary),
             request.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{request});
    QVERIFY(m_site->targets(m_site->mirror).isEmpty());
}

// Tab goes round every control in the design's order and on into the title bar; Shift+Tab goes
// back. Through the panes too: the page hands the focus on when its own Tab order ends.
void KeyboardTest::tabReachesEveryControl() {
    TForm1 *form = m_reader->form();
    QStringList ring{"web1"};
    for (int n = 1; n <= 12; ++n)
        ring << QStringLiteral("suiRadioButton%1").arg(n);
    ring << "Image1"
         << "web2"
         << "minimise"
         << "maximise"
         << "close"
         << "control menu";

    const QList<int> checkedBefore = checkedSelectors();
    focus(m_reader->selector(1));
    const qsizetype start = ring.indexOf("suiRadioButton1");
    for (qsizetype step = 1; step <= ring.size(); ++step) {
        pressKey(form, Qt::Key_Tab);
        const QString &expected = ring.at((start + step) % ring.size());
        QTRY_COMPARE(nameOf(QApplication::focusWidget()), expected);
    }
    for (qsizetype step = 1; step <= ring.size(); ++step) {
        pressKey(form, Qt::Key_Backtab, Qt::ShiftModifier);
        const QString &expected = ring.at(((start - step) % ring.size() + ring.size()) % ring.size());
        QTRY_COMPARE(nameOf(QApplication::focusWidget()), expected);
    }
    // Tab only moves the focus.
    QCOMPARE(checkedSelectors(), checkedBefore);
}

void KeyboardTest::windowOpensWithTheFocusOnTheFirstSelector() {
    ReaderFixture reader;
    TForm1 *form = reader.start();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    QTRY_COMPARE(QApplication::focusWidget(), reader.selector(1));
    QVERIFY(reader.waitForBothPanes());
    QCOMPARE(QApplication::focusWidget(), reader.selector(1));
}

void KeyboardTest::focusedControlShowsItsMark_data() {
    QTest::addColumn<QString>("control");
    QTest::newRow("selector") << "suiRadioButton6";
    QTest::newRow("save icon") << "Image1";
    QTest::newRow("title bar button") << "close";
}

// What the window shows where the control is, with and without the focus, differs.
void KeyboardTest::focusedControlShowsItsMark() {
    QFETCH(QString, control);
    TForm1 *form = m_reader->form();
    TsuiForm *frame = form->ui()->suiForm1;
    QWidget *target =
        control == "close" ? frame->titleButton(TitleButton::Close) : form->findChild<QWidget *>(control);
    QVERIFY(target);
    const QRect area(target->mapTo(form, QPoint(0, 0)), target->size());
    auto shown = [&] { return form->grab(area).toImage(); };
    focus(m_reader->selector(1));
    const QImage without = shown();
    focus(target);
    QTRY_VERIFY(shown() != without);
    focus(m_reader->selector(1));
    QTRY_VERIFY(shown() == without);
}

void KeyboardTest::titleBarButtonKeys() {
    TForm1 *form = m_reader->form();
    TsuiForm *frame = form->ui()->suiForm1;
    focus(frame->titleButton(TitleButton::Maximize));
    pressKey(form, Qt::Key_Return);
    QTRY_VERIFY(form->isMaximized());
    focus(frame->titleButton(TitleButton::Maximize));
    pressKey(form, Qt::Key_Space);
    QTRY_VERIFY(!form->isMaximized());

    focus(frame->titleButton(TitleButton::ControlBox));
    pressKey(form, Qt::Key_Enter);
    QTRY_VERIFY(frame->controlMenu()->isVisible());
    frame->controlMenu()->hide();
    QVERIFY(form->isVisible());
}

void KeyboardTest::altSpaceOpensTheControlMenu() {
    TForm1 *form = m_reader->form();
    QMenu *menu = form->ui()->suiForm1->controlMenu();
    for (QWidget *focused : std::initializer_list<QWidget *>{m_reader->selector(4), form->ui()->Image1}) {
        focus(focused);
        pressKey(form, Qt::Key_Space, Qt::AltModifier);
        QTRY_VERIFY(menu->isVisible());
        // A leave that the pointer never made, as Xvfb sends a menu it opens under load, keeps
        // the item: the pointer is nowhere near the menu.
        QEvent strayLeave(QEvent::Leave);
        QApplication::sendEvent(menu, &strayLeave);
        // It starts on its first item that can be chosen: nothing to restore, so 最小化.
        QVERIFY(menu->activeAction());
        QCOMPARE(menu->activeAction()->text(), QStringLiteral("最小化"));
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
        QVERIFY(form->isVisible());
    }
}

void KeyboardTest::closingFromTheKeyboard_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Alt+F4") << "alt+f4";
    QTest::newRow("Space on the close button") << "close button";
    QTest::newRow("the control menu's 关闭") << "menu";
}

// Each way closes the window as its close button does: the settings are written.
void KeyboardTest::closingFromTheKeyboard() {
    QFETCH(QString, how);
    ReaderFixture reader;
    TForm1 *form = reader.start();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    focus(reader.selector(3));
    QVERIFY(!QFile::exists(reader.path("config.ini")));
    TsuiForm *frame = form->ui()->suiForm1;
    if (how == "alt+f4") {
        pressKey(form, Qt::Key_F4, Qt::AltModifier);
    } else if (how == "close button") {
        focus(frame->titleButton(TitleButton::Close));
        pressKey(form, Qt::Key_Space);
    } else {
        pressKey(form, Qt::Key_Space, Qt::AltModifier);
        QTRY_VERIFY(frame->controlMenu()->isVisible());
        for (int i = 0; i < 2; ++i) // 最小化, 最大化, 关闭 (还原 cannot be chosen)
            QTest::keyClick(frame->controlMenu(), Qt::Key_Down);
        QCOMPARE(frame->controlMenu()->activeAction()->text(), QStringLiteral("关闭"));
        QTest::keyClick(frame->controlMenu(), Qt::Key_Return);
    }
    QTRY_VERIFY(!form->isVisible());
    QVERIFY(reader.readFile("config.ini").startsWith("[option]\r\nnewsurl="));
}

LUMORA_TEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
