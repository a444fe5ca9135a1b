#include "headline_pages/headline_merge.h"

#include "feeds/web_address.h"

#include <QSet>

#include <algorithm>

namespace {

struct Candidate {
    const FeedItem *item;
    const FeedItems *feed;
    QDateTime order;
    qsizetype rank; // position in the feeds' own order
};

} // namespace

QDateTime itemTime(const FeedItem &item) {
    if (!item.published.isValid() || (item.seen.isValid() && item.seen < item.published))
        return item.seen;
    return item.published;
}

QList<Headline> mergeHeadlines(const QList<FeedItems> &feeds, int maxHeadlines, const QDateTime &notBefore) {
    std::vector<Candidate> candidates;
    qsizetype rank = 0;
    for (const FeedItems &feed : feeds) {
        for (const FeedItem &item : feed.items) {
            const QDateTime order = itemTime(item);
            if (notBefore.isValid() && order.isValid() && order < notBefore)
                continue;
            candidates.push_back({&item, &feed, order, rank++});
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        if (a.order.isValid() != b.order.isValid())
            return a.order.isValid();
        if (a.order != b.order)
            return a.order > b.order;
        return a.rank < b.rank;
    });
    QList<Headline> headlines;
    QSet<QString> seen;
    for (const Candidate &candidate : candidates) {
        if (headlines.size() >= maxHeadlines)
            break;
        const FeedItem &item = *candidate.item;
        const QString linkKey = QStringLiteral("link ") + addressKey(item.link);
        const QString idKey = item.id.isEmpty() ? QString() : QStringLiteral("id ") + item.id;
        const QString idAsLink =
            item.id.isEmpty() ? QString() : QStringLiteral("link ") + addressKey(item.id);
        if (seen.contains(linkKey) || (!idKey.isEmpty() && (seen.contains(idKey) || seen.contains(idAsLink))))
            continue;
        seen.insert(linkKey);
        if (!idKey.isEmpty()) {
            seen.insert(idKey);
            seen.insert(idAsLink);
        }
        headlines.append({item.title, item.link, candidate.feed->source, item.summary, item.published,
                          candidate.feed->address});
    }
    return headlines;
}
