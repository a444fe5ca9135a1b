#include "html_view/html_page.h"

#include "html_view/page_scripts.h"
#include "html_view/same_origin.h"

#include <QRandomGenerator>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <utility>

namespace {
const QString kScriptName = QStringLiteral("lumora-frame-report");
const QString kLookScriptName = QStringLiteral("lumora-news-page-look");

// Changes every run; the report script runs in a world of its own, out of the pages' reach.
const QString &reportToken() {
    static const QString token = QStringLiteral("\x01lumora:%1:")
                                     .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    return token;
}
} // namespace

HtmlPage::HtmlPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent) {
    QWebEngineScript script;
    script.setName(kScriptName);
    script.setSourceCode(PageScripts::forWebPagesOnly(PageScripts::frameReport(reportToken())));
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    scripts().insert(script);

    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl &origin, Feature feature) {
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
}

void HtmlPage::setNewsPageLook(bool dark) {
    for (const QWebEngineScript &old : scripts().find(kLookScriptName))
        scripts().remove(old);
    QWebEngineScript script;
    script.setName(kLookScriptName);
    script.setSourceCode(PageScripts::forWebPagesOnly(PageScripts::newsPageLook(dark)));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    scripts().insert(script);
    if (!url().isEmpty() && !url().isLocalFile())
        runJavaScript(script.sourceCode(), QWebEngineScript::ApplicationWorld);
}

bool HtmlPage::isProgramNavigationTo(const QUrl &url) const {
    return !m_programNavigation.isEmpty() && m_programNavigation == url;
}

void HtmlPage::openLink(const QUrl &url) {
    m_openedLink = url;
    load(url);
}

bool HtmlPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) {
    if (isMainFrame && !m_site.isEmpty() && !sameOrigin(url, m_site))
        return false;
    if (isMainFrame) {
        // load() and setHtml() arrive as typed navigations; no page can start one. Link clicks,
        // scripts, forms, history and reloads are the page's or the user's doing, and so are the
        // links that openLink() loads.
        if (type == NavigationTypeTyped && url == std::exchange(m_openedLink, {}))
            m_programNavigation.clear();
        else if (type == NavigationTypeTyped)
            m_programNavigation = url;
        else if (type == NavigationTypeRedirect && !m_programNavigation.isEmpty())
            m_programNavigation = url;
        else
            m_programNavigation.clear();
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

void HtmlPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int,
                                        const QString &) {
    if (message.startsWith(reportToken()))
        emit frameReport(message.mid(reportToken().size()));
}
