#include "html_view/busy_pointer.h"

#include <QQuickItem>
#include <QQuickWidget>

BusyPointer::~BusyPointer() {
    hide();
}

void BusyPointer::show(QWidget *surface) {
    auto *quick = qobject_cast<QQuickWidget *>(surface);
    if (!quick || !quick->rootObject())
        return;
    if (m_surface != surface)
        hide();
    m_surface = surface;
    surface->setCursor(Qt::BusyCursor);
    if (!m_cover) {
        // Above the engine's item: the root's children are stacked in the order they were added.
        m_cover = new QQuickItem(quick->rootObject());
        m_cover->setCursor(Qt::BusyCursor);
    }
    m_cover->setSize(surface->size());
}

void BusyPointer::hide() {
    if (m_surface)
        m_surface->unsetCursor();
    // Unsetting the item's pointer hands the window the page's own pointer again at once, where
    // removing the item would leave the busy one until the pointer moves.
    if (m_cover) {
        m_cover->unsetCursor();
        delete m_cover;
    }
    m_surface.clear();
}
