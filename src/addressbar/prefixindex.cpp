/*
 * Keeps the stored words as a radix tree. Each node's children are sorted by the first character
 * of their labels, so childFor finds the one edge a character can follow by binary search. insert
 * walks down the edges that share the word's start, splits an edge where the word leaves it, and
 * hangs the rest of the word on as a new leaf. hasWordStartingWith walks the same way but only
 * reads. clear drops the whole tree at once by replacing the root.
 */
#include "addressbar/prefixindex.h"

#include <algorithm>

namespace {

// Binary search over children sorted by first label character; this works because siblings never
// share a first character and no child label is ever empty.
template<typename It, typename NodePtr> It lowerBoundByFirstChar(It begin, It end, QChar first)
{
    return std::lower_bound(begin, end, first,
                            [](const NodePtr& node, QChar c) { return node->label.at(0) < c; });
}

// Length of the common start of a and b.
int commonLength(QStringView a, QStringView b)
{
    const int n = int(std::min(a.size(), b.size()));
    int i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}
} // namespace

PrefixIndex::PrefixIndex() : root_(std::make_unique<Node>()) { }

PrefixIndex::~PrefixIndex() = default;

PrefixIndex::Children::iterator PrefixIndex::childFor(Children& children, QChar first)
{
    auto it = lowerBoundByFirstChar<Children::iterator, std::unique_ptr<Node>>(
        children.begin(), children.end(), first);
    // lower_bound gives the first child not below first; it is the match only when its first
    // character equals first, otherwise there is none.
    return (it != children.end() && (*it)->label.at(0) == first) ? it : children.end();
}

PrefixIndex::Children::const_iterator PrefixIndex::childFor(const Children& children, QChar first)
{
    auto it = lowerBoundByFirstChar<Children::const_iterator, std::unique_ptr<Node>>(
        children.begin(), children.end(), first);
    return (it != children.end() && (*it)->label.at(0) == first) ? it : children.end();
}

bool PrefixIndex::hasWordStartingWith(QStringView text) const
{
    const Node* node = root_.get();
    // Every node lies on the path of some word, so reaching the end of the text inside the tree
    // means a word begins with it. The empty text only counts when there are words.
    if (text.isEmpty())
        return !empty_;
    int pos = 0;
    while (pos < text.size()) {
        const auto it = childFor(node->children, text[pos]);
        if (it == node->children.end())
            return false;
        const Node* child = it->get();
        const QStringView rest = text.mid(pos);
        // Example: stored "abc" and "abd" make an edge "ab" with children "c" and "d"; text "abx"
        // matches all of "ab", moves on, finds no child for "x" and returns false.
        const int common = commonLength(rest, child->label);
        // The text ended inside or at the end of this edge, so it is the start of every word below
        // it.
        if (common == rest.size())
            return true;
        // Text and edge differ before either ends, so no stored word continues this way.
        if (common < child->label.size())
            return false;
        pos += common;
        node = child;
    }
    return true;
}

void PrefixIndex::insert(QStringView word)
{
    // Set even for the empty word, which adds no edge; this is what lets the empty text answer
    // true afterwards.
    empty_ = false;
    Node* node = root_.get();
    int pos = 0;
    while (pos < word.size()) {
        const QStringView rest = word.mid(pos);
        auto it = childFor(node->children, rest[0]);
        // No edge starts with this character: the whole rest becomes one new leaf, inserted where
        // it keeps the children sorted.
        if (it == node->children.end()) {
            auto leaf = std::make_unique<Node>();
            leaf->label = rest.toString();
            auto at = lowerBoundByFirstChar<Children::iterator, std::unique_ptr<Node>>(
                node->children.begin(), node->children.end(), rest[0]);
            node->children.insert(at, std::move(leaf));
            return;
        }
        Node* child = it->get();
        const int common = commonLength(rest, child->label);
        if (common == rest.size())
            return; // already a prefix of a stored word
        // Example: edge "about" and word "abc" share 2 characters, so "ab" becomes the middle edge
        // with "out" as its only child, and the next pass adds "c" beside it.
        if (common < child->label.size()) {
            // Split the edge where the word leaves it.
            auto middle = std::make_unique<Node>();
            middle->label = child->label.left(common);
            std::unique_ptr<Node> tail = std::move(*it);
            tail->label.remove(0, common);
            middle->children.push_back(std::move(tail));
            *it = std::move(middle);
            // child must point at the new middle node, since the old pointer was moved into tail.
            child = it->get();
        }
        pos += common;
        node = child;
    }
}

void PrefixIndex::clear()
{
    // Replacing the root frees every node through the owning unique_ptrs.
    root_ = std::make_unique<Node>();
    empty_ = true;
}
