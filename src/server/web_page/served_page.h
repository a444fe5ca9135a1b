#pragma once
// A page as the server answers it. Whoever builds a page decides its policy once, here; the page
// carries it to the connection that sends it (as header fields) and to the file that is written
// (the markup declares the same policy in its head).
#include "web_page/http_headers.h"

struct ServedPage {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QByteArray contentSecurityPolicy; // empty: the page promises none
    bool noReferrer = true;           // links from it send no Referer
    HttpHeaders extraHeaders;         // further fields, such as Location

    // Every field the page's answer carries besides the length and the connection's own.
    HttpHeaders headers() const;
};
