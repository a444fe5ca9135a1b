#pragma once
// The markup of an article as the news server hands it on: only the elements and attributes a
// reader needs, links and images as absolute web addresses, everything else dropped or unwrapped.
// Thread-safe; no network.
#include <QString>
#include <QUrl>

#include <functional>

struct SanitizePolicy {
    QUrl pageUrl; // base for relative links and images
    // Maps an image's absolute http(s) address to the address it will be served from (the news
    // server's own stored copy). An empty result drops the image. Default: drops every image.
    std::function<QString(const QUrl &)> imageAddress;
};

// html is a fragment or a whole page (only what a body would show counts). The result is well-formed, parses
// back to the same elements, and sanitizing it again gives it unchanged as long as imageAddress
// maps its own results to themselves.
QString sanitizeArticleHtml(const QString &html, const SanitizePolicy &policy);
