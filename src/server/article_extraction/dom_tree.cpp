#include "article_extraction/dom_tree.h"

#include "article_extraction/markup_limits.h"

#include <algorithm>
#include <cstring>
#include <utility>

QString DomNode::attribute(QStringView name) const {
    for (const auto &[key, value] : attributes)
        if (key == name)
            return value;
    return {};
}

bool DomNode::hasAttribute(QStringView name) const {
    for (const auto &attribute : attributes)
        if (attribute.first == name)
            return true;
    return false;
}

bool DomTree::isRemoved(int node) const {
    for (int n = node; n >= 0; n = nodes[size_t(n)].parent)
        if (nodes[size_t(n)].removed)
            return true;
    return false;
}

QUrl DomTree::resolve(const QString &reference) const {
    const QString trimmed = reference.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QUrl url(trimmed);
    if (!url.isValid())
        return {};
    return baseUrl.isValid() ? baseUrl.resolved(url) : url;
}

DomTree parseDom(const QByteArray &utf8, const QUrl &pageUrl) {
    DomTree tree;
    tree.baseUrl = pageUrl;
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    GumboOutput *output = gumbo_parse_with_options(&options, utf8.constData(), size_t(utf8.size()));
    if (!output)
        return tree;
    {
        // The nodes counted first, so that the array is allocated once.
        size_t count = 1;
        std::vector<const GumboNode *> stack{output->document};
        while (!stack.empty()) {
            const GumboNode *node = stack.back();
            stack.pop_back();
            const GumboVector *children =
                node->type == GUMBO_NODE_DOCUMENT ? &node->v.document.children
                : (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE)
                    ? &node->v.element.children
                    : nullptr;
            if (!children)
                continue;
            count += children->length;
            for (unsigned i = 0; i < children->length; ++i)
                stack.push_back(static_cast<const GumboNode *>(children->data[i]));
        }
        tree.nodes.reserve(count);
    }
    tree.nodes.emplace_back(); // the document
    // (gumbo node, our parent) pairs still to visit; children pushed in reverse to keep the order.
    std::vector<std::pair<const GumboNode *, int>> pending;
    const GumboVector &top = output->document->v.document.children;
    for (unsigned i = top.length; i-- > 0;)
        pending.emplace_back(static_cast<const GumboNode *>(top.data[i]), 0);
    while (!pending.empty()) {
        const auto [node, parent] = pending.back();
        pending.pop_back();
        DomNode added;
        added.parent = parent;
        if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
            const GumboElement &element = node->v.element;
            added.kind = DomNode::Element;
            added.tag = element.tag;
            for (unsigned i = 0; i < element.attributes.length; ++i) {
                const auto *attribute = static_cast<const GumboAttribute *>(element.attributes.data[i]);
                if (!isReadAttribute(attribute->name))
                    continue;
                added.attributes.append(
                    {QString::fromUtf8(attribute->name).toLower(), QString::fromUtf8(attribute->value)});
            }
            const int index = int(tree.nodes.size());
            tree.nodes[size_t(parent)].children.append(index);
            tree.nodes.push_back(std::move(added));
            if (element.tag == GUMBO_TAG_HTML && tree.html < 0)
                tree.html = index;
            else if (element.tag == GUMBO_TAG_HEAD && tree.head < 0)
                tree.head = index;
            else if (element.tag == GUMBO_TAG_BODY && tree.body < 0)
                tree.body = index;
            else if (element.tag == GUMBO_TAG_BASE) {
                const QUrl base = pageUrl.resolved(QUrl(tree.nodes.back().attribute(u"href").trimmed()));
                if (base.isValid() && (base.scheme() == u"http" || base.scheme() == u"https"))
                    tree.baseUrl = base;
            }
            for (unsigned i = element.children.length; i-- > 0;)
                pending.emplace_back(static_cast<const GumboNode *>(element.children.data[i]), index);
        } else if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
                   node->type == GUMBO_NODE_CDATA) {
            added.kind = DomNode::Text;
            added.text = QString::fromUtf8(node->v.text.text);
            const int index = int(tree.nodes.size());
            tree.nodes[size_t(parent)].children.append(index);
            tree.nodes.push_back(std::move(added));
        }
    }
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    // Subtree ends, children last: every node's subtree is [node, end).
    for (size_t i = tree.nodes.size(); i-- > 0;) {
        DomNode &node = tree.nodes[i];
        node.end = node.children.isEmpty() ? int(i) + 1 : tree.nodes[size_t(node.children.back())].end;
    }
    return tree;
}

QString subtreeText(const DomTree &tree, int node) {
    QString text;
    const int end = tree.nodes[size_t(node)].end;
    for (int i = node; i < end; ++i) {
        const DomNode &n = tree.nodes[size_t(i)];
        if (n.removed) {
            i = n.end - 1;
            continue;
        }
        if (n.kind == DomNode::Element && (n.tag == GUMBO_TAG_SCRIPT || n.tag == GUMBO_TAG_STYLE ||
                                           n.tag == GUMBO_TAG_NOSCRIPT || n.tag == GUMBO_TAG_TEMPLATE)) {
            i = n.end - 1;
            continue;
        }
        if (n.kind == DomNode::Text)
            text += n.text;
        else if (n.tag == GUMBO_TAG_BR || n.tag == GUMBO_TAG_P || n.tag == GUMBO_TAG_DIV ||
                 n.tag == GUMBO_TAG_TD)
            text += u' ';
    }
    return text.simplified();
}

TableShape tableShape(const DomTree &tree, int table) {
    TableShape shape;
    for (int i = table + 1; i < tree.nodes[size_t(table)].end; ++i) {
        const DomNode &n = tree.nodes[size_t(i)];
        if (n.kind != DomNode::Element)
            continue;
        switch (n.tag) {
        case GUMBO_TAG_TABLE:
            shape.nested = true;
            return shape;
        case GUMBO_TAG_CAPTION:
        case GUMBO_TAG_THEAD:
        case GUMBO_TAG_TFOOT:
        case GUMBO_TAG_COL:
        case GUMBO_TAG_COLGROUP:
        case GUMBO_TAG_TH:
            shape.marked = true;
            break;
        case GUMBO_TAG_TR: {
            ++shape.rows;
            int cells = 0;
            for (const int c : n.children)
                if (tree.nodes[size_t(c)].isElement(GUMBO_TAG_TD) ||
                    tree.nodes[size_t(c)].isElement(GUMBO_TAG_TH))
                    ++cells;
            shape.columns = std::max(shape.columns, cells);
            break;
        }
        default:
            break;
        }
    }
    return shape;
}
