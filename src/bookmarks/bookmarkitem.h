#ifndef BOOKMARKITEM_H
#define BOOKMARKITEM_H

#include <QList>
#include <QPixmap>
#include <QString>
#include <QVariant>

// One row of the bookmark tree: the home page, a bookmark or a folder. Owns its children.
class BookmarkItem {
public:
    explicit BookmarkItem(BookmarkItem* parent = nullptr);
    // data: parentLevel, name, location, priority, isFolder.
    BookmarkItem(const QList<QVariant>& data, const QPixmap& pixmap, BookmarkItem* parent);
    ~BookmarkItem();

    BookmarkItem(const BookmarkItem&) = delete;
    BookmarkItem& operator=(const BookmarkItem&) = delete;

    void appendChild(BookmarkItem* item);
    // Inserts item at row; a count below 1 does nothing. A node can only stand in one row, so a
    // count above 1 is refused rather than inserting the same pointer twice.
    bool insertChildren(int row, int count, BookmarkItem* item);
    // Removes and deletes count children from row on.
    bool removeChildren(int row, int count);
    // Takes the child at row out without deleting it.
    BookmarkItem* takeChild(int row);
    void swapChildren(int first, int second);
    BookmarkItem* child(int row) const;
    int childCount() const { return children.size(); }
    // Row within the parent; -1 without parent or when not found.
    int row() const;
    // Copies every field but the children.
    void copyFrom(const BookmarkItem& other);
    void setData(const QList<QVariant>& data);

    // Two items are the same bookmark when name and location agree.
    bool operator==(const BookmarkItem& other) const;
    bool operator!=(const BookmarkItem& other) const { return !(*this == other); }

    QList<BookmarkItem*> children;
    BookmarkItem* parent = nullptr;
    int parentLevel = 0;
    int key = 0;
    int parentKey = 0;
    QString name;
    QString location;
    int priority = 0;
    QPixmap pixmap;
    // The stored image while it is not decoded into pixmap yet (see TreeModel::icon).
    QByteArray pixmapData;
    bool isFolder = false;
};

#endif
