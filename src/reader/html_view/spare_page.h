#pragma once
// A page made before it is needed: its page process is started and has its fonts loaded, so that
// the next article a link opens shows without waiting for a process of its own to start (that
// wait was about half the time from the click to a clean article drawn, here).
#include <QObject>
#include <QTimer>
#include <functional>

class HtmlPage;

class SparePage : public QObject {
    Q_OBJECT

public:
    using Maker = std::function<HtmlPage *()>;

    // Made after the page just shown has loaded, so as not to slow it down, or this long after it
    // was asked for, should its load not end.
    static constexpr int kDelayMs = 1000;
    static constexpr int kAfterLoadMs = 50;

    SparePage(Maker make, QObject *parent);
    ~SparePage() override;

    // Makes one after the delay, unless one is made or on its way.
    void prepareSoon();
    // The page shown has loaded: one on its way is made now.
    void pageLoaded();
    // A link that opens here is about to be clicked: one is made now, unless there is one.
    void prepareNow();
    // The spare page, which the caller then owns, or null when there is none yet.
    HtmlPage *take();
    // The pane's pages are now made differently (their look, say): the spare is made again.
    void renew();

private:
    void prepare();
    void drop();

    Maker m_make;
    HtmlPage *m_page = nullptr;
    QTimer m_delay;
};
