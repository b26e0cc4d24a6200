/*
 * Tree view that builds one Scroller over itself, returned by scroller().
 */
#include "widgets/bookmarkssweeptree.h"

#include "widgets/scroller.h"

BookmarksSweepTree::BookmarksSweepTree(QWidget* parent)
    : QTreeView(parent), scroller_(new Scroller(this, this))
{
}
