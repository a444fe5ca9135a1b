#pragma once
// A picture that can be clicked, like the save icon under the headline pane. The picture is an
// icon, so that a scalable (SVG) one is drawn sharp at any scale factor. When the design gives
// the control the focus, it shows a focus mark and Space or Enter clicks it.
#include "controls/key_clickable_widget.h"

#include <QIcon>

class TImage : public KeyClickableWidget {
    Q_OBJECT
    Q_PROPERTY(QIcon picture READ picture WRITE setPicture)
    Q_PROPERTY(bool autoSize READ autoSize WRITE setAutoSize)

public:
    explicit TImage(QWidget *parent = nullptr);

    QIcon picture() const { return m_picture; }
    void setPicture(const QIcon &picture);
    // Sizes the control to its picture's largest image; a scalable picture keeps the control's size.
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool autoSize);

    // What a mouse click does.
    void click() override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void fitToPicture();

    QIcon m_picture;
    bool m_autoSize = false;
    bool m_pressed = false;
};
