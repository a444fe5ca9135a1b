#pragma once
// A thin line along the top edge of a pane that grows from the left as its page arrives, in two
// colours that run from the left edge to the right (the skin's title bar gradient). It takes no
// input: clicks reach the page below.
#include <QColor>
#include <QWidget>

class ProgressLine : public QWidget {
    Q_OBJECT

public:
    static constexpr int kThickness = 3;

    // Follows the width of pane, at its top edge; hidden until shown.
    explicit ProgressLine(QWidget *pane);

    void setColors(const QColor &start, const QColor &end);
    // How much of the width the line covers, 0 to 1.
    void setFraction(qreal fraction);
    qreal fraction() const { return m_fraction; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_start;
    QColor m_end;
    qreal m_fraction = 0;
};
