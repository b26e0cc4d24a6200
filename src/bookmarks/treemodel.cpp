/*
 * Presents the BookmarkItem tree read by a BookmarkStore as a one-column Qt item model and keeps
 * tree and file in step. load fills the root from the store and takes row 0 as the home page when
 * its priority is -1; homePage_ then follows every later change. Edits give up early when the
 * store is not writable: a failed insert or update undoes the node change, and a failed delete
 * leaves the tree untouched. Icons stay as stored bytes until a view asks for the decoration. The
 * store may be shared with others; the model deletes only its own nodes, through rootItem_.
 */
#include "bookmarks/treemodel.h"

#include "bookmarks/bookmarkitem.h"
#include "bookmarks/bookmarkstore.h"

#include <QLoggingCategory>
#include <QStringList>

// Defines the category that the store's file only declares, so both files log under it.
Q_LOGGING_CATEGORY(lcBookmarks, "lumora.bookmarks")

namespace {
const char* const homePageIcon = ":/buttons/data/png/default/homepage.png";
const char* const formerHomePageIcon = ":/buttons/data/png/default/favicon.png";
// Used as the saveTo value that means top level and returned by parentName for top-level items;
// because of that, a folder actually named root cannot be chosen as a move target.
const char* const rootName = "root";
} // namespace

// Without a given store, a BookmarkStore on the default file name is created for this model alone.
TreeModel::TreeModel(QObject* parent) : TreeModel(QSharedPointer<BookmarkStore>::create(), parent)
{
}

TreeModel::TreeModel(QSharedPointer<BookmarkStore> store, QObject* parent)
    : QAbstractItemModel(parent), store_(std::move(store))
{
    resetRoot();
    homePage_ = nullptr;
    load();
}

TreeModel::~TreeModel()
{
    delete rootItem_;
}

// The root is never shown as a row but carries the header text: headerData returns its name, so
// views title the column Name.
void TreeModel::resetRoot()
{
    beginResetModel();
    delete rootItem_;
    rootItem_ = new BookmarkItem;
    rootItem_->name = QStringLiteral("Name");
    rootItem_->location = QStringLiteral("Url");
    endResetModel();
}

bool TreeModel::isWritable() const
{
    return store_->isWritable();
}

// Expects an empty root. The store reads the home page first, so only row 0 can be the home page;
// a refused file leaves the root empty and homePage_ null.
void TreeModel::load()
{
    beginResetModel();
    store_->load(rootItem_);
    // Only a row of priority -1 is the home page; after clearAll() there is none.
    BookmarkItem* first = rootItem_->child(0);
    homePage_ = first && first->priority == -1 ? first : nullptr;
    endResetModel();
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    // The child pointer goes into the index and itemFromIndex reads it back, so an index is good
    // only while that node lives.
    BookmarkItem* child = itemFromIndex(parent)->child(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex TreeModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    // Top-level nodes answer with an invalid index, which Qt reads as the invisible root.
    BookmarkItem* parentItem = itemFromIndex(index)->parent;
    if (!parentItem || parentItem == rootItem_)
        return QModelIndex();
    return createIndex(parentItem->row(), 0, parentItem);
}

int TreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    return itemFromIndex(parent)->childCount();
}

int TreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant TreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const BookmarkItem* item = itemFromIndex(index);
    switch (role) {
    case Qt::DisplayRole:
        return item->name;
    case Qt::DecorationRole:
        // data is const, but decoding fills the node's cached pixmap, hence the cast.
        return icon(const_cast<BookmarkItem*>(item));
    case FolderRole:
        return item->isFolder;
    case LocationRole:
        return item->location;
    case PriorityRole:
        return item->priority;
    default:
        return QVariant();
    }
}

QVariant TreeModel::headerData(int, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return rootItem_->name;
    return QVariant();
}

// Inserts at most one row, built from pendingData_ and pendingPixmap_, which addItem sets just
// before the call; count 0 succeeds without change and count above 1 fails. Called on its own, it
// inserts whatever data was last pending.
bool TreeModel::insertRows(int row, int count, const QModelIndex& parent)
{
    BookmarkItem* parentItem = itemFromIndex(parent);
    if (row < 0 || row > parentItem->childCount() || count > 1)
        return false;
    if (count < 1)
        return true;
    auto* item = new BookmarkItem(pendingData_, pendingPixmap_, parentItem);

    beginInsertRows(parent, row, row + count - 1);
    const bool inserted = parentItem->insertChildren(row, count, item);
    endInsertRows();
    return inserted;
}

bool TreeModel::removeRows(int row, int count, const QModelIndex& parent)
{
    BookmarkItem* parentItem = itemFromIndex(parent);
    if (row < 0 || count < 1 || row + count > parentItem->childCount())
        return false;
    // homePage_ is cleared before the nodes go, so it never points at a removed node.
    for (int i = row; i < row + count; ++i) {
        if (parentItem->child(i) == homePage_)
            homePage_ = nullptr;
    }
    // Views get a full reset on both sides of the removal as well as the remove signals, so they
    // rebuild every index instead of shifting them.
    beginResetModel();
    endResetModel();
    beginRemoveRows(parent, row, row + count - 1);
    const bool removed = parentItem->removeChildren(row, count);
    endRemoveRows();
    beginResetModel();
    endResetModel();
    return removed;
}

Qt::ItemFlags TreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

// Ignores start, hits and flags. PriorityRole always answers with the first top-level row,
// whatever value is asked for; FolderRole compares each top-level item's folder flag with value;
// any other role compares names exactly at both levels, and * matches every item.
QModelIndexList TreeModel::match(const QModelIndex&, int role, const QVariant& value, int,
                                 Qt::MatchFlags) const
{
    QModelIndexList found;
    if (role == PriorityRole) {
        found << index(0, 0);
        return found;
    }
    for (BookmarkItem* top : qAsConst(rootItem_->children)) {
        if (role == FolderRole) {
            if (QVariant(top->isFolder) == value)
                found << indexOf(top);
            continue;
        }
        const QString wanted = value.toString();
        qCDebug(lcBookmarks) << top->name;
        if (top->name == wanted || wanted == QLatin1String("*"))
            found << indexOf(top);
        for (BookmarkItem* child : qAsConst(top->children)) {
            qCDebug(lcBookmarks) << child->name;
            if (child->name == wanted || wanted == QLatin1String("*"))
                found << indexOf(child);
        }
    }
    return found;
}

// An invalid index stands for the root, so the root's children are the top-level rows.
BookmarkItem* TreeModel::itemFromIndex(const QModelIndex& index) const
{
    if (index.isValid())
        return static_cast<BookmarkItem*>(index.internalPointer());
    return rootItem_;
}

QModelIndex TreeModel::indexOf(BookmarkItem* item) const
{
    if (!item || item == rootItem_)
        return QModelIndex();
    return createIndex(item->row(), 0, item);
}

bool TreeModel::canWrite() const
{
    if (!store_->isWritable()) {
        qCDebug(lcBookmarks) << "Bookmark database is not opened";
        return false;
    }
    return true;
}

bool TreeModel::isStorable(const QString& name, const QString& location, bool isFolder)
{
    // The loader skips such rows: kept now, they would be gone at the next start.
    if (name.isEmpty() || (!isFolder && location.isEmpty())) {
        qCWarning(lcBookmarks) << "TreeModel: a bookmark needs a name and an address, a folder "
                                  "a name";
        return false;
    }
    return true;
}

// data holds the name at 1, the address at 2, the priority at 3 and the folder flag at 4; entry 0
// is only passed on to the new node.
QModelIndex TreeModel::addItem(const QList<QVariant>& data, const QPixmap& pixmap,
                               const QModelIndex& parent)
{
    // Nothing is shown that could not be stored.
    if (!canWrite())
        return QModelIndex();
    BookmarkItem* parentItem = itemFromIndex(parent);
    const int count = parentItem->childCount();
    const int priority = data.value(3).toInt();
    const bool isFolder = data.value(4).toBool();
    if (!isStorable(data.value(1).toString(), data.value(2).toString(), isFolder))
        return QModelIndex();
    // Two levels: bookmarks and folders at the top, bookmarks in top-level folders. Anything
    // else would not come back from the file, or would hang children off a bookmark.
    if (parentItem != rootItem_
        && (!parentItem->isFolder || parentItem->parent != rootItem_ || isFolder
            || priority == -1)) {
        qCWarning(lcBookmarks) << "TreeModel::addItem: only a bookmark goes into a folder";
        return QModelIndex();
    }
    const bool hasHomePage
        = std::any_of(rootItem_->children.cbegin(), rootItem_->children.cend(),
                      [](const BookmarkItem* item) { return item->priority == -1; });

    // Row choice, with root children [home, b1, b2, F1]: a new folder goes to the end (row 4), and
    // a bookmark goes after the last non-folder (row 3), ahead of F1. A home page, when none
    // exists yet, and the first item of an empty folder take row 0; a second home page is refused.
    int row;
    if (priority == -1 && hasHomePage) {
        return QModelIndex();
    } else if (priority == -1 || count == 0) {
        row = parentItem == rootItem_ && hasHomePage ? 1 : 0;
    } else if (isFolder) {
        row = count;
    } else {
        row = std::count_if(parentItem->children.cbegin(), parentItem->children.cend(),
                            [](const BookmarkItem* item) { return !item->isFolder; });
    }

    // insertRows reads these two members to build the node.
    pendingData_ = data;
    pendingPixmap_ = pixmap;
    if (!insertRows(row, 1, parent)) {
        qCDebug(lcBookmarks) << "adding of new bookmark failed";
        return QModelIndex();
    }
    BookmarkItem* item = parentItem->child(row);
    item->parent = parentItem;
    // The loader finds bookmarks by level, so the level must match where the row really is.
    item->parentLevel = parentItem == rootItem_ ? 0 : 1;
    // When the store write fails, the node is taken out again, so the tree shows nothing the file
    // lacks.
    if (!store_->insert(item)) {
        qCDebug(lcBookmarks) << "adding of new bookmark failed";
        removeRows(row, 1, parent);
        return QModelIndex();
    }
    // A row of priority -1 is the home page however it came: deleting it brings the help page
    // back, and a new home page demotes it.
    if (priority == -1)
        homePage_ = item;
    return createIndex(row, 0, item);
}

// values holds the name at 0 and the address at 1; saveTo names the target folder, or rootName for
// the top level.
void TreeModel::updateItem(const QModelIndex& index, const QList<QVariant>& values,
                           const QString& saveTo)
{
    if (!index.isValid() || !canWrite())
        return;
    BookmarkItem* item = itemFromIndex(index);
    const QString name = values.value(0).toString();
    const QString location = values.value(1).toString();
    if (!isStorable(name, location, item->isFolder))
        return;
    BookmarkItem* folder = item->parent != rootItem_ ? item->parent : nullptr;

    // Folders and the home page only change in place; so does a bookmark sent to a folder that
    // does not exist.
    BookmarkItem* target = nullptr;
    // In place when the item is a folder or the home page, when saveTo is root and the item is
    // already at the top level, or when saveTo names its current folder; otherwise the first
    // top-level folder of that name is looked up.
    bool inPlace = item->isFolder || item == homePage_
        || (saveTo == QLatin1String(rootName) ? !folder : folder && folder->name == saveTo);
    if (!inPlace && saveTo != QLatin1String(rootName)) {
        for (BookmarkItem* top : qAsConst(rootItem_->children)) {
            if (top->isFolder && top->name == saveTo) {
                target = top;
                break;
            }
        }
        inPlace = !target;
    }

    if (inPlace) {
        const QString oldName = item->name;
        const QString oldLocation = item->location;
        item->name = name;
        item->location = location;
        // The node is changed first because update reads from it; a failed write puts the old name
        // and address back.
        if (!store_->update(item)) {
            item->name = oldName;
            item->location = oldLocation;
            return;
        }
        emit dataChanged(index, index);
        return;
    }

    // A move builds a copy that has the new place and priority 0 and writes it with update, which
    // finds the row by the copy's key; the original node stays in the tree until that write has
    // succeeded.
    auto* copy = new BookmarkItem;
    copy->copyFrom(*item);
    copy->parent = target ? target : rootItem_;
    copy->parentLevel = target ? 1 : 0;
    copy->parentKey = target ? target->key : 0;
    copy->priority = 0;
    copy->name = name;
    copy->location = location;
    if (!store_->update(copy)) {
        delete copy;
        return;
    }
    BookmarkItem* newParent = copy->parent;
    // Bookmarks go after the bookmarks and before the first folder.
    const int row = std::count_if(newParent->children.cbegin(), newParent->children.cend(),
                                  [](const BookmarkItem* child) { return !child->isFolder; });
    // The copy goes in under a full reset, after which removeRows takes the old node out at
    // whatever row it is in now.
    beginResetModel();
    newParent->insertChildren(row, 1, copy);
    endResetModel();
    removeRows(item->row(), 1, indexOf(item->parent));
}

QModelIndex TreeModel::removeItem(const QModelIndex& index)
{
    if (!index.isValid() || !canWrite())
        return QModelIndex();
    // The store deletes first, so a refused or failed delete leaves the tree exactly as it was.
    BookmarkItem* item = itemFromIndex(index);
    BookmarkItem* parentItem = item->parent;
    if (!store_->remove(item))
        return QModelIndex();

    // Read before removeRows, which clears homePage_.
    bool wasHomePage = item == homePage_;
    if (wasHomePage)
        qCDebug(lcBookmarks) << "toBeDeleted == homePage()";

    // The database forgets every row with this name and address; so does the tree, or the
    // others would vanish only at the next start.
    QList<BookmarkItem*> twins;
    // Twins are found with operator== at both levels; folders get none, since the store deletes
    // folders by key.
    if (!item->isFolder) {
        for (BookmarkItem* top : qAsConst(rootItem_->children)) {
            if (top == item)
                continue;
            if (!top->isFolder && *top == *item)
                twins << top;
            for (BookmarkItem* child : qAsConst(top->children)) {
                if (child != item && *child == *item)
                    twins << child;
            }
        }
    }

    const bool removed = removeRows(item->row(), 1, indexOf(parentItem));
    // Each twin's row is read again when its turn comes, because earlier removals shift the rows
    // within the same parent.
    for (BookmarkItem* twin : qAsConst(twins)) {
        wasHomePage = wasHomePage || twin == homePage_;
        removeRows(twin->row(), 1, indexOf(twin->parent));
    }
    // Losing the home page, directly or as a twin, brings the help page back at row 0.
    if (wasHomePage) {
        homePage_ = nullptr;
        addHelpPageAsHomePage();
    }
    // Returns the parent's index, which is invalid for a top-level item as well as on failure.
    return removed ? indexOf(parentItem) : QModelIndex();
}

// Goes through addItem, so nothing is added when the store is not writable or a home page is still
// present; homePage_ is then taken from row 0 again.
void TreeModel::addHelpPageAsHomePage()
{
    qCDebug(lcBookmarks) << "addHelpPageAsHomePage()";
    addItem({ 0, QStringLiteral("Help page"), QStringLiteral("help"), -1, false },
            QPixmap(QString::fromLatin1(homePageIcon)), QModelIndex());
    BookmarkItem* first = rootItem_->child(0);
    homePage_ = first && first->priority == -1 ? first : nullptr;
}

// Example: with [H, b1, F1], where H is the home page, and a new page named b1, H is demoted to
// priority 0 with the former-home icon, b1 is removed, and the new page goes in at row 0, ahead of
// H.
void TreeModel::setHomePage(const QString& name, const QString& location)
{
    if (!canWrite() || !isStorable(name, location, false))
        return;
    if (homePage_) {
        homePage_->pixmap = QPixmap(QString::fromLatin1(formerHomePageIcon));
        // The stored bytes are dropped so icon() does not decode the old home icon over the new
        // pixmap, and so demoteHomePage stores the new one.
        homePage_->pixmapData.clear();
        homePage_->priority = 0;
        store_->demoteHomePage(homePage_);
        const QModelIndex old = indexOf(homePage_);
        emit dataChanged(old, old);
        // It is an ordinary bookmark now: removing it below must not bring the help page back.
        homePage_ = nullptr;
    }

    // A bookmark of the same name makes way; folders are never removed for it.
    BookmarkItem* sameName = nullptr;
    for (BookmarkItem* top : qAsConst(rootItem_->children)) {
        if (!top->isFolder && top->name == name) {
            sameName = top;
            break;
        }
    }
    // Only when no top-level bookmark has the name does each top-level item give up its first
    // child with that name, so at most one goes per folder.
    if (sameName) {
        removeItem(indexOf(sameName));
    } else {
        // A snapshot of the top level, because removeItem can also drop top-level twins while this
        // loop runs.
        const QList<BookmarkItem*> tops = rootItem_->children;
        for (BookmarkItem* top : tops) {
            for (BookmarkItem* child : qAsConst(top->children)) {
                if (child->name == name) {
                    removeItem(indexOf(child));
                    break;
                }
            }
        }
    }

    addItem({ 0, name, location, -1, false }, QPixmap(QString::fromLatin1(homePageIcon)),
            QModelIndex());
    BookmarkItem* first = rootItem_->child(0);
    homePage_ = first && first->priority == -1 ? first : nullptr;
}

// The tree is emptied first, then the file; no help page is added, so the model has no home page
// until one is set. A refused clear leaves the rows in the file for the next load.
void TreeModel::clearAll()
{
    resetRoot();
    homePage_ = nullptr;
    store_->clear();
}

// Example: siblings with priorities [-1, 5, 3, 4] and the item at row 3: 4 passes 3 and stops
// below 5, ending at row 2. The home page is never passed, and neither is a bookmark when
// foldersOnly is set.
void TreeModel::bubbleUp(BookmarkItem* item, bool foldersOnly)
{
    BookmarkItem* parentItem = item->parent;
    if (!parentItem)
        return;
    for (int row = item->row(); row > 0; --row) {
        const BookmarkItem* above = parentItem->child(row - 1);
        if (above->priority == -1 || (foldersOnly && !above->isFolder)
            || item->priority <= above->priority)
            break;
        parentItem->swapChildren(row, row - 1);
    }
}

void TreeModel::increasePriority(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    BookmarkItem* item = itemFromIndex(index);
    // The home page keeps priority -1; any other item gains one and may climb.
    if (item->priority == -1)
        return;
    ++item->priority;
    // Folders never pass bookmarks, whether a bookmark in them or the folder itself was used.
    bubbleUp(item, item->isFolder);
    // Using a bookmark inside a folder also raises that folder, which then climbs past folders
    // only.
    BookmarkItem* folder = item->parent;
    if (folder && folder != rootItem_ && folder->isFolder) {
        ++folder->priority;
        bubbleUp(folder, true);
    }
    // Rows moved by swapChildren are announced with a full reset.
    beginResetModel();
    endResetModel();
}

// Gives rootName for an invalid index or a top-level item and the folder's name otherwise,
// matching the saveTo values that updateItem understands.
QString TreeModel::parentName(const QModelIndex& index) const
{
    const BookmarkItem* parentItem = itemFromIndex(index)->parent;
    if (!index.isValid() || !parentItem || parentItem == rootItem_)
        return QString::fromLatin1(rootName);
    return parentItem->name;
}

// Searches the top level only; a name held by several items yields each of them, in the order of
// names.
QModelIndexList TreeModel::indexesForNames(const QStringList& names) const
{
    QModelIndexList found;
    for (const QString& name : names) {
        for (BookmarkItem* top : qAsConst(rootItem_->children)) {
            if (top->name == name)
                found << indexOf(top);
        }
    }
    return found;
}

QStringList TreeModel::namesForIndexes(const QModelIndexList& indexes) const
{
    QStringList names;
    // An invalid index yields the root's name, Name.
    for (const QModelIndex& index : indexes)
        names << itemFromIndex(index)->name;
    return names;
}

QList<BookmarkItem*> TreeModel::itemsForIndexes(const QModelIndexList& indexes) const
{
    QList<BookmarkItem*> items;
    for (const QModelIndex& index : indexes)
        items << itemFromIndex(index);
    return items;
}

// Decodes the stored bytes once and then drops them, so the pixmap is used from then on; bytes
// that do not decode leave the pixmap as it was.
QPixmap TreeModel::icon(BookmarkItem* item)
{
    if (!item->pixmapData.isEmpty()) {
        item->pixmap.loadFromData(item->pixmapData);
        item->pixmapData.clear();
    }
    return item->pixmap;
}

void TreeModel::setIcon(const QModelIndex& index, const QPixmap& pixmap)
{
    if (!index.isValid())
        return;
    // Clearing the bytes keeps icon() from replacing the new pixmap with the stored one; only the
    // decoration is announced, and this method writes nothing to the store.
    itemFromIndex(index)->pixmap = pixmap;
    itemFromIndex(index)->pixmapData.clear();
    emit dataChanged(index, index, { Qt::DecorationRole });
}
