#include "headline_pages/page_markup.h"

#include <QCryptographicHash>

QByteArray escapedHtml(const QString &text) {
    QByteArray out;
    const QByteArray utf8 = text.toUtf8();
    out.reserve(utf8.size() + 16);
    for (const char c : utf8) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

ServedPage htmlPage(const QByteArray &title, const QByteArray &style, const QByteArray &body,
                    bool ownImages) {
    const QByteArray hash = QCryptographicHash::hash(style, QCryptographicHash::Sha256).toBase64();
    ServedPage page;
    page.contentType = QByteArrayLiteral("text/html; charset=utf-8");
    page.contentSecurityPolicy = "default-src 'none'; style-src 'sha256-" + hash + "';" +
                                 (ownImages ? " img-src 'self';" : "") +
                                 " base-uri 'none'; form-action 'none'";
    page.body = "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
                "<meta http-equiv=\"Content-Security-Policy\" content=\"" +
                page.contentSecurityPolicy +
                "\">\n<meta name=\"referrer\" content=\"no-referrer\">\n"
                "<meta name=\"generator\" content=\"newsd\">\n<title>" +
                title + "</title>\n<style>" + style + "</style>\n</head>\n<body>\n" + body +
                "</body>\n</html>\n";
    return page;
}

QByteArray twoLookStyle(const QByteArray &light, const QByteArray &dark, const QByteArray &rules) {
    // color-scheme gives the engine's own parts (scroll bars, the canvas) the same look.
    const QByteArray darkVariables = "color-scheme:dark;" + dark;
    return ":root{color-scheme:light;" + light + "}:root[data-theme=dark]{" + darkVariables +
           "}@media (prefers-color-scheme:dark){:root:not([data-theme=light]){" + darkVariables + "}}" +
           rules;
}
