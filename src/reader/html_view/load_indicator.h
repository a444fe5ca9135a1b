#pragma once
// Tells that a pane's page is on its way once it has taken longer than a moment: the progress
// line at the pane's top edge and the busy pointer over the page. A page that comes at once
// shows neither, so that quick pages do not flicker; the end of a load, whatever its outcome,
// takes both away.
#include "html_view/busy_pointer.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class ProgressLine;
class QColor;
class QWidget;

class LoadIndicator : public QObject {
    Q_OBJECT

public:
    // How long a load goes unremarked.
    static constexpr int kMomentMs = 150;

    explicit LoadIndicator(QWidget *pane);

    // The engine's view in the pane, once it exists.
    void attach(QWidget *view);
    void setColors(const QColor &start, const QColor &end);

    // What the engine reports of the pane's top document.
    void loadStarted();
    void progressed(int percent);
    void loadEnded();

private:
    void showSigns();
    void creep();

    QPointer<QWidget> m_view;
    ProgressLine *m_line;
    BusyPointer m_pointer;
    QTimer m_moment;
    QTimer m_creep;
    bool m_loading = false;
    qreal m_reported = 0;
};
