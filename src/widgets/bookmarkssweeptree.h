#ifndef BOOKMARKSSWEEPTREE_H
#define BOOKMARKSSWEEPTREE_H

#include <QTreeView>

class Scroller;

// Tree view of the bookmarks dialog and the settings dialog's history, scrolled by finger sweeps.
class BookmarksSweepTree : public QTreeView {
    Q_OBJECT
public:
    explicit BookmarksSweepTree(QWidget* parent = nullptr);

    Scroller* scroller() const { return scroller_; }

private:
    Scroller* scroller_;
};

#endif
