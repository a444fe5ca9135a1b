#include "article_extraction/page_metadata.h"

#include "article_extraction/text_measure.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <climits>

using namespace Qt::StringLiterals;

namespace {

// Each pattern is compiled once per thread (thread_local): no matcher is shared between threads.
const QRegularExpression &numericDatePattern() {
    static thread_local const QRegularExpression pattern(
        uR"((?<![\d])((?:19|20)\d\d)\s*[-/.年]\s*(\d{1,2})\s*[-/.月]\s*(\d{1,2})(?:\s*日)?(?![\d])(?:[^\d\n]{0,12}?(\d{1,2})\s*[:：时]\s*(\d{2})(?:\s*[:：分]\s*(\d{2}))?)?)"_s);
    return pattern;
}

const QRegularExpression &englishDatePattern() {
    static thread_local const QRegularExpression pattern(
        uR"(\b(?:(\d{1,2})(?:st|nd|rd|th)?\s+(jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec)[a-z]*\.?,?\s+((?:19|20)\d\d)|(jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec)[a-z]*\.?\s+(\d{1,2})(?:st|nd|rd|th)?,?\s+((?:19|20)\d\d))\b)"_s,
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// 9/17/2004 5:54:13 AM: month first, as the clock with AM or PM says (a first number over 12 is
// the day all the same).
const QRegularExpression &twelveHourDatePattern() {
    static thread_local const QRegularExpression pattern(
        uR"((?<![\d/])(\d{1,2})/(\d{1,2})/((?:19|20)\d\d)\s+(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([AP])\.?M\b)"_s,
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

int monthOf(const QString &name) {
    static const QStringList months = {u"jan"_s, u"feb"_s, u"mar"_s, u"apr"_s, u"may"_s, u"jun"_s,
                                       u"jul"_s, u"aug"_s, u"sep"_s, u"oct"_s, u"nov"_s, u"dec"_s};
    return int(months.indexOf(name.left(3).toLower())) + 1;
}

QString isoOf(int year, int month, int day, int hour = -1, int minute = 0, int second = 0) {
    const QDate date(year, month, day);
    if (!date.isValid() || year < 1990 || year > 2100)
        return {};
    if (hour < 0 || !QTime(hour, minute, second).isValid())
        return date.toString(Qt::ISODate);
    return date.toString(Qt::ISODate) + u'T' + QTime(hour, minute, second).toString(u"HH:mm:ss");
}

// Four digits in a row: a date here has a year written out.
bool hasYear(QStringView text) {
    int run = 0;
    for (const QChar c : text) {
        run = (c >= u'0' && c <= u'9') ? run + 1 : 0;
        if (run == 4)
            return true;
    }
    return false;
}

QString dateInText(const QString &text, bool *withTime = nullptr) {
    if (!hasYear(text))
        return {};
    const QRegularExpressionMatch m = numericDatePattern().match(text);
    if (m.hasMatch()) {
        const bool timed = !m.captured(4).isEmpty();
        QString iso = isoOf(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                            timed ? m.captured(4).toInt() : -1, m.captured(5).toInt(), m.captured(6).toInt());
        if (!iso.isEmpty()) {
            if (withTime)
                *withTime = timed;
            return iso;
        }
    }
    const QRegularExpressionMatch t = twelveHourDatePattern().match(text);
    if (t.hasMatch()) {
        int month = t.captured(1).toInt();
        int day = t.captured(2).toInt();
        if (month > 12)
            std::swap(month, day);
        const int hour =
            t.captured(4).toInt() % 12 + (t.captured(7).compare(u"p"_s, Qt::CaseInsensitive) ? 0 : 12);
        const QString iso =
            isoOf(t.captured(3).toInt(), month, day, hour, t.captured(5).toInt(), t.captured(6).toInt());
        if (!iso.isEmpty()) {
            if (withTime)
                *withTime = true;
            return iso;
        }
    }
    const QRegularExpressionMatch e = englishDatePattern().match(text);
    if (e.hasMatch()) {
        if (withTime)
            *withTime = false;
        if (!e.captured(1).isEmpty())
            return isoOf(e.captured(3).toInt(), monthOf(e.captured(2)), e.captured(1).toInt());
        return isoOf(e.captured(6).toInt(), monthOf(e.captured(4)), e.captured(5).toInt());
    }
    return {};
}

QString cleanedAuthor(QString name) {
    name = name.simplified();
    static thread_local const QRegularExpression by(uR"(^(?:by|von|par|por|door|di|de)\s*[:：]?\s+)"_s,
                                                    QRegularExpression::CaseInsensitiveOption);
    name.remove(by);
    if (name.size() > 100)
        return {};
    return name;
}

// Chinese bylines in running text, best kind first: 作者：X (also 文/X, 发布者：X...), then 记者 X,
// then 责任编辑：X. A name ends where the text breaks (space, punctuation, a bracket, "/文").
const QRegularExpression &chineseBylinePattern(int kind) {
    static const QString end = uR"((?=[\s\x{3000})）\]】/／,，。;；|:：]|$|报道|報導|摄|攝|文))"_s;
    static thread_local const QRegularExpression patterns[3] = {
        QRegularExpression(
            uR"((?:作\s*者|撰\s*文|[发發]\s*布\s*[者人]|[发發]\s*表\s*者|[发發]\s*帖\s*人|[楼樓]\s*主|[发發]文[机機][关關]|原\s*作)\s*[：:]\s*)"_s
            uR"(((?:[\p{Han}·]{2,10}(?:\s*[、，,]\s*[\p{Han}·]{2,4})*|[A-Za-z][A-Za-z .\-]{1,40}[A-Za-z])(?:\s*[(（][^()（）]{1,30}[)）])?))"_s +
            end),
        QRegularExpression(
            uR"((?:[记記]\s*者|通[讯訊][员員]|^文\s*[/／]|\s文\s*[/／])\s*[：:]?\s*([\p{Han}·]{2,4}(?:\s*[、，,]\s*[\p{Han}·]{2,4})*))"_s +
            end),
        QRegularExpression(uR"((?:[责責]任[编編][辑輯]|[编編]\s*[辑輯])\s*[：:]\s*([\p{Han}·]{2,4}))"_s +
                           end)};
    return patterns[kind];
}

const char16_t *const NotNames[] = {u"本报",  u"本站", u"来源", u"日期", u"时间", u"发布", u"点击",
                                    u"浏览",  u"编辑", u"报道", u"摄影", u"整理", u"未知", u"佚名",
                                    u"admin", u"匿名", u"网友", u"本網", u"本報"};

bool plausibleName(const QString &name) {
    if (name.isEmpty())
        return false;
    for (const char16_t *word : NotNames)
        if (name.startsWith(QStringView(word), Qt::CaseInsensitive))
            return false;
    return true;
}

// The common Chinese family names, simplified and traditional: a name after 记者 starts with one.
bool startsWithSurname(const QString &name) {
    static const QString surnames = QStringLiteral(
        "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈"
        "姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤"
        "常温康施文牛樊葛邢安齐易乔伍庞颜倪庄聂章鲁岳翟殷詹申欧耿关兰焦俞左柳甘祝包宁尚符舒阮柯纪梅童凌毕单季"
        "裴霍涂成苗谷盛曲翁冉骆蓝路游辛靳管柴蒙鲍华喻祁蒲房滕屈饶解牟艾尤阳时穆农司卓古吉缪简车项连芦麦褚娄窦"
        "戚岑景党宫费卜冷晏席卫米柏宗瞿桂全佟应臧闵苟邬边卞姬师和仇栾隋商刁沙荣巫寇桑郎甄丛仲虞敖巩明佘池查麻"
        "苑迟邝官封谈匡鞠惠荆乐冀郁胥南班储原栗燕楚鄢劳谌奚皮粟冼蔺楼盘满闻位厉伊仝区郜海阚花权强帅屠豆朴盖练"
        "廉禹井祖漆巴丰支卿国狄平计索宣晋相初门云容敬来扈晁芮都普阙浦戈伏鹿薄邸雍辜羊阿乌母裘亓修邰赫杭况那宿"
        "鲜印逯隆茹诸战慕危玉银亢嵇公哈湛宾戎勾茅利於呼居揭干但尉冶斯元束檀衣信展阴昝智幸奉植衡富尧闭由欧"
        "張劉陳楊黃趙吳孫馬許韓馮鄧蔣葉蘇呂盧鍾譚陸賈韋鄒閆龍陶賀顧龔萬錢嚴湯溫鄭謝羅蕭歐聶魯關蘭單塗駱藍鮑饒"
        "時車項蘆婁竇費衛閔鄔邊師欒寧莊齊喬龐顏劉鄺");
    return !name.isEmpty() && surnames.contains(name.front());
}

// The first element inside a byline whose text is a name alone: a few words, no digits.
QString nameInside(const DomTree &tree, int byline) {
    for (int i = byline + 1; i < tree.nodes[size_t(byline)].end; ++i) {
        if (tree.nodes[size_t(i)].kind != DomNode::Element)
            continue;
        const QString text = cleanedAuthor(subtreeText(tree, i));
        if (text.size() >= 4 && text.size() <= 60 && text.count(u' ') <= 5 && countDigits(text) == 0 &&
            !text.endsWith(u':') && !text.endsWith(u'：') && plausibleName(text))
            return text;
    }
    return {};
}

bool isBylineName(const QString &name) {
    return name.contains(u"byline") || name.contains(u"author") || name.contains(u"writer") ||
           name.contains(u"dateline") || name.contains(u"writtenby") || name.contains(u"p-author") ||
           name.contains(u"zuozhe");
}

} // namespace

QString normalizedDate(const QString &written) {
    const QString s = written.trimmed();
    if (s.isEmpty())
        return {};
    static thread_local const QRegularExpression iso(
        uR"(^((?:19|20)\d\d)-(\d\d)-(\d\d)(?:[T ](\d\d):(\d\d)(?::(\d\d)(?:\.\d+)?)?\s*(Z|[+-]\d\d:?\d\d)?)?)"_s);
    const QRegularExpressionMatch m = iso.match(s);
    if (m.hasMatch()) {
        if (m.captured(4).isEmpty())
            return isoOf(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        QString result = isoOf(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                               m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        QString zone = m.captured(7);
        if (zone == u"Z")
            zone = u"+00:00"_s;
        else if (zone.size() == 5)
            zone = zone.left(3) + u':' + zone.mid(3);
        // An hour or minute out of range leaves the date alone, and a zone means nothing on it.
        return result.contains(u'T') ? result + zone : result;
    }
    const QDateTime rfc = QDateTime::fromString(s, Qt::RFC2822Date);
    if (rfc.isValid())
        return rfc.toString(Qt::ISODate);
    return dateInText(s);
}

QString findTitle(const DomTree &tree, const StructuredData &data) {
    QString title = data.title.simplified();
    QString documentTitle;
    QStringList headings;
    for (size_t i = 0; i < tree.nodes.size(); ++i) {
        const DomNode &node = tree.nodes[i];
        if (node.kind != DomNode::Element)
            continue;
        if (node.tag == GUMBO_TAG_TITLE && documentTitle.isEmpty())
            documentTitle = subtreeText(tree, int(i));
        else if ((node.tag == GUMBO_TAG_H1 || node.tag == GUMBO_TAG_H2) && headings.size() < 20)
            headings << subtreeText(tree, int(i));
    }
    // "Headline - Site name"; between Chinese words a bare hyphen parts them too ("标题-搜狐财经").
    static thread_local const QRegularExpression separators(
        uR"(\s+[|\-–—:»·]\s+|\s*[_|｜]\s*|——|－－|\s+-{1,2}\s+|-{2,}|(?<=\p{Han})-(?=\p{Han}))"_s);
    // Structured data that names something the page shows nowhere (a description given as the
    // headline): the heading that the document's title names instead.
    if (!title.isEmpty() && !documentTitle.contains(title) && !headings.contains(title)) {
        const QStringList documentParts = documentTitle.split(separators, Qt::SkipEmptyParts);
        for (const QString &heading : std::as_const(headings))
            if (measureText(heading).weighted() >= 4 && documentParts.size() > 1 &&
                documentParts.contains(heading))
                return heading;
    }
    if (title.isEmpty())
        title = documentTitle;
    // The part a heading repeats, else the longest part. Of the headings the title holds (the
    // site's name is often one, in its logo), the longest, then the one the title gives first.
    const QStringList parts = title.split(separators, Qt::SkipEmptyParts);
    if (parts.size() > 1) {
        QString repeated;
        qsizetype repeatedAt = -1;
        for (const QString &heading : std::as_const(headings)) {
            const qsizetype at = heading.size() >= 4 ? title.indexOf(heading) : -1;
            if (at < 0)
                continue;
            const int length = measureText(heading).weighted(), best = measureText(repeated).weighted();
            if (repeated.isEmpty() || length > best || (length == best && at < repeatedAt)) {
                repeated = heading;
                repeatedAt = at;
            }
        }
        if (!repeated.isEmpty())
            return repeated;
        QString longest;
        for (const QString &part : parts)
            if (measureText(part).weighted() > measureText(longest).weighted())
                longest = part.trimmed();
        if (measureText(longest).weighted() >= 10)
            return longest;
    }
    // No title worth the name ("1", "显示"): the page's first heading of some length.
    if (measureText(title).weighted() < 6) {
        for (const QString &heading : std::as_const(headings))
            if (measureText(heading).weighted() >= 6 && heading.size() <= 200)
                return heading;
    }
    return title;
}

QString findByline(const DomTree &tree, const StructuredData &data, int articleTop, const QString &title) {
    if (!data.author.isEmpty())
        return cleanedAuthor(data.author);
    // Elements named byline, author... with short text; rel="author" links.
    QString classFallback;
    const int start = tree.body >= 0 ? tree.body : 0;
    const int end = tree.body >= 0 ? tree.nodes[size_t(tree.body)].end : int(tree.nodes.size());
    for (int i = start; i < end; ++i) {
        const DomNode &node = tree.nodes[size_t(i)];
        if (node.kind != DomNode::Element)
            continue;
        const QString name = (node.attribute(u"class") + u' ' + node.attribute(u"id") + u' ' +
                              node.attribute(u"rel") + u' ' + node.attribute(u"itemprop"))
                                 .toLower();
        if (!isBylineName(name) || name.contains(u"comment") || name.contains(u"avatar") ||
            name.contains(u"bio"))
            continue;
        QString text = subtreeText(tree, i);
        // A name or two, not a block of links or a date; from a byline with its date beside it
        // ("By Nathan Willis March 25, 2015"), the name in an element of its own.
        if (text.isEmpty() || text.size() > 100 || text.contains(u'|') || text.count(u' ') > 10)
            continue;
        if (countDigits(text) >= 4)
            text = nameInside(tree, i);
        text = cleanedAuthor(text);
        if (text.isEmpty())
            continue;
        if (countCjk(text) == 0)
            return text;
        // "作者：李明 2024-05-01": the name alone, else keep it for when the text has no byline.
        for (int kind = 0; kind < 3; ++kind) {
            const QRegularExpressionMatch m = chineseBylinePattern(kind).match(text);
            if (m.hasMatch() && plausibleName(m.captured(1).trimmed()))
                return m.captured(1).trimmed();
        }
        if (classFallback.isEmpty() && text.size() <= 12 && plausibleName(text))
            classFallback = text;
    }
    // Chinese bylines: the body's text, text nodes parted by a space, searched for each kind of
    // byline; one near the article's start wins over one elsewhere.
    QString flat;
    std::vector<std::pair<qsizetype, int>> offsets; // where each text node starts in flat
    for (int i = start; i < end && flat.size() < 400000; ++i) {
        const DomNode &node = tree.nodes[size_t(i)];
        if (node.kind == DomNode::Element &&
            (node.tag == GUMBO_TAG_SCRIPT || node.tag == GUMBO_TAG_STYLE || node.tag == GUMBO_TAG_NOSCRIPT ||
             node.tag == GUMBO_TAG_TEXTAREA)) {
            i = node.end - 1;
            continue;
        }
        if (node.kind != DomNode::Text)
            continue;
        const QString text = node.text.simplified();
        if (text.isEmpty())
            continue;
        offsets.emplace_back(flat.size(), i);
        flat += text;
        flat += u' ';
    }
    const auto nodeAt = [&offsets](qsizetype offset) {
        auto it =
            std::upper_bound(offsets.begin(), offsets.end(), std::pair<qsizetype, int>(offset, INT_MAX));
        return it == offsets.begin() ? -1 : std::prev(it)->second;
    };
    // The article's neighbourhood: from a little above its block to its end.
    int near = start, nearEnd = end;
    if (articleTop >= 0) {
        near = articleTop;
        for (int up = 0; up < 3 && tree.nodes[size_t(near)].parent > start; ++up)
            near = tree.nodes[size_t(near)].parent;
        nearEnd = tree.nodes[size_t(near)].end;
    }
    for (int kind = 0; kind < 3; ++kind) {
        // The match nearest the article's start; one near the article beats any elsewhere.
        QString nearest, fallback;
        int nearestDistance = INT_MAX;
        QRegularExpressionMatchIterator matches = chineseBylinePattern(kind).globalMatch(flat);
        while (matches.hasNext()) {
            const QRegularExpressionMatch m = matches.next();
            const QString name = m.captured(1).trimmed();
            if (!plausibleName(name) || (kind > 0 && !startsWithSurname(name)))
                continue;
            const int node = nodeAt(m.capturedStart(1));
            if (node >= near && node < nearEnd) {
                const int distance = articleTop >= 0 ? std::abs(node - articleTop) : node;
                if (distance < nearestDistance) {
                    nearestDistance = distance;
                    nearest = name;
                }
            } else if (fallback.isEmpty()) {
                fallback = name;
            }
        }
        if (!nearest.isEmpty())
            return nearest;
        if (!fallback.isEmpty())
            return fallback;
    }
    // A name alone on its line just under the title (茉莉; 赵延东、风笑天).
    if (!title.isEmpty()) {
        const qsizetype at = flat.indexOf(title.left(12));
        if (at >= 0) {
            static thread_local const QRegularExpression alone(
                uR"(^[\p{Han}·]{2,4}(?:[、，,][\p{Han}·]{2,4})*$)"_s);
            int seen = 0;
            for (auto it =
                     std::upper_bound(offsets.begin(), offsets.end(), std::pair<qsizetype, int>(at, INT_MAX));
                 it != offsets.end() && seen < 4; ++it, ++seen) {
                QString text = tree.nodes[size_t(it->second)].text.simplified();
                if (text.contains(title.left(6)))
                    continue;
                if (alone.match(text).hasMatch() && startsWithSurname(text) && plausibleName(text))
                    return text;
            }
        }
    }
    return classFallback;
}

QString findPublished(const DomTree &tree, const StructuredData &data, int articleTop, const QUrl &pageUrl) {
    QString structured = normalizedDate(data.published);
    if (!structured.isEmpty())
        return structured;
    const int start = tree.body >= 0 ? tree.body : 0;
    const int end = tree.body >= 0 ? tree.nodes[size_t(tree.body)].end : int(tree.nodes.size());
    // <time datetime> and pubdate.
    for (int i = start; i < end; ++i) {
        const DomNode &node = tree.nodes[size_t(i)];
        if (node.isElement(GUMBO_TAG_TIME)) {
            QString value = normalizedDate(node.attribute(u"datetime"));
            if (value.isEmpty())
                value = normalizedDate(subtreeText(tree, i));
            if (!value.isEmpty())
                return value;
        }
    }
    // Dates in the text: the one nearest before the article (between title and body), a dated
    // one with a time preferred; else the first in the article; else anywhere.
    QString best;
    int bestRank = -1;
    int bodyStart = articleTop >= 0 ? articleTop : start;
    const int articleEnd = articleTop >= 0 ? tree.nodes[size_t(articleTop)].end : end;
    for (int i = start; i < end; ++i) {
        const DomNode &node = tree.nodes[size_t(i)];
        if (node.kind == DomNode::Element &&
            (node.tag == GUMBO_TAG_SCRIPT || node.tag == GUMBO_TAG_STYLE || node.tag == GUMBO_TAG_NOSCRIPT)) {
            i = node.end - 1;
            continue;
        }
        if (node.kind != DomNode::Text || node.text.size() < 6)
            continue;
        bool timed = false;
        const QString date = dateInText(node.text, &timed);
        if (date.isEmpty())
            continue;
        int rank;
        const bool before = i < bodyStart;
        const bool inside = i >= bodyStart && i < articleEnd;
        const int distance = before ? bodyStart - i : i - bodyStart;
        if (before && distance < 300)
            rank = 60 - distance / 10;
        else if (inside && distance < 300)
            rank = 40 - distance / 10;
        else
            rank = 5;
        if (timed)
            rank += 15;
        if (node.text.contains(u"发布") || node.text.contains(u"发表") || node.text.contains(u"时间") ||
            node.text.contains(u"日期") || node.text.contains(u"Posted", Qt::CaseInsensitive) ||
            node.text.contains(u"Published", Qt::CaseInsensitive))
            rank += 10;
        if (rank > bestRank) {
            bestRank = rank;
            best = date;
        }
    }
    if (!best.isEmpty() && bestRank >= 10)
        return best;
    // The address: /2005/03/11/, /20050311/, /2005-03-31/.
    static thread_local const QRegularExpression inPath(
        uR"(/((?:19|20)\d\d)[-/_]?(0[1-9]|1[0-2])[-/_]?(0[1-9]|[12]\d|3[01])(?:/|\d|[-_.]))"_s);
    const QRegularExpressionMatch m = inPath.match(pageUrl.path());
    if (m.hasMatch()) {
        QString fromPath = isoOf(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!fromPath.isEmpty())
            return fromPath;
    }
    return best;
}
