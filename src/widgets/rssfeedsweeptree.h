#ifndef RSSFEEDSWEEPTREE_H
#define RSSFEEDSWEEPTREE_H

#include <QTreeView>

class Scroller;

// Tree view of the RSS dialog, scrolled by finger sweeps like every other list.
class RssFeedSweepTree : public QTreeView {
    Q_OBJECT
public:
    explicit RssFeedSweepTree(QWidget* parent = nullptr);

    Scroller* scroller() const { return scroller_; }

private:
    Scroller* scroller_;
};

#endif
