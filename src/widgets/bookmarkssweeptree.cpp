#include "widgets/bookmarkssweeptree.h"

#include "widgets/scroller.h"

BookmarksSweepTree::BookmarksSweepTree(QWidget* parent)
    : QTreeView(parent), scroller_(new Scroller(this, this))
{
}

void BookmarksSweepTree::mousePressEvent(QMouseEvent* event)
{
    QTreeView::mousePressEvent(event);
    scroller_->press(event);
}

void BookmarksSweepTree::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeView::mouseReleaseEvent(event);
    scroller_->release(event);
}

void BookmarksSweepTree::mouseMoveEvent(QMouseEvent* event)
{
    // A drag sweeps the list; it does not drag a selection along.
    scroller_->move(event);
}
