#pragma once
// What every page this server makes shares: text escaped for HTML, the stylesheet and the
// Content-Security-Policy that allows that stylesheet and nothing else to run or load.
#include "web_page/served_page.h"

#include <QByteArray>
#include <QString>

// Text for an element's content or a quoted attribute value.
QByteArray escapedHtml(const QString &text);

// A whole page: charset, policy, referrer rule, the title and the style in its head, then body
// (the markup inside <body>). Its policy, decided here, allows this stylesheet and nothing else to
// run or load: no script, no plug-in, no frame, no image, no form. The head declares the same
// policy, for a copy of the page read from a file.
// With ownImages, the policy also lets the page show images from this server (and nowhere else).
// The head names this server as the page's generator: the reader looks for that mark before it
// gives a page its dark look.
ServedPage htmlPage(const QByteArray &title, const QByteArray &style, const QByteArray &body,
                    bool ownImages = false);

// A stylesheet with two looks. light and dark give the same colour variables ("--bg:#fff;...");
// the dark ones hold when the root element says data-theme="dark" (the reader sets it under a
// dark skin), or when the system prefers dark and the root does not say data-theme="light".
// rules use only the variables for colours.
QByteArray twoLookStyle(const QByteArray &light, const QByteArray &dark, const QByteArray &rules);
