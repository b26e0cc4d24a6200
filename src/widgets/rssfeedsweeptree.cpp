#include "widgets/rssfeedsweeptree.h"

#include "widgets/scroller.h"

RssFeedSweepTree::RssFeedSweepTree(QWidget* parent)
    : QTreeView(parent), scroller_(new Scroller(this, this))
{
}

void RssFeedSweepTree::mousePressEvent(QMouseEvent* event)
{
    QTreeView::mousePressEvent(event);
    scroller_->press(event);
}

void RssFeedSweepTree::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeView::mouseReleaseEvent(event);
    scroller_->release(event);
}

void RssFeedSweepTree::mouseMoveEvent(QMouseEvent* event)
{
    // A drag sweeps the list; it does not drag a selection along.
    scroller_->move(event);
}
