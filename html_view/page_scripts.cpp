#include "html_view/page_scripts.h"

namespace {
// The engine ignores scroll="no"; hidden overflow on both the root and the body does the same.
const QString kHideOverflow = QStringLiteral(R"JS(
function hideOverflow(body) {
  document.documentElement.style.setProperty('overflow', 'hidden', 'important');
  body.style.setProperty('overflow', 'hidden', 'important');
}
)JS");

// A JavaScript string literal for text, safe for any character.
QString javaScriptString(const QString &text) {
    QString literal = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            literal += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            literal += c;
    }
    return literal + QLatin1Char('"');
}
} // namespace

QString PageScripts::hideScrollBars() {
    return QStringLiteral("(function () {%1\n"
                          "  var body = document.body;\n"
                          "  if (!body) return;\n"
                          "  body.setAttribute('scroll', 'no');\n"
                          "  hideOverflow(body);\n"
                          "})();")
        .arg(kHideOverflow);
}

QString PageScripts::frameReport(const QString &token) {
    return QStringLiteral(R"JS(
(function () {%1
  var token = %2;
  function report(event) {
    console.log(token + JSON.stringify({event: event, top: window === window.top,
                                        body: !!document.body, url: String(location.href)}));
  }
  var body = document.body;
  if (body && String(body.getAttribute('scroll') || '').toLowerCase() === 'no')
    hideOverflow(body);
  report('ready');
  if (document.readyState === 'complete') report('load');
  else window.addEventListener('load', function () { report('load'); });
})();
)JS")
        .arg(kHideOverflow, javaScriptString(token));
}
