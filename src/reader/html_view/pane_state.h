#pragma once
// What a pane knows of the page it shows and of its loads, and how the program set it up.
#include <QColor>
#include <QList>
#include <QString>
#include <QUrl>

// How the program sets a pane up; each has a setter on TWebBrowser.
struct PaneOptions {
    // Pop-ups that scripts open outside a user's click reach OnNewWindow2 only when allowed.
    bool scriptPopupsAllowed = false;
    // The context menu's item that opens a link as a new window; empty leaves it out.
    QString newWindowMenuText;
    // Whether the pane prints what it shows (its context menu and Ctrl+P).
    bool printEnabled = false;
    // What the pane shows before one of our local pages has painted.
    QColor backdrop = Qt::white;
    // The news server's pages in their dark look (a dark skin) rather than their light one.
    bool darkNewsPages = false;
    // The zoom the pane shows its pages at, until its engine is up.
    double zoomFactor = 1.0;
    // Documents titled standInTitle are named standInName for assistive technology.
    QString standInTitle;
    QString standInName;
};

// The engine's start: a pane's engine comes up after the window's first paint.
struct EngineStart {
    bool waitingForFirstPaint = false;
    // Loads asked for before the engine was up, in order.
    QList<QUrl> pendingLoads;
};

struct ShownPage {
    struct Document {
        bool loaded = false;
        bool hasBody = false;
        // A local file: one of the program's own pages, which run none of the page scripts.
        bool local = false;
    };
    // The top document shown now.
    Document document;
    // A load that stops without a document of its own (it turned into a download) leaves the
    // document that was shown before it.
    Document documentBeforeLoad;
    QUrl stoppedLoad;
    // While our error page is shown: the address that failed, which it stands for.
    QUrl errorPageFor;
    // That error page, to ask for again should the engine lose it.
    QString errorPageHtml;
    // The load given up on for taking too long, until a load of the program's own or its
    // completion, which comes too late to count.
    QUrl timedOutLoad;
    // What the pane showed before a new window of the other pane replaced its page.
    QUrl shownBeforeNewWindow;
    // The last link opened here for another pane's new window; asked again as a link should it
    // stall.
    QUrl openedLink;
    // The link last clicked in the page, until the page's next load or new window.
    QUrl clickedLink;
    // A link was followed here in place of a new window: the history goes once its page is shown.
    bool replacesHistory = false;
    bool completedOnce = false;
};
