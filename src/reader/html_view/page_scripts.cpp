#include "html_view/page_scripts.h"

namespace {
// The engine ignores scroll="no". A style of the document's own scroll bars hides them, while
// the wheel, the keys and the touchpad still scroll the document (hidden overflow would not). It
// is a constructed style sheet, which a page's Content-Security-Policy does not refuse as it
// refuses a style element; the flag lives in this script's own world.
const QString kHideScrollBars = QStringLiteral(R"JS(
function hideScrollBars() {
  if (window.lumoraScrollBarsHidden) return;
  window.lumoraScrollBarsHidden = true;
  var rule = 'html::-webkit-scrollbar, body::-webkit-scrollbar { display: none !important; }';
  var sheet = new CSSStyleSheet();
  sheet.replaceSync(rule);
  document.adoptedStyleSheets = document.adoptedStyleSheets.concat([sheet]);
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
                          "  hideScrollBars();\n"
                          "})();")
        .arg(kHideScrollBars);
}

QString PageScripts::forWebPagesOnly(const QString &script) {
    // The engine reads a user script's own header, as browser extensions write it.
    return QStringLiteral("// ==UserScript==\n"
                          "// @exclude file:*\n"
                          "// ==/UserScript==\n") +
           script;
}

QString PageScripts::nameDocument(const QString &name) {
    return QStringLiteral("document.documentElement.setAttribute('aria-label', %1);")
        .arg(javaScriptString(name));
}

QString PageScripts::newsPageLook(bool dark) {
    return QStringLiteral(R"JS(
(function () {
  var look = '%1';
  function marked() {
    return !!document.querySelector('head > meta[name="generator"][content="newsd"]');
  }
  function apply() { document.documentElement.setAttribute('data-theme', look); }
  if (document.head && marked()) { apply(); return; }
  if (document.body) return;
  // The mark stands in the head; once the body has begun, it will not come.
  var watch = new MutationObserver(function () {
    if (marked()) { watch.disconnect(); apply(); }
    else if (document.body) watch.disconnect();
  });
  watch.observe(document, {childList: true, subtree: true});
})();
)JS")
        .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
}

QString PageScripts::frameReport(const QString &token) {
    return QStringLiteral(R"JS(
(function () {%1
  var token = %2;
  function report(event, href, news) {
    console.log(token + JSON.stringify({event: event, top: window === window.top, body: !!document.body,
                                        url: String(location.href), title: String(document.title),
                                        href: href, news: !!news}));
  }
  var body = document.body;
  if (body && String(body.getAttribute('scroll') || '').toLowerCase() === 'no')
    hideScrollBars();
  report('ready');
  // The engine moves the focus into a page that has none of the keyboard's only for a screen
  // reader's focus action; a page's own focus() waits until the page has the keyboard.
  document.addEventListener('focusin', function () { report('focus'); }, true);
  // Told before the engine asks for the new window that a link opens (the mouse or Enter).
  document.addEventListener('click', function (event) {
    var link = event.target instanceof Element ? event.target.closest('a[href]') : null;
    if (link && typeof link.href === 'string') report('link', link.href);
  }, true);
  // Told whenever the pointer or the keyboard comes to another link that opens elsewhere: the
  // pane it opens in can get ready for it before the click. Whether this is one of the news
  // server's own pages goes with it.
  var aimedAt = null;
  function aim(event) {
    var link = event.target instanceof Element ? event.target.closest('a[href]') : null;
    if (!link || link === aimedAt) return;
    var target = String(link.target || '').toLowerCase();
    if (!target || target === '_self' || target === '_top' || target === '_parent') return;
    aimedAt = link;
    var news = !!document.querySelector('head > meta[name="generator"][content="newsd"]');
    report('aim', link.href, news);
  }
  document.addEventListener('mousemove', aim, true);
  document.addEventListener('focusin', aim, true);
  if (document.readyState === 'complete') report('load');
  else window.addEventListener('load', function () { report('load'); });
})();
)JS")
        .arg(kHideScrollBars, javaScriptString(token));
}

QString PageScripts::warmUp() {
    return QStringLiteral(R"JS(
(function () {
  var text = document.createElement('span');
  text.style.position = 'absolute';
  text.textContent = '\u65b0\u95fb\u9605\u8bfb\uff0c\u4eca\u65e5\u8981\u95fb\u3002 News 2026';
  document.documentElement.appendChild(text);
  var width = text.offsetWidth;
  text.style.fontWeight = 'bold';
  width += text.offsetWidth;
  text.remove();
  return width;
})();
)JS");
}
