/*
 * Tree view that builds one Scroller over itself, returned by scroller().
 */
#include "widgets/rssfeedsweeptree.h"

#include "widgets/scroller.h"

RssFeedSweepTree::RssFeedSweepTree(QWidget* parent)
    : QTreeView(parent), scroller_(new Scroller(this, this))
{
}
