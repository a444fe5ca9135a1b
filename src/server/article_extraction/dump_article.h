#pragma once
// newsd --dump-article: the article extracted from one page, as JSON on standard output.
#include <QString>
#include <QUrl>

// fileOrUrl: a file path or a file: URL; pageUrl: the page's own address (links resolve against
// it), the file's when empty. Prints articleJson and a newline. Returns 0 with an article, 1 with
// none (the JSON still printed), 2 when the file cannot be read or is an http(s) address (not
// fetched yet), with a message on standard error.
int dumpArticle(const QString &fileOrUrl, const QUrl &pageUrl);
