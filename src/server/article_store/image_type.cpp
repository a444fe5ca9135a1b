#include "article_store/image_type.h"

ImageType imageTypeOf(const QByteArray &bytes) {
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return {QStringLiteral("png"), "image/png"};
    if (bytes.startsWith("\xff\xd8\xff"))
        return {QStringLiteral("jpg"), "image/jpeg"};
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return {QStringLiteral("gif"), "image/gif"};
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return {QStringLiteral("webp"), "image/webp"};
    return {};
}
