#pragma once
// An article as the reader's article pane shows it: the news server's own page, in the reader's
// look, with no code of the publisher's: title, source, time, byline, lead image, the cleaned
// text, and a link to the publisher's page. Its policy allows its stylesheet and this server's
// images, nothing else. Its stylesheet holds a light and a dark look: the dark one when the
// system prefers it, or when the root element says data-theme="dark".
#include "web_page/served_page.h"

#include <QDateTime>
#include <QString>

struct ArticleView {
    QString title;
    QString source;      // the feed's name
    QString author;      // may be empty
    QDateTime published; // invalid when unknown
    QString link;        // the publisher's page
    QString leadImage;   // an address on this server, may be empty
    QString html;        // the cleaned body, already safe to place as it is
};

ServedPage articlePage(const ArticleView &article);

// What the reader sees instead of an article whose address points inside the network (the
// machine itself or its local network): the address as plain text, and no way to go there.
ServedPage insideAddressPage(const QString &address);
