#include "article_extraction/boilerplate.h"

#include "article_extraction/text_measure.h"

#include <QHash>
#include <QStringList>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Parts of class and id names, lower case. A "part" matches anywhere in the name; a "word"
// matches one of the name's words (split at anything not a letter or digit).
const char16_t *const NegativeParts[] = {
    u"comment",      u"footer",    u"sidebar", u"related",    u"share",      u"sharing",    u"social",
    u"sponsor",      u"advert",    u"banner",  u"breadcrumb", u"menu",       u"navbar",     u"masthead",
    u"outbrain",     u"taboola",   u"promo",   u"popup",      u"newsletter", u"subscri",    u"widget",
    u"copyright",    u"paginat",   u"pager",   u"shoutbox",   u"skyscraper", u"disqus",     u"recommend",
    u"tuijian",      u"xiangguan", u"pinglun", u"fenxiang",   u"guanggao",   u"friendlink", u"toolbar",
    u"byline-share", u"cookie",    u"modal",   u"signup",     u"login",      u"shopping",   u"combx",
    u"contact",      u"scroll",    u"hidden",  u"nav-",       u"-nav",       u"_nav",       u"nav_"};
const char16_t *const NegativeWords[] = {u"nav",   u"ad",    u"ads",  u"foot",   u"header", u"hid",
                                         u"tags",  u"tag",   u"meta", u"rss",    u"print",  u"hot",
                                         u"rank",  u"links", u"gg",   u"dh",     u"media",  u"more",
                                         u"extra", u"aside", u"top",  u"bottom", u"info"};
const char16_t *const PositiveParts[] = {
    u"article", u"content",  u"entry",   u"hentry", u"post",     u"text",     u"body",      u"story",
    u"blog",    u"zhengwen", u"neirong", u"detail", u"artibody", u"maintext", u"main-text", u"article-body"};
const char16_t *const PositiveWords[] = {u"main", u"page",     u"news", u"con", u"cont",
                                         u"txt",  u"wenzhang", u"nr",   u"zw"};

const char16_t *const UnlikelyParts[] = {
    u"comment",   u"footer",       u"sidebar",    u"related",    u"share",    u"social",
    u"sponsor",   u"advert",       u"banner",     u"breadcrumb", u"menu",     u"masthead",
    u"popup",     u"newsletter",   u"subscri",    u"paginat",    u"pager",    u"disqus",
    u"community", u"remark",       u"replies",    u"skyscraper", u"gdpr",     u"agegate",
    u"cookie",    u"copyright",    u"friendlink", u"combx",      u"shoutbox", u"-ad-",
    u"ad-break",  u"supplemental", u"outbrain",   u"taboola",    u"navbar",   u"navigation"};
const char16_t *const UnlikelyWords[] = {u"nav",    u"ad",  u"ads",   u"foot",
                                         u"header", u"rss", u"extra", u"legends"};
const char16_t *const MaybeParts[] = {u"article", u"body", u"column", u"content", u"main", u"shadow",
                                      u"and",     u"text", u"post",   u"entry",   u"story"};

// Finds which of a list of name parts occur in a name; the parts are grouped by their first
// letter, so that a name is read once, not once per part. Built once, then only read.
class PartMatcher {
public:
    template <size_t N>
    explicit PartMatcher(const char16_t *const (&parts)[N], bool wholeWords) : wholeWords(wholeWords) {
        for (const char16_t *part : parts)
            buckets[bucketOf(part[0])].push_back(QStringView(part));
    }
    bool matches(QStringView name) const {
        for (qsizetype i = 0; i < name.size(); ++i) {
            if (wholeWords && i > 0 && name[i - 1].isLetterOrNumber())
                continue;
            for (const QStringView part : buckets[bucketOf(name[i].unicode())]) {
                if (name.size() - i < part.size() || name.sliced(i, part.size()) != part)
                    continue;
                const qsizetype end = i + part.size();
                if (!wholeWords || end == name.size() || !name[end].isLetterOrNumber())
                    return true;
            }
        }
        return false;
    }

private:
    static int bucketOf(char16_t c) { return c >= u'a' && c <= u'z' ? c - u'a' : 26; }
    bool wholeWords;
    std::vector<QStringView> buckets[27];
};

const PartMatcher &negativeParts() {
    static const PartMatcher m(NegativeParts, false);
    return m;
}
const PartMatcher &negativeWords() {
    static const PartMatcher m(NegativeWords, true);
    return m;
}
const PartMatcher &positiveParts() {
    static const PartMatcher m(PositiveParts, false);
    return m;
}
const PartMatcher &positiveWords() {
    static const PartMatcher m(PositiveWords, true);
    return m;
}
const PartMatcher &unlikelyParts() {
    static const PartMatcher m(UnlikelyParts, false);
    return m;
}
const PartMatcher &unlikelyWords() {
    static const PartMatcher m(UnlikelyWords, true);
    return m;
}
const PartMatcher &maybeParts() {
    static const PartMatcher m(MaybeParts, false);
    return m;
}

int nameWeight(const QString &name) {
    if (name.isEmpty())
        return 0;
    int weight = 0;
    if (negativeParts().matches(name) || negativeWords().matches(name))
        weight -= 25;
    // A positive part counts in a word of the name that no negative part shares: "relatedposts"
    // and "commentbody" name the related posts and the comments' body, not the article.
    bool positive = positiveWords().matches(name);
    for (qsizetype start = 0; !positive && start < name.size();) {
        qsizetype end = start;
        while (end < name.size() && name[end].isLetterOrNumber())
            ++end;
        const QStringView word = QStringView(name).sliced(start, end - start);
        positive = !word.isEmpty() && positiveParts().matches(word) && !negativeParts().matches(word);
        start = end + 1;
    }
    if (positive)
        weight += 25;
    return weight;
}

bool isHidden(const DomNode &node) {
    if (node.hasAttribute(u"hidden"))
        return true;
    if (node.attribute(u"aria-hidden").trimmed().toLower() == u"true" &&
        !node.attribute(u"class").contains(u"fallback-image"))
        return true;
    const QString style = node.attribute(u"style");
    if (style.isEmpty())
        return false;
    QString compact = style.toLower();
    compact.remove(u' ');
    return compact.contains(u"display:none") || compact.contains(u"visibility:hidden");
}

bool neverContent(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_APPLET:
    case GUMBO_TAG_BUTTON:
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_CANVAS:
    case GUMBO_TAG_NAV:
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_META:
    case GUMBO_TAG_TITLE:
    case GUMBO_TAG_SVG:
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_FRAMESET:
    case GUMBO_TAG_MAP:
    case GUMBO_TAG_MENU:
    case GUMBO_TAG_AUDIO:
    case GUMBO_TAG_VIDEO:
    case GUMBO_TAG_MARQUEE:
        return true;
    default:
        return false;
    }
}

struct SubtreeCounts {
    TextAmount text;
    int linkChars = 0;
    int paragraphs = 0;
    int images = 0;
    int listItems = 0;
    int inputs = 0;
    int embeds = 0;
    int headingChars = 0;
};

SubtreeCounts countSubtree(const DomTree &tree, int node, const std::vector<quint8> &inLink,
                           const std::vector<quint8> &inHeading) {
    SubtreeCounts counts;
    const int end = tree.nodes[size_t(node)].end;
    for (int i = node; i < end; ++i) {
        const DomNode &n = tree.nodes[size_t(i)];
        if (n.removed) {
            i = n.end - 1;
            continue;
        }
        if (n.kind == DomNode::Text) {
            const TextAmount amount = measureText(n.text);
            counts.text += amount;
            if (inLink[size_t(i)])
                counts.linkChars += amount.weighted();
            if (inHeading[size_t(i)])
                counts.headingChars += amount.weighted();
            continue;
        }
        switch (n.tag) {
        case GUMBO_TAG_P:
            ++counts.paragraphs;
            break;
        case GUMBO_TAG_IMG:
            ++counts.images;
            break;
        case GUMBO_TAG_LI:
            ++counts.listItems;
            break;
        case GUMBO_TAG_INPUT:
        case GUMBO_TAG_SELECT:
        case GUMBO_TAG_TEXTAREA:
        case GUMBO_TAG_BUTTON:
            ++counts.inputs;
            break;
        case GUMBO_TAG_IFRAME:
        case GUMBO_TAG_EMBED:
        case GUMBO_TAG_OBJECT:
        case GUMBO_TAG_VIDEO:
            ++counts.embeds;
            break;
        default:
            break;
        }
    }
    return counts;
}

bool isBylineOrDateline(const DomNode &node) {
    for (const char16_t *attribute : {u"class", u"id", u"rel", u"itemprop"}) {
        const QString value = node.attribute(QStringView(attribute)).toLower();
        if (value.isEmpty() || value.contains(u"bio"))
            continue;
        for (const char16_t *part : {u"byline", u"author", u"dateline", u"timestamp", u"publish-date",
                                     u"post-date", u"pubdate", u"date-published"})
            if (value.contains(QStringView(part)))
                return true;
    }
    return false;
}

bool hasAncestor(const DomTree &tree, int node, GumboTag tag, int depth = 3) {
    for (int n = tree.nodes[size_t(node)].parent; n >= 0 && depth-- > 0; n = tree.nodes[size_t(n)].parent)
        if (tree.nodes[size_t(n)].isElement(tag))
            return true;
    return false;
}

// Short blocks that are a page's furniture, in Chinese and English.
const char16_t *const FurniturePhrases[] = {
    u"责任编辑",  u"打印本页",      u"关闭窗口",           u"【打印】",
    u"【关闭】",  u"相关链接",      u"相关新闻",           u"相关文章",
    u"上一篇",    u"下一篇",        u"版权所有",           u"推荐阅读",
    u"分享到",    u"返回首页",      u"我要评论",           u"发表评论",
    u"网友评论",  u"点击排行",      u"热点推荐",           u"收藏本文",
    u"字号：",    u"【字体",        u"Copyright",          u"All rights reserved",
    u"上一页",    u"下一页",        u"返回顶部",           u"扫一扫",
    u"免责声明",  u"Advertisement", u"Sign up for",        u"Subscribe to",
    u"Follow us", u"Share this",    u"Recommended for you"};

bool isFurniture(const QString &text) {
    for (const char16_t *phrase : FurniturePhrases)
        if (text.contains(QStringView(phrase), Qt::CaseInsensitive))
            return true;
    return false;
}

// The nearest ancestor of a node that is not phrasing content: the block its text runs in.
int enclosingBlock(const DomTree &tree, int node) {
    int n = tree.nodes[size_t(node)].parent;
    while (n > 0 && tree.nodes[size_t(n)].kind == DomNode::Element && isInlineTag(tree.nodes[size_t(n)].tag))
        n = tree.nodes[size_t(n)].parent;
    return n;
}

// A table that holds data rather than laying out the page: it says so (a caption, a header
// row, column groups), or it is a grid too big for layout, with no table inside. Its links and
// pictures are its data, not a page's furniture.
bool holdsData(const DomTree &tree, int table) {
    const DomNode &node = tree.nodes[size_t(table)];
    if (node.attribute(u"role").compare(u"presentation", Qt::CaseInsensitive) == 0 ||
        node.attribute(u"datatable") == u"0")
        return false;
    if (node.hasAttribute(u"summary"))
        return true;
    const TableShape shape = tableShape(tree, table);
    return !shape.nested &&
           (shape.marked || shape.rows >= 10 || shape.columns > 4 || shape.rows * shape.columns > 10);
}

} // namespace

bool isInlineTag(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_A:
    case GUMBO_TAG_ABBR:
    case GUMBO_TAG_B:
    case GUMBO_TAG_BDI:
    case GUMBO_TAG_BDO:
    case GUMBO_TAG_BR:
    case GUMBO_TAG_CITE:
    case GUMBO_TAG_CODE:
    case GUMBO_TAG_DATA:
    case GUMBO_TAG_DFN:
    case GUMBO_TAG_EM:
    case GUMBO_TAG_FONT:
    case GUMBO_TAG_I:
    case GUMBO_TAG_IMG:
    case GUMBO_TAG_KBD:
    case GUMBO_TAG_LABEL:
    case GUMBO_TAG_MARK:
    case GUMBO_TAG_Q:
    case GUMBO_TAG_S:
    case GUMBO_TAG_SAMP:
    case GUMBO_TAG_SMALL:
    case GUMBO_TAG_SPAN:
    case GUMBO_TAG_STRIKE:
    case GUMBO_TAG_STRONG:
    case GUMBO_TAG_SUB:
    case GUMBO_TAG_SUP:
    case GUMBO_TAG_TIME:
    case GUMBO_TAG_TT:
    case GUMBO_TAG_U:
    case GUMBO_TAG_VAR:
    case GUMBO_TAG_WBR:
    case GUMBO_TAG_BIG:
    case GUMBO_TAG_NOBR:
    case GUMBO_TAG_INS:
    case GUMBO_TAG_DEL:
    case GUMBO_TAG_MATH:
    case GUMBO_TAG_RUBY:
    case GUMBO_TAG_RT:
    case GUMBO_TAG_RP:
    case GUMBO_TAG_RB:
    case GUMBO_TAG_RTC:
    case GUMBO_TAG_SOURCE:
        return true;
    default:
        return false;
    }
}

int classIdWeight(const DomNode &node) {
    return node.nameWeight;
}

void weighNames(DomTree &tree) {
    // A page repeats its class names: each distinct one is weighed once.
    QHash<QString, std::pair<qint8, bool>> weighed;
    for (DomNode &node : tree.nodes) {
        if (node.kind != DomNode::Element)
            continue;
        const QString className = node.attribute(u"class");
        QString id = node.attribute(u"id");
        if (id.count(u'-') >= 3)
            id.clear(); // a heading's words made into an id ("sharing-with-a-developer") say nothing
        if (className.isEmpty() && id.isEmpty())
            continue;
        const QString key = className + u'#' + id;
        auto found = weighed.constFind(key);
        if (found == weighed.constEnd()) {
            const QString lowerClass = className.toLower(), lowerId = id.toLower();
            const QString name = lowerClass + u' ' + lowerId;
            const bool unlikely = name.size() > 1 &&
                                  (unlikelyParts().matches(name) || unlikelyWords().matches(name)) &&
                                  !maybeParts().matches(name);
            found = weighed.insert(key, {qint8(nameWeight(lowerClass) + nameWeight(lowerId)), unlikely});
        }
        node.nameWeight = found->first;
        node.unlikelyName = found->second;
    }
}

void removeNonContent(DomTree &tree, bool unlikely) {
    for (size_t i = 0; i < tree.nodes.size(); ++i) {
        DomNode &node = tree.nodes[i];
        if (node.kind != DomNode::Element || node.removed)
            continue;
        if (neverContent(node.tag) || isHidden(node)) {
            node.removed = true;
            continue;
        }
        if (node.tag == GUMBO_TAG_ASIDE || node.tag == GUMBO_TAG_FOOTER) {
            if (unlikely)
                node.removed = true;
            continue;
        }
        const QString role = node.attribute(u"role").toLower();
        if (role == u"navigation" || role == u"menu" || role == u"menubar" || role == u"dialog" ||
            role == u"alertdialog" || (unlikely && role == u"complementary")) {
            node.removed = true;
            continue;
        }
        if (!unlikely || node.tag == GUMBO_TAG_BODY || node.tag == GUMBO_TAG_HTML ||
            node.tag == GUMBO_TAG_ARTICLE || node.tag == GUMBO_TAG_MAIN || node.tag == GUMBO_TAG_A)
            continue;
        if (node.unlikelyName && !hasAncestor(tree, int(i), GUMBO_TAG_TABLE, 64) &&
            !hasAncestor(tree, int(i), GUMBO_TAG_CODE, 64))
            node.removed = true;
    }
}

void cleanArticle(DomTree &tree, const std::vector<int> &roots, const QString &title) {
    const size_t count = tree.nodes.size();
    std::vector<quint8> inLink(count, 0), inHeading(count, 0), gone(count, 0), inData(count, 0);
    for (size_t i = 1; i < count; ++i) {
        const DomNode &node = tree.nodes[i];
        const size_t parent = size_t(node.parent);
        gone[i] = gone[parent] || node.removed;
        inLink[i] = inLink[parent] || node.isElement(GUMBO_TAG_A);
        inHeading[i] = inHeading[parent] || (node.kind == DomNode::Element && node.tag >= GUMBO_TAG_H1 &&
                                             node.tag <= GUMBO_TAG_H6);
    }
    // A table of data keeps what is in it; one that is mostly links is a list of headlines.
    for (size_t i = 1; i < count; ++i) {
        inData[i] = inData[size_t(tree.nodes[i].parent)];
        if (!inData[i] && tree.nodes[i].isElement(GUMBO_TAG_TABLE) && !gone[i] && holdsData(tree, int(i))) {
            const SubtreeCounts c = countSubtree(tree, int(i), inLink, inHeading);
            inData[i] = c.linkChars * 2 < c.text.weighted();
        }
    }
    // The length of the block each phrase runs in, counted once a block.
    std::vector<int> blockLength(count, -1);
    const auto runningLength = [&](int block) {
        if (blockLength[size_t(block)] < 0)
            blockLength[size_t(block)] = countSubtree(tree, block, inLink, inHeading).text.weighted();
        return blockLength[size_t(block)];
    };
    for (const int root : roots) {
        const int end = tree.nodes[size_t(root)].end;
        const int rootLength = countSubtree(tree, root, inLink, inHeading).text.weighted();
        // Innermost first, so that a block is judged without what was already cut out of it.
        for (int i = end - 1; i > root; --i) {
            DomNode &node = tree.nodes[size_t(i)];
            if (node.kind != DomNode::Element || gone[size_t(i)] || node.removed)
                continue;
            const GumboTag tag = node.tag;
            const int weight = classIdWeight(node);
            // The byline and the date line: the reader shows them apart from the body.
            if (isBylineOrDateline(node) && countSubtree(tree, i, inLink, inHeading).text.weighted() < 100) {
                node.removed = true;
                continue;
            }
            // The title repeated as a heading: the reader shows the title already.
            if ((tag == GUMBO_TAG_H1 || tag == GUMBO_TAG_H2) && !title.isEmpty()) {
                const QString heading = subtreeText(tree, i);
                if (!heading.isEmpty() &&
                    (heading == title || ((title.contains(heading) || heading.contains(title)) &&
                                          std::min(heading.size(), title.size()) * 4 >=
                                              std::max(heading.size(), title.size()) * 3))) {
                    node.removed = true;
                    continue;
                }
            }
            if (tag >= GUMBO_TAG_H1 && tag <= GUMBO_TAG_H6) {
                const SubtreeCounts c = countSubtree(tree, i, inLink, inHeading);
                if (weight < 0 || (c.text.chars > 0 && c.linkChars > c.text.weighted() / 3))
                    node.removed = true;
                continue;
            }
            const bool list = tag == GUMBO_TAG_UL || tag == GUMBO_TAG_OL || tag == GUMBO_TAG_DL;
            const bool conditional = list || tag == GUMBO_TAG_TABLE || tag == GUMBO_TAG_DIV ||
                                     tag == GUMBO_TAG_SECTION || tag == GUMBO_TAG_HEADER ||
                                     tag == GUMBO_TAG_FORM || tag == GUMBO_TAG_ASIDE ||
                                     tag == GUMBO_TAG_CENTER || tag == GUMBO_TAG_TD || tag == GUMBO_TAG_P ||
                                     tag == GUMBO_TAG_SPAN || tag == GUMBO_TAG_FOOTER ||
                                     tag == GUMBO_TAG_FIGURE || tag == GUMBO_TAG_UNKNOWN;
            if (!conditional || inData[size_t(i)])
                continue;
            const SubtreeCounts c = countSubtree(tree, i, inLink, inHeading);
            const int length = c.text.weighted();
            // Short furniture: "责任编辑", "上一篇", "Copyright"...
            if (length < 120 && (tag == GUMBO_TAG_P || tag == GUMBO_TAG_DIV || tag == GUMBO_TAG_TD ||
                                 tag == GUMBO_TAG_SPAN || tag == GUMBO_TAG_TABLE || list)) {
                if (isFurniture(subtreeText(tree, i))) {
                    node.removed = true;
                    continue;
                }
            }
            // A block of inline content only (a <div> written as a paragraph) is judged as a paragraph.
            bool blockInside = false;
            for (const int child : node.children) {
                const DomNode &c = tree.nodes[size_t(child)];
                if (c.kind == DomNode::Element && !c.removed && !isInlineTag(c.tag)) {
                    blockInside = true;
                    break;
                }
            }
            if (tag == GUMBO_TAG_P || tag == GUMBO_TAG_SPAN || tag == GUMBO_TAG_TD ||
                (!blockInside &&
                 (tag == GUMBO_TAG_DIV || tag == GUMBO_TAG_SECTION || tag == GUMBO_TAG_UNKNOWN) &&
                 c.text.chars > 0)) {
                // Only what is plainly not prose: a negative name with little text, or a row of links.
                // A span that is a phrase of a longer text (a linked name in a sentence) is the
                // sentence's, judged with it.
                const bool phrase =
                    tag == GUMBO_TAG_SPAN && length * 2 < runningLength(enclosingBlock(tree, i));
                if ((weight < 0 && length < 200) || (length > 0 && c.linkChars * 10 > length * 9 &&
                                                     length < 200 && tag != GUMBO_TAG_TD && !phrase))
                    node.removed = true;
                continue;
            }
            // A block its name calls boilerplate: cut unless it holds much of the article.
            if (weight < 0 && (length < 1000 || (length * 10 < rootLength * 4))) {
                node.removed = true;
                continue;
            }
            if (c.text.commas >= 10)
                continue;
            const double linkDensity = length > 0 ? double(c.linkChars) / length : 0;
            const bool inFigure = hasAncestor(tree, i, GUMBO_TAG_FIGURE);
            const double headingDensity = length > 0 ? double(c.headingChars) / length : 0;
            bool remove = false;
            if (c.images > 1 && double(c.paragraphs) / c.images < 0.5 && !inFigure)
                remove = true;
            else if (!list && c.listItems - 100 > c.paragraphs)
                remove = true;
            else if (c.inputs > c.paragraphs / 3 + 1)
                remove = true;
            else if (!list && headingDensity < 0.9 && length < 25 && (c.images == 0 || c.images > 2) &&
                     !inFigure && tag != GUMBO_TAG_TD)
                remove = true;
            else if (!list && weight < 25 && linkDensity > 0.2 + (c.text.cjk * 2 > c.text.chars ? 0.1 : 0.0))
                remove = true;
            else if (weight >= 25 && linkDensity > 0.5)
                remove = true;
            else if ((c.embeds == 1 && length < 75) || c.embeds > 1)
                remove = true;
            if (remove)
                node.removed = true;
        }
    }
}
