#include "article_extraction/extracted_article.h"

bool ExtractedArticle::found() const {
    return !text.trimmed().isEmpty();
}
