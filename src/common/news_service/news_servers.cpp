// The two news servers this build reads from, fixed when it is configured.
#include "news_service/news_service.h"

const QByteArray PrimaryNewsBase = QByteArrayLiteral(LUMORA_PRIMARY_NEWS_BASE);
const QByteArray MirrorNewsBase = QByteArrayLiteral(LUMORA_MIRROR_NEWS_BASE);
