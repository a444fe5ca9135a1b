#include "headline_pages/status_page.h"

#include "feeds/feeds_file.h"
#include "headline_pages/headline_merge.h"
#include "headline_pages/headline_page.h"
#include "headline_pages/page_markup.h"

namespace {

const QByteArray Style =
    QByteArrayLiteral("body{margin:8px;font:12px/18px \"WenQuanYi Zen Hei\",sans-serif;color:#222}"
                      "h1{font-size:15px;margin:0 0 6px}"
                      "table{border-collapse:collapse;width:100%}"
                      "th,td{border:1px solid #ccc;padding:2px 5px;text-align:left;vertical-align:top}"
                      "th{background:#eee}"
                      "td.n{text-align:right}"
                      ".bad{color:#b00}"
                      "td.a{word-break:break-all}");

QByteArray cell(const QString &text, const QByteArray &cls = {}) {
    return (cls.isEmpty() ? QByteArray("<td>") : "<td class=\"" + cls + "\">") + escapedHtml(text) + "</td>";
}

// A feed that has published nothing for a week has most likely stopped: say so, with the date.
QByteArray newestCell(const QDateTime &newest, const QDateTime &now) {
    if (!newest.isValid())
        return cell(QString());
    const QString date = newest.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
    if (newest < now.addDays(-StoppedDays))
        return cell(QStringLiteral("停止更新（最新 %1）").arg(date), "bad");
    return cell(shownTime(newest));
}

} // namespace

ServedPage statusPage(const QString &feedsFile, const QList<FeedStatus> &feeds, const QStringList &problems,
                      const QDateTime &now) {
    QByteArray html = "<h1>新闻服务器状态</h1>\n<p>订阅源文件：" + escapedHtml(feedsFile) + "，" +
                      QByteArray::number(feeds.size()) + " 个订阅源；现在 " + escapedHtml(shownTime(now)) +
                      "</p>\n";
    if (!problems.isEmpty()) {
        html += "<p class=\"bad\">订阅源文件中未采用的行：</p>\n<ul>\n";
        for (const QString &problem : problems)
            html += "<li>" + escapedHtml(problem) + "</li>\n";
        html += "</ul>\n";
    }
    html += "<table>\n<tr><th>栏目</th><th>订阅源</th><th>最近成功</th><th>最近错误</th><th>新闻条数</th>"
            "<th>最新新闻</th><th>下次取得</th></tr>\n";
    for (const FeedStatus &feed : feeds) {
        QString error;
        if (feed.lastFailure.isValid()) {
            error = shownTime(feed.lastFailure) + QStringLiteral(" ") + feed.lastError;
            if (feed.consecutiveFailures > 1)
                error += QStringLiteral("（连续 %1 次）").arg(feed.consecutiveFailures);
        }
        const QString page = categoryCaption(feed.page) + QStringLiteral(" ") + feed.page;
        html += "<tr>" + cell(page) + cell(feed.address, "a") +
                cell(feed.lastSuccess.isValid() ? shownTime(feed.lastSuccess) : QStringLiteral("从未")) +
                cell(error + (feed.refusedArticles > 0
                                  ? QStringLiteral("%1篇文章指向内部网络，未取").arg(feed.refusedArticles)
                                  : QString()),
                     feed.consecutiveFailures > 0 || feed.refusedArticles > 0 ? "bad" : QByteArray()) +
                cell(QString::number(feed.headlines), "n") + newestCell(feed.newestItem, now) +
                cell(feed.nextFetch.isValid() ? shownTime(feed.nextFetch) : QStringLiteral("正在取得")) +
                "</tr>\n";
    }
    return htmlPage("newsd 状态", Style, html + "</table>\n");
}
