/*
 * A tree node: each item deletes its children when it is deleted, while its parent pointer does
 * not own anything.
 */
#include "bookmarks/bookmarkitem.h"

BookmarkItem::BookmarkItem(BookmarkItem* parent) : parent(parent) { }

BookmarkItem::BookmarkItem(const QList<QVariant>& data, const QPixmap& pixmap, BookmarkItem* parent)
    : parent(parent), pixmap(pixmap)
{
    setData(data);
}

BookmarkItem::~BookmarkItem()
{
    qDeleteAll(children);
}

void BookmarkItem::appendChild(BookmarkItem* item)
{
    children.append(item);
}

// row may equal the child count to append: with three children, row 3 appends and row 4 fails. A
// count of 0 succeeds without touching item.
bool BookmarkItem::insertChildren(int row, int count, BookmarkItem* item)
{
    if (row < 0 || row > children.size())
        return false;
    if (count < 1)
        return true;
    if (count > 1 || !item)
        return false;
    children.insert(row, item);
    return true;
}

bool BookmarkItem::removeChildren(int row, int count)
{
    if (row < 0 || count < 0 || row + count > children.size())
        return false;
    // This always takes at row, since each removal moves the later children down: row 1, count 2
    // out of four children deletes the original second and third.
    for (int i = 0; i < count; ++i)
        delete children.takeAt(row);
    return true;
}

BookmarkItem* BookmarkItem::takeChild(int row)
{
    if (row < 0 || row >= children.size())
        return nullptr;
    // The caller now owns the returned item.
    return children.takeAt(row);
}

void BookmarkItem::swapChildren(int first, int second)
{
    if (first < 0 || second < 0 || first >= children.size() || second >= children.size())
        return;
    children.swapItemsAt(first, second);
}

BookmarkItem* BookmarkItem::child(int row) const
{
    return children.value(row, nullptr);
}

int BookmarkItem::row() const
{
    // This is a linear search in the parent's list; an item that has a parent pointer but was
    // never inserted gets -1.
    return parent ? parent->children.indexOf(const_cast<BookmarkItem*>(this)) : -1;
}

void BookmarkItem::copyFrom(const BookmarkItem& other)
{
    parent = other.parent;
    parentLevel = other.parentLevel;
    key = other.key;
    parentKey = other.parentKey;
    name = other.name;
    location = other.location;
    priority = other.priority;
    pixmap = other.pixmap;
    pixmapData = other.pixmapData;
    isFolder = other.isFolder;
}

void BookmarkItem::setData(const QList<QVariant>& data)
{
    // Missing entries read as defaults: {0, "Docs"} leaves location empty, priority 0 and isFolder
    // false.
    parentLevel = data.value(0).toInt();
    name = data.value(1).toString();
    location = data.value(2).toString();
    priority = data.value(3).toInt();
    isFolder = data.value(4).toBool();
}

bool BookmarkItem::operator==(const BookmarkItem& other) const
{
    return name == other.name && location == other.location;
}
