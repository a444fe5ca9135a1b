#include "html_view/find_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>

namespace {
// The field's colour while nothing matches.
const QColor kNotFoundColour(0xFF, 0xD6, 0xD6);

QToolButton *button(const QString &text, const QString &name, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}
} // namespace

FindBar::FindBar(QWidget *parent)
    : QWidget(parent), m_field(new QLineEdit(this)), m_count(new QLabel(this)),
      m_previous(button(QStringLiteral("上一个"), QStringLiteral("上一个匹配项"), this)),
      m_next(button(QStringLiteral("下一个"), QStringLiteral("下一个匹配项"), this)),
      m_close(button(QStringLiteral("×"), QStringLiteral("关闭查找栏"), this)) {
    setObjectName(QStringLiteral("findBar"));
    setAccessibleName(QStringLiteral("查找栏"));
    setAutoFillBackground(true);
    // As high as its line, in the pane's layout below the page: the page keeps the rest.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_field->setObjectName(QStringLiteral("findField"));
    m_field->setAccessibleName(QStringLiteral("查找内容"));
    m_field->setPlaceholderText(QStringLiteral("在网页中查找"));
    m_field->setClearButtonEnabled(true);
    m_field->installEventFilter(this);
    m_count->setObjectName(QStringLiteral("findCount"));
    m_previous->setObjectName(QStringLiteral("findPrevious"));
    m_next->setObjectName(QStringLiteral("findNext"));
    m_close->setObjectName(QStringLiteral("findClose"));
    auto *label = new QLabel(QStringLiteral("查找(&F):"), this);
    label->setBuddy(m_field);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 2, 2);
    layout->setSpacing(4);
    layout->addWidget(label);
    layout->addWidget(m_field, 1);
    layout->addWidget(m_previous);
    layout->addWidget(m_next);
    layout->addWidget(m_count, 1);
    layout->addWidget(m_close);
    m_field->setMaximumWidth(240);

    connect(m_field, &QLineEdit::textEdited, this, [this] { find(false); });
    connect(m_previous, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(m_next, &QToolButton::clicked, this, &FindBar::findNext);
    connect(m_close, &QToolButton::clicked, this, &FindBar::closeBar);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &FindBar::closeBar);
    hide();
}

void FindBar::attach(QWebEnginePage *page) {
    m_page = page;
}

void FindBar::open() {
    show();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

void FindBar::findNext() {
    step(false);
}

void FindBar::findPrevious() {
    step(true);
}

// F3 on a closed bar opens it, and finds at once when it still holds a text.
void FindBar::step(bool backward) {
    if (isHidden()) {
        open();
        if (m_field->text().isEmpty())
            return;
    }
    find(backward);
}

void FindBar::closeBar() {
    if (isHidden())
        return;
    ++m_generation;
    // An empty search ends the search and takes its highlights away.
    if (m_page)
        m_page->findText(QString());
    showResult(0, -1);
    hide();
    emit closed();
}

void FindBar::forgetResult() {
    ++m_generation;
    showResult(0, -1);
}

void FindBar::find(bool backward) {
    if (!m_page)
        return;
    const quint64 generation = ++m_generation;
    const QString text = m_field->text();
    if (text.isEmpty()) {
        m_page->findText(QString());
        showResult(0, -1);
        return;
    }
    QPointer<FindBar> self(this);
    m_page->findText(text,
                     backward ? QWebEnginePage::FindFlags(QWebEnginePage::FindBackward)
                              : QWebEnginePage::FindFlags(),
                     [self, generation](const QWebEngineFindTextResult &result) {
                         if (self && generation == self->m_generation)
                             self->showResult(result.activeMatch(), result.numberOfMatches());
                     });
}

// A total below 0: no search, nothing to tell.
void FindBar::showResult(int active, int total) {
    if (total < 0)
        m_count->clear();
    else if (total == 0)
        m_count->setText(QStringLiteral("未找到"));
    else
        m_count->setText(QStringLiteral("第 %1 项，共 %2 项").arg(active).arg(total));
    markNotFound(total == 0);
}

void FindBar::markNotFound(bool notFound) {
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Base, notFound ? kNotFoundColour : this->palette().color(QPalette::Base));
    m_field->setPalette(palette);
    m_field->setAccessibleDescription(notFound ? QStringLiteral("未找到") : QString());
}

bool FindBar::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            find(key->modifiers() & Qt::ShiftModifier);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Tab goes through the bar's own controls before it leaves the bar for the window's next control.
bool FindBar::focusNextPrevChild(bool next) {
    const QList<QWidget *> order{m_field, m_previous, m_next, m_close};
    const qsizetype at = order.indexOf(focusWidget());
    const qsizetype to = at + (next ? 1 : -1);
    if (at >= 0 && to >= 0 && to < order.size()) {
        order.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}
