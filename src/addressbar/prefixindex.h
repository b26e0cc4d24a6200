#ifndef PREFIXINDEX_H
#define PREFIXINDEX_H

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

// Answers "does any stored word begin with this text" in time proportional to the text's length,
// whatever the number of words: a radix tree whose paths are exactly the prefixes of the words.
// The completer asks this for every word it is offered, and start-up offers it one or two words
// per visit in the history, so a sorted set's log n string compares per word would dominate.
class PrefixIndex {
public:
    PrefixIndex();
    ~PrefixIndex();

    bool hasWordStartingWith(QStringView text) const;
    void insert(QStringView word);
    void clear();

private:
    struct Node {
        QString label; // the characters on the edge into this node
        std::vector<std::unique_ptr<Node>> children; // sorted by the first label character
    };
    using Children = std::vector<std::unique_ptr<Node>>;

    static Children::iterator childFor(Children& children, QChar first);
    static Children::const_iterator childFor(const Children& children, QChar first);

    std::unique_ptr<Node> root_;
    bool empty_ = true; // the empty word leaves no edge, so it is counted apart
};

#endif
