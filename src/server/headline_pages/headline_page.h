#pragma once
// A category's headline page as the reader's headline pane shows it (745 × 145 pixels, scrolled
// when longer): titled with the agreed title, headlines in two columns, newest first, each a link
// that opens a new window, with its source, its time in this server's time zone and a line of
// its summary. Nothing from a feed becomes markup.
#include "headline_pages/headline_merge.h"
#include "web_page/served_page.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

// updated: when one of the category's feeds was last read; invalid when never.
ServedPage headlinePage(const QString &caption, const QList<Headline> &headlines, const QDateTime &updated);

// The page of a category that has no headline to show: why, in a sentence, and what each of its
// feeds last did. It carries the agreed title too: the server is working, and the other server,
// a copy of this one, would have nothing more to show.
ServedPage noticePage(const QString &caption, const QString &why, const QStringList &details);

// The time as the pages show it, in this server's time zone: "06-01 08:05".
QString shownTime(const QDateTime &time);
