#include "headline_pages/article_page.h"

#include "headline_pages/page_markup.h"

namespace {

// Colours as variables: one rule set, two looks.
const QByteArray Style = twoLookStyle(
    "--bg:#fff;--fg:#222;--muted:#777;--rule:#ddd;--link:#15377e;--accent:#b52a1f;--quote:#f4f4f4",
    "--bg:#1f1f22;--fg:#e4e4e4;--muted:#a0a0a0;--rule:#3a3a3e;--link:#8fb4ff;--accent:#e0a040;--quote:#"
    "2a2a2e",
    "html,body{margin:0;padding:0;background:var(--bg);color:var(--fg)}"
    "body{font:15px/1.75 \"WenQuanYi Zen Hei\",\"Noto Sans CJK SC\",SimSun,sans-serif;"
    "padding:10px 16px 24px;max-width:46em;overflow-wrap:anywhere}"
    "h1{font-size:20px;line-height:1.4;margin:4px 0 6px}"
    ".meta{font-size:12px;color:var(--muted);margin:0 0 10px;padding-bottom:6px;border-bottom:2px solid "
    "var(--accent)}"
    ".meta span+span:before{content:\" · \"}"
    "p{margin:0 0 .9em}"
    "h2,h3,h4,h5,h6{font-size:16px;margin:1.2em 0 .5em}"
    "img{max-width:100%;height:auto}"
    "figure{margin:1em 0}figcaption{font-size:12px;color:var(--muted)}"
    "blockquote{margin:1em 0;padding:4px 12px;background:var(--quote);border-left:3px solid var(--rule)}"
    "pre{white-space:pre-wrap;background:var(--quote);padding:6px}"
    "table{border-collapse:collapse}td,th{border:1px solid var(--rule);padding:2px 6px}"
    "a{color:var(--link)}"
    ".original{margin-top:18px;padding-top:8px;border-top:1px solid var(--rule);font-size:13px}"
    ".notice{color:var(--muted)}");

} // namespace

ServedPage articlePage(const ArticleView &article) {
    QByteArray meta;
    if (!article.source.isEmpty())
        meta += "<span>" + escapedHtml(article.source) + "</span>";
    if (article.published.isValid())
        meta += "<span>" +
                escapedHtml(article.published.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))) +
                "</span>";
    if (!article.author.isEmpty())
        meta += "<span>" + escapedHtml(article.author) + "</span>";
    QByteArray body = "<article>\n<h1>" + escapedHtml(article.title) + "</h1>\n";
    if (!meta.isEmpty())
        body += "<p class=\"meta\">" + meta + "</p>\n";
    if (!article.leadImage.isEmpty() && !article.html.contains(article.leadImage))
        body += "<figure><img src=\"" + escapedHtml(article.leadImage) + "\" alt=\"\"></figure>\n";
    body += article.html.toUtf8() + "\n</article>\n";
    body += "<p class=\"original\"><a href=\"" + escapedHtml(article.link) +
            "\" rel=\"noopener noreferrer\">阅读原文</a></p>\n";
    return htmlPage(escapedHtml(article.title), Style, body, true);
}

ServedPage insideAddressPage(const QString &address) {
    const QByteArray body = "<h1>无法打开这篇文章</h1>\n<p "
                            "class=\"notice\">这篇文章的地址指向本机或内部网络，新闻服务器不会去取，"
                            "也不会把您带到那里：</p>\n<pre>" +
                            escapedHtml(address) + "</pre>\n";
    return htmlPage(QByteArrayLiteral("无法打开这篇文章"), Style, body);
}
