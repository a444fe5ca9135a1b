// The window as assistive technology sees it through Qt's accessibility interfaces: every
// control with its role, name, state and actions, and the actions doing what a click does.
// tests/app/atspi_reader.py reads the running program over the desktop's accessibility bus.
#include "news_site_fixture.h"
#include "quiet_period.h"
#include "reader_test_case.h"
#include "test_main.h"
#include "wait_for.h"

#include "html_view/web_browser.h"
#include "news_service/category_table.h"
#include "skin/title_bar_button.h"
#include "ui_Unit1.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {
QAccessibleInterface *accessible(QObject *object) {
    return QAccessible::queryAccessibleInterface(object);
}

// Every interface below root, depth first, as a screen reader walks the tree; the panes' pages
// belong to the engine and are not walked into.
QList<QAccessibleInterface *> descendants(QAccessibleInterface *root) {
    QList<QAccessibleInterface *> all;
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface *child = root->child(i);
        if (!child)
            continue;
        all << child;
        if (child->role() != QAccessible::Document)
            all << descendants(child);
    }
    return all;
}

// The interface with this role and name below the window; null when there is none or several.
QAccessibleInterface *find(TForm1 *form, QAccessible::Role role, const QString &name) {
    QAccessibleInterface *found = nullptr;
    for (QAccessibleInterface *iface : descendants(accessible(form))) {
        if (iface->role() == role && iface->text(QAccessible::Name) == name) {
            if (found)
                return nullptr;
            found = iface;
        }
    }
    return found;
}

QStringList actions(QAccessibleInterface *iface) {
    QAccessibleActionInterface *action = iface->actionInterface();
    return action ? action->actionNames() : QStringList();
}

void press(QAccessibleInterface *iface) {
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// Cancels the next file dialog that opens, and tells its title.
class FileDialogCanceller : public QObject {
public:
    FileDialogCanceller() {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                title = dialog->windowTitle();
                dialog->reject();
                m_timer.stop();
            }
        });
        m_timer.start(30);
    }
    QString title;

private:
    QTimer m_timer;
};
} // namespace

class AccessibilityTest : public ReaderTestCase {
    Q_OBJECT

private slots:
    void windowAndFrame();
    void everyVisibleControlHasRoleAndName();
    void titleBarButtons();
    void groupBoxesAreNamedByTheirCaptions();
    void selectorsAreRadioButtons();
    void pressingASelectorRunsItsHandler_data();
    void pressingASelectorRunsItsHandler();
    void saveIconIsAButton();
    void panesAreDocuments();

private:
};

void AccessibilityTest::windowAndFrame() {
    TForm1 *form = m_reader->form();
    QAccessibleInterface *window = accessible(form);
    QVERIFY(window);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Lumora V1.21"));

    QAccessibleInterface *frame = accessible(form->ui()->suiForm1);
    QCOMPARE(frame->role(), QAccessible::Pane);
    QCOMPARE(frame->text(QAccessible::Name), QStringLiteral("Lumora V1.21"));
    QCOMPARE(frame->parent()->object(), form);
}

void AccessibilityTest::everyVisibleControlHasRoleAndName() {
    int seen = 0;
    for (QAccessibleInterface *iface : descendants(accessible(m_reader->form()))) {
        if (iface->state().invisible)
            continue;
        const QByteArray what = iface->object() ? iface->object()->metaObject()->className() : "?";
        QVERIFY2(iface->role() != QAccessible::NoRole && iface->role() != QAccessible::Client, what);
        QVERIFY2(!iface->text(QAccessible::Name).isEmpty(), what);
        ++seen;
    }
    // The frame, 4 title bar buttons, 2 group boxes, 12 selectors, the save icon, 2 panes.
    QCOMPARE(seen, 22);
}

void AccessibilityTest::titleBarButtons() {
    TForm1 *form = m_reader->form();
    QAccessibleInterface *minimize = find(form, QAccessible::PushButton, QStringLiteral("最小化"));
    QAccessibleInterface *maximize = find(form, QAccessible::PushButton, QStringLiteral("最大化"));
    QAccessibleInterface *close = find(form, QAccessible::PushButton, QStringLiteral("关闭"));
    QAccessibleInterface *menu = find(form, QAccessible::ButtonMenu, QStringLiteral("控制菜单"));
    for (QAccessibleInterface *button : {minimize, maximize, close, menu}) {
        QVERIFY(button);
        QVERIFY(button->state().focusable);
        QVERIFY(actions(button).contains(QAccessibleActionInterface::pressAction()));
        QCOMPARE(button->parent()->object(), form->ui()->suiForm1);
        // Where it is drawn: a screen reader's pointer and magnifier go there.
        QVERIFY(button->rect().isValid());
        QVERIFY(form->ui()
                    ->suiForm1->rect()
                    .translated(form->ui()->suiForm1->mapToGlobal(QPoint()))
                    .contains(button->rect()));
    }
    QCOMPARE(maximize->object(), form->ui()->suiForm1->titleButton(TitleButton::Maximize));
    QVERIFY(menu->state().hasPopup);

    press(maximize);
    QTRY_VERIFY(form->isMaximized());
    QCOMPARE(maximize->text(QAccessible::Name), QStringLiteral("还原"));
    press(maximize);
    QTRY_VERIFY(!form->isMaximized());
    QCOMPARE(maximize->text(QAccessible::Name), QStringLiteral("最大化"));

    press(menu);
    QTRY_VERIFY(form->ui()->suiForm1->controlMenu()->isVisible());
    form->ui()->suiForm1->controlMenu()->hide();
}

void AccessibilityTest::groupBoxesAreNamedByTheirCaptions() {
    TForm1 *form = m_reader->form();
    QAccessibleInterface *headlines = find(form, QAccessible::Grouping, QStringLiteral("资讯标题"));
    QAccessibleInterface *content = find(form, QAccessible::Grouping, QStringLiteral("资讯内容"));
    QVERIFY(headlines && content);
    QCOMPARE(headlines->object(), form->ui()->gb1);
    QCOMPARE(content->object(), form->ui()->gb2);
}

void AccessibilityTest::selectorsAreRadioButtons() {
    TForm1 *form = m_reader->form();
    QAccessibleInterface *group = accessible(form->ui()->gb1);
    QStringList names;
    for (int i = 0; i < group->childCount(); ++i)
        if (group->child(i)->role() == QAccessible::RadioButton)
            names << group->child(i)->text(QAccessible::Name);
    QStringList captions;
    for (const Category &category : CategoryTable)
        captions << QString::fromUtf8(category.caption);
    QCOMPARE(names, captions);

    m_reader->selector(4)->setChecked(true);
    for (int n = 1; n <= 12; ++n) {
        QAccessibleInterface *radio = accessible(m_reader->selector(n));
        QCOMPARE(radio->role(), QAccessible::RadioButton);
        QVERIFY(radio->state().checkable);
        QVERIFY(radio->state().focusable);
        QCOMPARE(bool(radio->state().checked), n == 4);
    }
    // What a screen reader is told when the selection changes is checked over the desktop's
    // accessibility bus (tests/app/atspi_reader.py): Qt passes events on only to a bridge in use.
}

void AccessibilityTest::pressingASelectorRunsItsHandler_data() {
    QTest::addColumn<int>("n");
    QTest::newRow("体育") << 2;
    QTest::newRow("经济") << 7;
    QTest::newRow("女性") << 11;
    QTest::newRow("关于") << 12;
}

void AccessibilityTest::pressingASelectorRunsItsHandler() {
    QFETCH(int, n);
    TForm1 *form = m_reader->form();
    m_reader->selector(n == 1 ? 2 : 1)->setChecked(true);
    QVERIFY(m_reader->waitForHeadline(n == 1 ? "/sports.htm" : "/news.htm"));
    m_site->clearRequests();

    QAccessibleInterface *radio =
        find(form, QAccessible::RadioButton, QString::fromUtf8(CategoryTable[n - 1].caption));
    QVERIFY(radio);
    QCOMPARE(actions(radio).first(), QAccessibleActionInterface::pressAction());
    QSignalSpy navigations(m_reader->web1(), &TWebBrowser::navigationRequested);
    press(radio);
    QVERIFY(radio->state().checked);
    QCOMPARE(navigations.size(), 1);
    const char *page = CategoryTable[n - 1].pageName;
    if (page)
        QVERIFY(m_site->waitForRequest(m_site->primary, QByteArray("/") + page));
    else
        QCOMPARE(navigations.first().at(0).toUrl(), QUrl::fromLocalFile(m_reader->path("temp.htm")));

    // Pressing the selected one again does nothing, as a click on it does.
    press(radio);
    QCOMPARE(navigations.size(), 1);
    QuietPeriod::watch(QuietPeriod::kNoRequest);
    QCOMPARE(m_site->targets(m_site->primary).size(), page ? 1 : 0);
}

void AccessibilityTest::saveIconIsAButton() {
    TForm1 *form = m_reader->form();
    QAccessibleInterface *save = find(form, QAccessible::Button, QStringLiteral("保存新闻"));
    QVERIFY(save);
    QCOMPARE(save->object(), form->ui()->Image1);
    QVERIFY(save->state().focusable);
    FileDialogCanceller canceller;
    press(save);
    QTRY_COMPARE(canceller.title, QStringLiteral("保存网页"));
}

void AccessibilityTest::panesAreDocuments() {
    TForm1 *form = m_reader->form();
    QAccessibleInterface *headlines = find(form, QAccessible::Document, QStringLiteral("资讯标题窗格"));
    QAccessibleInterface *articles = find(form, QAccessible::Document, QStringLiteral("资讯内容窗格"));
    QVERIFY(headlines && articles);
    QCOMPARE(headlines->object(), m_reader->web1());
    QCOMPARE(articles->object(), m_reader->web2());
    QVERIFY(headlines->state().readOnly);
    // The engine's view of the page lies inside.
    QVERIFY(headlines->childCount() > 0);
}

LUMORA_TEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
