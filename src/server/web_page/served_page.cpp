#include "web_page/served_page.h"

QByteArray headerValue(const HttpHeaders &headers, QByteArrayView name) {
    for (const auto &[key, value] : headers)
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

HttpHeaders ServedPage::headers() const {
    HttpHeaders fields;
    if (!contentType.isEmpty())
        fields.append({QByteArrayLiteral("Content-Type"), contentType});
    if (!contentSecurityPolicy.isEmpty())
        fields.append({QByteArrayLiteral("Content-Security-Policy"), contentSecurityPolicy});
    // A browser must not read a page of ours as anything but what its type says.
    fields.append({QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff")});
    if (noReferrer)
        fields.append({QByteArrayLiteral("Referrer-Policy"), QByteArrayLiteral("no-referrer")});
    fields += extraHeaders;
    return fields;
}
