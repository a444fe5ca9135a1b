#pragma once
// A page made before it is needed: its page process is started and has its fonts loaded, so that
// the next article a link opens shows without waiting for a process of its own to start (that
// wait was about half the time from the click to a clean article drawn, here). The link the user
// points at may also be loaded in it ahead of the click, so that the click only has to show it.
// The pane keeps it in a view of its own behind the one shown, already drawing.
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <functional>

class HtmlPage;
class QWebEngineLoadingInfo;

// A link loaded in the spare page before the click, and what its page told while it loaded,
// to be told again by the pane that shows it.
struct PreparedLink {
    QUrl url;
    bool started = false;
    bool loaded = false;
    // The page's frame reports (HtmlPage::frameReport), in order.
    QStringList frameReports;
};

class SparePage : public QObject {
    Q_OBJECT

public:
    using Maker = std::function<HtmlPage *()>;

    // Made after the page just shown has loaded, so as not to slow it down, or this long after it
    // was asked for, should its load not end.
    static constexpr int kDelayMs = 1000;
    static constexpr int kAfterLoadMs = 50;
    // A link is loaded ahead once the pointer or the keyboard has stayed on it this long; one the
    // pointer only passes over on its way is not.
    static constexpr int kLinkDwellMs = 100;
    // The page waits in a view behind the one shown. After it has left a link's page for an empty
    // document, that view may go on showing the link's page until its next frame is drawn; it
    // counts as empty only this long after.
    static constexpr int kBlankDrawnMs = 50;

    SparePage(Maker make, QObject *parent);
    ~SparePage() override;

    // Makes one after the delay, unless one is made or on its way.
    void prepareSoon();
    // The page shown has loaded: one on its way is made now.
    void pageLoaded();
    // A link that opens here is about to be clicked: one is made now, unless there is one.
    void prepareNow();
    // Loads url in the spare page, should it still be the link aimed at after a short while. The
    // page keeps to url's site meanwhile: a redirect elsewhere ends the load.
    void prepareLink(const QUrl &url);
    // Whether the page holds url's page, loaded or on its way.
    bool holds(const QUrl &url) const;
    // The link aimed at was opened elsewhere: it is not loaded here.
    void forgetAim();
    // The spare page for a click on url, which the caller then owns, or null when there is none.
    // When it holds url's page, loaded or on its way, `prepared` says so and holds what the page
    // told. One that still shows another link's page is not handed out (it would show that page
    // until url's is drawn): it is dropped, and null returned.
    HtmlPage *take(const QUrl &url, PreparedLink *prepared);
    // The pane's pages are now made differently (their look, say): the spare is made again.
    void renew();

private:
    void prepare();
    void drop();
    // The page, which the caller then owns, whatever it shows.
    HtmlPage *release();
    void loadAimedLink();
    // Leaves the page of a link no longer aimed at for an empty document.
    void empty();
    void onLoadingChanged(const QWebEngineLoadingInfo &info);

    Maker m_make;
    HtmlPage *m_page = nullptr;
    QTimer m_delay;
    QTimer m_dwell;
    QTimer m_blankDrawn;
    QUrl m_aimed;
    PreparedLink m_prepared;
    // Whether the page shows an empty document, as a new window starts with.
    bool m_empty = true;
};
