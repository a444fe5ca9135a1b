#include "html_view/error_page.h"

namespace {
// The engine's network error numbers (Chromium's net error list) that a reader meets.
enum NetError {
    TimedOut = -7,
    ConnectionClosed = -100,
    ConnectionReset = -101,
    ConnectionRefused = -102,
    ConnectionAborted = -103,
    ConnectionFailed = -104,
    NameNotResolved = -105,
    InternetDisconnected = -106,
    AddressUnreachable = -109,
    ConnectionTimedOut = -118,
    NameResolutionFailed = -137,
    InvalidUrl = -300,
    TooManyRedirects = -310,
    InvalidResponse = -320,
    EmptyResponse = -324,
    InvalidHttpResponse = -370,
};

QString explanationOf(int code) {
    switch (code) {
    case ConnectionRefused:
        return QStringLiteral("服务器拒绝了连接，它可能没有运行。请稍后按 F5 重试，或者重新选择栏目；"
                              "一直如此时，请告诉服务器的管理员。");
    case NameNotResolved:
    case NameResolutionFailed:
        return QStringLiteral("找不到这个服务器，网络可能没有连通。请检查网络连接后按 F5 重试；"
                              "网络正常时，请告诉服务器的管理员。");
    case ConnectionClosed:
    case ConnectionReset:
    case ConnectionAborted:
    case EmptyResponse:
        return QStringLiteral("服务器中断了连接，网页没有传送过来。请稍后按 F5 重试，或者重新选择栏目。");
    case TimedOut:
    case ConnectionTimedOut:
        return QStringLiteral("服务器长时间没有响应。请检查网络连接，稍后按 F5 重试。");
    case TooManyRedirects:
        return QStringLiteral(
            "这个网页不停地转向别的地址，无法打开。请稍后按 F5 重试，或者告诉服务器的管理员。");
    case InternetDisconnected:
    case AddressUnreachable:
    case ConnectionFailed:
        return QStringLiteral("无法连接到服务器所在的网络。请检查网络连接后按 F5 重试。");
    case InvalidUrl:
        return QStringLiteral(
            "这个网页的地址无效，无法打开。请重新选择栏目；一直如此时，请检查 config.ini 中的 "
            "newsurl，或者告诉服务器的管理员。");
    case InvalidResponse:
    case InvalidHttpResponse:
        return QStringLiteral("服务器的回答无法识别。请稍后按 F5 重试，或者告诉服务器的管理员。");
    default:
        return QStringLiteral("无法打开这个网页。请检查网络连接，稍后按 F5 重试，或者重新选择栏目。");
    }
}
} // namespace

LoadFailure describeNetError(int code, const QString &engineText) {
    const QString name = engineText.isEmpty() ? QStringLiteral("net error") : engineText;
    return {explanationOf(code), QStringLiteral("%1 (%2)").arg(name).arg(code)};
}

LoadFailure LoadFailures::timedOut() {
    return {explanationOf(TimedOut), QStringLiteral("阅读器等待超时")};
}

LoadFailure LoadFailures::invalidAddress() {
    return {explanationOf(InvalidUrl), {}};
}

LoadFailure LoadFailures::rendererGone() {
    return {QStringLiteral("显示这个网页的进程意外终止了。请按 F5 重新加载。"), {}};
}

LoadFailure LoadFailures::unshowable(const QString &mimeType) {
    return {
        QStringLiteral(
            "这个地址给出的是阅读器无法显示的文件。请在网页中右击指向它的链接，选择“链接另存为”保存下来。"),
        mimeType};
}

QString errorPageHtml(const QUrl &failedUrl, const LoadFailure &failure) {
    const QString title = QString::fromUtf16(kErrorPageTitle);
    const QString address = failedUrl.toDisplayString().toHtmlEscaped();
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                          "<body style=\"font:12px sans-serif;margin:8px;background:#fff;color:#333\">"
                          "<div style=\"font-size:14px;font-weight:bold;color:#1453BA\">%1</div>"
                          "<div style=\"margin-top:6px\">%2</div>"
                          "<div style=\"margin-top:4px;color:#777\">%3</div>"
                          "<div style=\"margin-top:6px;font-size:10px;color:#999\">%4</div></body></html>")
        .arg(title, failure.explanation.toHtmlEscaped(), address, failure.code.toHtmlEscaped());
}
