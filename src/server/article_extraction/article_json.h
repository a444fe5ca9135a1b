#pragma once
// An extracted article as one JSON object, and back: how a worker process hands its result over.
#include "article_extraction/extracted_article.h"

#include <QByteArray>

// {"title","author","published","lead_image","text","html"}, compact, UTF-8, no newline.
QByteArray articleJson(const ExtractedArticle &article);
// The reverse; missing or mistyped fields stay empty, and so does everything for bytes that are not
// one JSON object.
ExtractedArticle articleFromJson(const QByteArray &json);
