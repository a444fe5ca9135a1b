#include "article_extraction/block_scoring.h"

#include "article_extraction/boilerplate.h"
#include "article_extraction/text_measure.h"

#include <algorithm>
#include <cmath>

namespace {

struct Stats {
    TextAmount text; // the whole subtree
    int linkChars = 0;
    TextAmount own; // text whose nearest block is this element
    int ownLinkChars = 0;
    int prose = 0; // text of the subtree's prose paragraphs (enough text, few links)
    double score = 0;
    bool candidate = false;
};

// Blocks whose text belongs to the block around them (a paragraph gives its score to its parent).
bool isParagraph(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_P:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_FIGCAPTION:
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_ADDRESS:
        return true;
    default:
        return false;
    }
}

double tagBase(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_MAIN:
        return 5;
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_TD:
    case GUMBO_TAG_BLOCKQUOTE:
        return 3;
    case GUMBO_TAG_ADDRESS:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_FORM:
        return -3;
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_TH:
        return -5;
    default:
        return 0;
    }
}

double linkDensity(const Stats &s) {
    const int length = s.text.weighted();
    return length > 0 ? std::min(1.0, double(s.linkChars) / length) : 0;
}

bool endsSentence(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    const QChar last = t.back();
    return last == u'.' || last == u'。' || last == u'！' || last == u'？' || last == u'!' || last == u'?' ||
           last == u'”' || last == u'"';
}

} // namespace

ArticleChoice chooseArticle(const DomTree &tree, int preferred, bool useClassWeights) {
    ArticleChoice choice;
    const size_t count = tree.nodes.size();
    if (tree.body < 0 || count == 0)
        return choice;
    std::vector<Stats> stats(count);
    std::vector<int> blockOf(count, -1);
    std::vector<quint8> inLink(count, 0);
    std::vector<quint8> removed(count, 0);
    // Forward: removal, links and the nearest block of every node (parents come first).
    for (size_t i = 1; i < count; ++i) {
        const DomNode &node = tree.nodes[i];
        const size_t parent = size_t(node.parent);
        removed[i] = removed[parent] || node.removed;
        inLink[i] = inLink[parent] || node.isElement(GUMBO_TAG_A);
        if (node.kind == DomNode::Element && !isInlineTag(node.tag))
            blockOf[i] = int(i);
        else
            blockOf[i] = blockOf[parent];
    }
    // Backward: text amounts, children before parents.
    for (size_t i = count; i-- > 1;) {
        if (removed[i])
            continue;
        const DomNode &node = tree.nodes[i];
        if (node.kind == DomNode::Text) {
            const TextAmount amount = measureText(node.text);
            if (amount.chars == 0)
                continue;
            stats[i].text = amount;
            if (inLink[i])
                stats[i].linkChars = amount.weighted();
            const int block = blockOf[i];
            if (block >= 0) {
                stats[size_t(block)].own += amount;
                if (inLink[i])
                    stats[size_t(block)].ownLinkChars += amount.weighted();
            }
        }
        Stats &parent = stats[size_t(node.parent)];
        parent.text += stats[i].text;
        parent.linkChars += stats[i].linkChars;
    }
    // Every block with enough text of its own gives a score to itself or its parent and a
    // share of it to the blocks above.
    const auto touch = [&](int n) {
        Stats &s = stats[size_t(n)];
        if (!s.candidate) {
            s.candidate = true;
            const DomNode &node = tree.nodes[size_t(n)];
            s.score = tagBase(node.tag) + (useClassWeights ? classIdWeight(node) : 0);
            if (node.tag == GUMBO_TAG_ARTICLE)
                s.score += 10;
            if (n == preferred)
                s.score += 40;
        }
    };
    for (size_t i = 1; i < count; ++i) {
        if (removed[i] || blockOf[i] != int(i))
            continue;
        const DomNode &node = tree.nodes[i];
        if (node.tag == GUMBO_TAG_BODY || node.tag == GUMBO_TAG_HTML)
            continue;
        const Stats &s = stats[i];
        const int length = s.own.weighted();
        if (length < 25)
            continue;
        const double ownLinks = std::min(1.0, double(s.ownLinkChars) / length);
        if (ownLinks > 0.5)
            continue; // a row of links, not prose
        stats[i].prose += length;
        double score = 1 + s.own.commas + std::min(length / 100.0, 3.0);
        if (s.own.cjk * 2 > s.own.chars)
            score += std::min(s.own.stops, 10) * 0.5; // Chinese prose: sentence ends, few spaces
        score *= (1 - ownLinks);
        int target = isParagraph(node.tag) ? node.parent : int(i);
        for (int level = 0; level < 5 && target > 0; ++level) {
            const DomNode &t = tree.nodes[size_t(target)];
            if (t.kind != DomNode::Element || t.tag == GUMBO_TAG_HTML)
                break;
            touch(target);
            stats[size_t(target)].score += level == 0 ? score : level == 1 ? score / 2 : score / (level * 3);
            target = t.parent;
        }
    }
    // Prose sums up the tree.
    for (size_t i = count; i-- > 1;)
        if (!removed[i])
            stats[size_t(tree.nodes[i].parent)].prose += stats[i].prose;
    // The best block, its own links discounting it.
    int top = -1;
    double best = -1e9;
    std::vector<std::pair<double, int>> ranked;
    for (size_t i = 1; i < count; ++i) {
        Stats &s = stats[i];
        if (!s.candidate)
            continue;
        s.score *= (1 - linkDensity(s));
        ranked.emplace_back(s.score, int(i));
        if (s.score > best) {
            best = s.score;
            top = int(i);
        }
    }
    if (top < 0) {
        // Not one paragraph of prose: a short page. Its <article>, <main> or body, unless that is
        // mostly links (a menu).
        int fallback = tree.body;
        for (size_t i = size_t(tree.body); i < size_t(tree.nodes[size_t(tree.body)].end); ++i)
            if (!removed[i] &&
                (tree.nodes[i].isElement(GUMBO_TAG_ARTICLE) || tree.nodes[i].isElement(GUMBO_TAG_MAIN))) {
                fallback = int(i);
                break;
            }
        const Stats &s = stats[size_t(fallback)];
        if (s.text.chars > 0 && linkDensity(s) < 0.5) {
            choice.top = fallback;
            choice.roots = {fallback};
        }
        return choice;
    }
    // Several good blocks under one ancestor: the article is split; take the ancestor.
    std::sort(ranked.begin(), ranked.end(), std::greater<>());
    {
        std::vector<int> alternatives;
        for (size_t k = 1; k < ranked.size() && k < 5; ++k)
            if (ranked[k].first >= best * 0.75)
                alternatives.push_back(ranked[k].second);
        if (alternatives.size() >= 3) {
            for (int parent = tree.nodes[size_t(top)].parent; parent > 0 && parent != tree.body;
                 parent = tree.nodes[size_t(parent)].parent) {
                int inside = 0;
                for (const int a : alternatives)
                    if (a > parent && a < tree.nodes[size_t(parent)].end)
                        ++inside;
                if (inside >= 3) {
                    top = parent;
                    break;
                }
            }
        }
    }
    // A parent that scores higher than the block carries more of the article.
    {
        double last = stats[size_t(top)].score;
        const double threshold = last / 3;
        for (int parent = tree.nodes[size_t(top)].parent; parent > 0 && parent != tree.body;
             parent = tree.nodes[size_t(parent)].parent) {
            if (!stats[size_t(parent)].candidate)
                continue;
            const double score = stats[size_t(parent)].score;
            if (score < threshold)
                break;
            if (score > last) {
                top = parent;
                break;
            }
            last = score;
        }
    }
    // An only child stands for its parent.
    for (int parent = tree.nodes[size_t(top)].parent; parent > 0 && parent != tree.body;
         parent = tree.nodes[size_t(parent)].parent) {
        int elements = 0;
        for (const int c : tree.nodes[size_t(parent)].children)
            if (!removed[size_t(c)] &&
                (tree.nodes[size_t(c)].kind == DomNode::Element || stats[size_t(c)].text.chars > 0))
                ++elements;
        if (elements != 1)
            break;
        top = parent;
    }
    // An ancestor that adds much prose and few links holds more of the article (an introduction
    // in a block of its own, the article split around a figure).
    // A wrapper that adds next to nothing (a "read more" link, an empty advertisement) is looked
    // through to the ancestor above it.
    for (int step = 0, parent = top; step < 4; ++step) {
        parent = tree.nodes[size_t(parent)].parent;
        if (parent <= 0 || parent == tree.body || top == tree.body)
            break;
        const Stats &inner = stats[size_t(top)], &outer = stats[size_t(parent)];
        const int extraProse = outer.prose - inner.prose;
        const int extraText = outer.text.weighted() - inner.text.weighted();
        const int extraLinks = outer.linkChars - inner.linkChars;
        if (extraProse >= std::max(100, inner.prose * 3 / 10) && extraProse * 10 >= extraText * 8 &&
            extraLinks * 10 <= extraText)
            top = parent;
        else if (extraText >= 40)
            break;
    }
    choice.top = top;
    // Siblings that look like more of the article join it.
    const int parent = tree.nodes[size_t(top)].parent;
    if (parent <= 0 || top == tree.body) {
        choice.roots = {top};
        return choice;
    }
    const double topScore = stats[size_t(top)].candidate ? stats[size_t(top)].score : 0;
    const double threshold = std::max(10.0, topScore * 0.2);
    const QString topClass = tree.nodes[size_t(top)].attribute(u"class");
    for (const int sibling : tree.nodes[size_t(parent)].children) {
        if (removed[size_t(sibling)])
            continue;
        if (sibling == top) {
            choice.roots.push_back(sibling);
            continue;
        }
        const DomNode &node = tree.nodes[size_t(sibling)];
        const Stats &s = stats[size_t(sibling)];
        if (node.kind != DomNode::Element) {
            continue;
        }
        double bonus = 0;
        if (!topClass.isEmpty() && node.attribute(u"class") == topClass)
            bonus = topScore * 0.2;
        if (s.candidate && s.score + bonus >= threshold) {
            choice.roots.push_back(sibling);
            continue;
        }
        const bool paragraphLike =
            node.tag == GUMBO_TAG_P || (!isInlineTag(node.tag) && (s.own.chars * 10 >= s.text.chars * 9 ||
                                                                   s.prose * 10 >= s.text.weighted() * 9));
        if (!paragraphLike)
            continue;
        const int length = s.text.weighted();
        const double density = linkDensity(s);
        if (length > 80 && density < 0.25)
            choice.roots.push_back(sibling);
        else if (length > 0 && length <= 80 && density == 0 && endsSentence(subtreeText(tree, sibling)))
            choice.roots.push_back(sibling);
    }
    return choice;
}
