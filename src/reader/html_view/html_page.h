#pragma once
// The engine page behind a pane: reports every frame's load through a script of our own,
// which the page's scripts can neither see nor imitate, refuses every permission, and tells
// the navigations the program asked for from those the page or the user started. It also gives
// the news server's own pages the skin's look, light or dark.
#include <QUrl>
#include <QWebEnginePage>

class HtmlPage : public QWebEnginePage {
    Q_OBJECT

public:
    explicit HtmlPage(QWebEngineProfile *profile, QObject *parent = nullptr);

    // Whether url is where the last navigation that the program asked for (a load() of its own,
    // followed through its redirects) was heading, and that navigation has shown no document yet.
    // An answer there that turns into a download answers the program, not the user.
    bool isProgramNavigationTo(const QUrl &url) const;
    // The program's navigation has shown its document (or its error page): it is over.
    void programNavigationEnded() { m_programNavigation.clear(); }
    // Opens here a link that a page asked to open in a new window. It is the user's navigation,
    // as a link's is: an answer that is a file downloads.
    void openLink(const QUrl &url);
    // The look of the news server's pages, from now on and on the page shown.
    void setNewsPageLook(bool dark);
    // While set, the top document keeps to site's scheme, host and port: a navigation elsewhere
    // (a redirect, say) is refused. For a page loaded before anyone asked to see it. Empty lifts it.
    void confineTo(const QUrl &site) { m_site = site; }

signals:
    // JSON: {"event": "ready"|"load"|"focus"|"link"|"aim", "top": bool, "body": bool, "url": text,
    // "title": text, "href": the link's address (link, aim), "news": a news server's page (aim)}
    void frameReport(const QString &json);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;

private:
    QUrl m_programNavigation;
    QUrl m_site;
    // The link asked for by openLink() until its navigation starts.
    QUrl m_openedLink;
};
