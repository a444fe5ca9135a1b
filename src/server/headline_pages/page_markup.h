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
ServedPage htmlPage(const QByteArray &title, const QByteArray &style, const QByteArray &body,
                    bool ownImages = false);
