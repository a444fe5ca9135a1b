#pragma once
// What every page this server makes shares: text escaped for HTML, the stylesheet and the
// Content-Security-Policy that allows that stylesheet and nothing else to run or load.
#include <QByteArray>
#include <QString>

// Text for an element's content or a quoted attribute value.
QByteArray escapedHtml(const QString &text);

// The page's head and the opening of its body: charset, policy, referrer rule, the title, the style.
QByteArray pageHead(const QByteArray &title, const QByteArray &style);

// The policy for a page with this stylesheet: no script, no plug-in, no frame, no image, no form.
QByteArray contentSecurityPolicy(const QByteArray &style);
