#pragma once
// newsd --dump-article: the article extracted from one page, as JSON on standard output.
#include <QString>
#include <QUrl>

// fileOrUrl: a file path or a file: URL; pageUrl: the page's own address (links resolve against
// it), the file's when empty. Prints articleJson and a newline. Returns 0 with an article, 1 with
// none (the JSON still printed), 2 when the file cannot be read, with a message on standard error.
// It reads files only: an http(s) address gets a message and 2 (newsd fetches those itself, through
// its safe fetcher, before calling extractArticle).
int dumpArticle(const QString &fileOrUrl, const QUrl &pageUrl);
