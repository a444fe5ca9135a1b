#include "headline_pages/headline_page.h"

#include "headline_pages/page_markup.h"
#include "news_service/news_service.h"

namespace {

const QByteArray Style = twoLookStyle(
    "--bg:#fff;--fg:#333;--bar:#b52a1f;--bar-fg:#fff;--bar-note:#fbe3df;--rule:#d5d5d5;--link:#15377e;"
    "--hover:#c00;--muted:#888;--source:#b52a1f;--notice:#666",
    "--bg:#1f1f22;--fg:#d8d8d8;--bar:#6e1f18;--bar-fg:#f3f3f3;--bar-note:#e8c4bd;--rule:#3a3a3e;"
    "--link:#8fb4ff;--hover:#ff8a80;--muted:#9a9a9a;--source:#e0a040;--notice:#a0a0a0",
    "html,body{margin:0;padding:0;background:var(--bg)}"
    "body{font:12px/18px \"WenQuanYi Zen Hei\",\"Noto Sans CJK SC\",SimSun,sans-serif;color:var(--fg)}"
    "header{display:flex;justify-content:space-between;align-items:baseline;height:22px;padding:0 8px;"
    "background:var(--bar);color:var(--bar-fg)}"
    "h1{margin:0;font-size:14px;line-height:22px;font-weight:bold}"
    "header p{margin:0;font-size:12px;color:var(--bar-note)}"
    "ol{list-style:none;margin:0;padding:0 8px 4px;display:grid;grid-template-columns:1fr "
    "1fr;column-gap:18px}"
    "li{min-width:0;padding:3px 0 2px;border-bottom:1px dotted var(--rule)}"
    "li a{display:block;overflow:hidden;white-space:nowrap;text-overflow:ellipsis;font-size:13px;"
    "line-height:19px;color:var(--link);text-decoration:none}"
    "li a:hover{color:var(--hover);text-decoration:underline}"
    "li "
    "p{margin:0;overflow:hidden;white-space:nowrap;text-overflow:ellipsis;color:var(--muted);line-height:"
    "17px}"
    "li p span{color:var(--source);margin-right:6px}"
    ".notice{padding:8px 12px;line-height:20px}"
    ".notice p{margin:0 0 4px}"
    ".notice ul{margin:0;padding:0 0 0 18px;color:var(--notice)}");

QByteArray header(const QString &caption, const QString &note) {
    return "<header><h1>" + escapedHtml(caption) + "</h1><p>" + escapedHtml(note) + "</p></header>\n";
}

} // namespace

QString shownTime(const QDateTime &time) {
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("MM-dd HH:mm")) : QString();
}

ServedPage headlinePage(const QString &caption, const QList<Headline> &headlines, const QDateTime &updated) {
    QString note = QStringLiteral("%1 条新闻").arg(headlines.size());
    if (updated.isValid())
        note = QStringLiteral("更新于 %1 · ").arg(shownTime(updated)) + note;
    QByteArray html = header(caption, note) + "<ol>\n";
    for (const Headline &headline : headlines) {
        QString meta = headline.source;
        if (headline.published.isValid())
            meta += (meta.isEmpty() ? QString() : QStringLiteral(" ")) + shownTime(headline.published);
        html += "<li><a href=\"" + escapedHtml(headline.link) + "\" target=\"_blank\">" +
                escapedHtml(headline.title) + "</a><p><span>" + escapedHtml(meta) + "</span>" +
                escapedHtml(headline.summary) + "</p></li>\n";
    }
    return htmlPage(SentinelTitle, Style, html + "</ol>\n");
}

ServedPage noticePage(const QString &caption, const QString &why, const QStringList &details) {
    QByteArray html = header(caption, QStringLiteral("暂无新闻")) + "<div class=\"notice\"><p>" +
                      escapedHtml(why) + "</p>\n";
    if (!details.isEmpty()) {
        html += "<ul>\n";
        for (const QString &detail : details)
            html += "<li>" + escapedHtml(detail) + "</li>\n";
        html += "</ul>\n";
    }
    return htmlPage(SentinelTitle, Style, html + "</div>\n");
}
