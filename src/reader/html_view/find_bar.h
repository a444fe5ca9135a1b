#pragma once
// The pane's find bar, in Chinese: finds as the user types, steps to the next match (Enter, F3)
// or the previous one (Shift+Enter, Shift+F3), tells "第 n 项，共 m 项", marks the field when
// nothing matches, and closes on Esc, taking the highlights away. Its field and buttons carry
// names for assistive technology.
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;
class QWebEnginePage;

class FindBar : public QWidget {
    Q_OBJECT

public:
    explicit FindBar(QWidget *parent = nullptr);

    void attach(QWebEnginePage *page);

    // Shows the bar, its field taking the focus with its text selected.
    void open();
    // The next or the previous match of the text in the field; opens the bar first when closed.
    void findNext();
    void findPrevious();
    // Hides the bar and takes the highlights away.
    void closeBar();
    // The page was replaced: what was counted no longer holds.
    void forgetResult();

signals:
    // The bar was closed; the focus belongs to the page again.
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void step(bool backward);
    void find(bool backward);
    void showResult(int active, int total);
    void markNotFound(bool notFound);

    QLineEdit *m_field;
    QLabel *m_count;
    QToolButton *m_previous;
    QToolButton *m_next;
    QToolButton *m_close;
    QPointer<QWebEnginePage> m_page;
    // Every search is numbered; the engine answers later, and an answer to any but the last
    // search asked for is dropped.
    quint64 m_generation = 0;
};
