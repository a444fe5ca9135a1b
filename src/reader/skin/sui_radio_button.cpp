#include "skin/sui_radio_button.h"

#include "skin/skin_accessibility.h"

#include "controls/device_pixels.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kCircleLeft = 1;
constexpr int kCircleGap = 4;
constexpr int kMaxCircle = 13;

bool isSelectKey(int key) {
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select;
}

// Left and Up go to the previous selector of the group, Right and Down to the next.
int arrowStep(const QKeyEvent *event) {
    if (event->modifiers() & ~Qt::KeypadModifier)
        return 0;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        return -1;
    case Qt::Key_Right:
    case Qt::Key_Down:
        return 1;
    default:
        return 0;
    }
}
} // namespace

TsuiRadioButton::TsuiRadioButton(QWidget *parent) : QWidget(parent) {
    installSkinAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void TsuiRadioButton::setCaption(const QString &caption) {
    m_caption = caption;
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    update();
}

void TsuiRadioButton::setChecked(bool checked) {
    if (checked == m_checked)
        return;
    m_checked = checked;
    update();
    announceChecked();
    if (!checked)
        return;
    uncheckGroupMates();
    emit clicked();
}

void TsuiRadioButton::setGroupIndex(int index) {
    m_groupIndex = index;
    if (!m_checked)
        return;
    // Joining a group that already has a selection: this one stays selected, quietly.
    uncheckGroupMates();
}

void TsuiRadioButton::setTransparent(bool transparent) {
    m_transparent = transparent;
    update();
}

void TsuiRadioButton::setFontColor(const QColor &color) {
    m_look.fontColor = color;
    update();
}

void TsuiRadioButton::applyStyle(const SkinStyle &style) {
    m_look = style.radioButton;
    update();
}

QList<TsuiRadioButton *> TsuiRadioButton::groupMates() const {
    QList<TsuiRadioButton *> mates;
    if (!parentWidget())
        return mates;
    for (TsuiRadioButton *other : parentWidget()->findChildren<TsuiRadioButton *>(Qt::FindDirectChildrenOnly))
        if (other != this && other->m_groupIndex == m_groupIndex)
            mates.append(other);
    return mates;
}

void TsuiRadioButton::announceChecked() {
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void TsuiRadioButton::click() {
    setChecked(true);
}

QList<TsuiRadioButton *> TsuiRadioButton::group() const {
    QList<TsuiRadioButton *> members;
    if (!parentWidget())
        return {const_cast<TsuiRadioButton *>(this)};
    for (TsuiRadioButton *member :
         parentWidget()->findChildren<TsuiRadioButton *>(Qt::FindDirectChildrenOnly))
        if (member->m_groupIndex == m_groupIndex)
            members.append(member);
    return members;
}

// As in a radio group on Windows: the arrow keys move the focus to the previous or next selector
// of the group, wrapping at either end and passing over those that cannot take it, and select it.
void TsuiRadioButton::selectNeighbour(int step) {
    const QList<TsuiRadioButton *> members = group();
    const qsizetype count = members.size();
    const qsizetype here = members.indexOf(this);
    for (qsizetype i = 1; i <= count; ++i) {
        TsuiRadioButton *next = members.at(((here + step * i) % count + count) % count);
        if (!next->isEnabled() || !next->isVisibleTo(parentWidget()))
            continue;
        next->setFocus(Qt::OtherFocusReason);
        next->setChecked(true);
        return;
    }
}

void TsuiRadioButton::uncheckGroupMates() {
    for (TsuiRadioButton *mate : groupMates()) {
        if (mate->m_checked) {
            mate->m_checked = false;
            mate->update();
            mate->announceChecked();
        }
    }
}

QRect TsuiRadioButton::circleRect() const {
    const int side = qBound(7, qMin(kMaxCircle, height() - 4), kMaxCircle);
    return QRect(kCircleLeft, (height() - side) / 2, side, side);
}

QRect TsuiRadioButton::captionRect() const {
    const QRect circle = circleRect();
    const int left = circle.right() + 1 + kCircleGap;
    const int textWidth = fontMetrics().horizontalAdvance(m_caption);
    const int textHeight = fontMetrics().height();
    return QRect(left, (height() - textHeight) / 2, qMin(textWidth, width() - left - 1), textHeight);
}

QSize TsuiRadioButton::sizeHint() const {
    const QRect circle = circleRect();
    return QSize(circle.right() + 1 + kCircleGap + fontMetrics().horizontalAdvance(m_caption) + 2,
                 qMax(fontMetrics().height() + 4, kMaxCircle + 4));
}

void TsuiRadioButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (!m_transparent)
        painter.fillRect(rect(), surfaceColor());

    const QRect text = captionRect();
    {
        // Circle, dot and focus mark on whole device pixels, so that they are as sharp at any scale.
        const DevicePixels device(painter);
        const QRect circle = device.map(circleRect());
        const int t = device.line();
        const QRectF outline = QRectF(circle.left(), circle.top(), circle.width(), circle.height())
                                   .adjusted(t / 2.0, t / 2.0, -t / 2.0, -t / 2.0);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(m_look.circleColor, t));
        painter.setBrush(m_pressed ? m_look.circleFillColor.darker(110) : m_look.circleFillColor);
        painter.drawEllipse(outline);
        if (m_checked) {
            const qreal inset = circle.width() * 0.28;
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_look.checkColor);
            painter.drawEllipse(QRectF(circle.left(), circle.top(), circle.width(), circle.height())
                                    .adjusted(inset, inset, -inset, -inset));
        }
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (hasFocus()) {
            const QRect focus = text.adjusted(-2, 0, 2, 0).intersected(rect());
            device.dottedOutline(device.map(focus), t, m_look.focusColor);
        }
    }

    painter.setFont(font());
    painter.setPen(isEnabled() ? m_look.fontColor
                               : palette().color(QPalette::Disabled, QPalette::WindowText));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, m_caption);
}

void TsuiRadioButton::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    update();
}

void TsuiRadioButton::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    update();
    if (rect().contains(event->position().toPoint()))
        setChecked(true);
}

void TsuiRadioButton::keyPressEvent(QKeyEvent *event) {
    if (isSelectKey(event->key())) {
        event->ignore();
        return;
    }
    if (const int step = arrowStep(event)) {
        selectNeighbour(step);
        return;
    }
    QWidget::keyPressEvent(event);
}

void TsuiRadioButton::keyReleaseEvent(QKeyEvent *event) {
    if (isSelectKey(event->key())) {
        event->ignore();
        return;
    }
    QWidget::keyReleaseEvent(event);
}
