#include "bookmarks/treemodel.h"

#include "app/paths.h"
#include "bookmarks/bookmarkitem.h"

#include <QBuffer>
#include <QFile>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

Q_LOGGING_CATEGORY(lcBookmarks, "lumora.bookmarks")

namespace {
const char* const homePageIcon = ":/buttons/data/png/default/homepage.png";
const char* const formerHomePageIcon = ":/buttons/data/png/default/favicon.png";
const char* const rootName = "root";

const QStringList& bookmarkColumns()
{
    static const QStringList columns
        = { QStringLiteral("key"),         QStringLiteral("name"),     QStringLiteral("location"),
            QStringLiteral("priority"),    QStringLiteral("pixmap"),   QStringLiteral("isfolder"),
            QStringLiteral("parentlevel"), QStringLiteral("parentkey") };
    return columns;
}

QByteArray pngBytes(const QPixmap& pixmap)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!pixmap.isNull())
        pixmap.save(&buffer, "PNG");
    return bytes;
}

int connectionCount = 0;
} // namespace

TreeModel::TreeModel(QObject* parent) : QAbstractItemModel(parent)
{
    openDatabase();
    resetRoot();
    pendingItem_ = nullptr;
    homePage_ = nullptr;
    load();
}

TreeModel::~TreeModel()
{
    delete rootItem_;
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

void TreeModel::resetRoot()
{
    beginResetModel();
    delete rootItem_;
    rootItem_ = new BookmarkItem;
    rootItem_->name = QStringLiteral("Name");
    rootItem_->location = QStringLiteral("Url");
    endResetModel();
}

void TreeModel::openDatabase()
{
    const QString fileName = QString::fromLatin1(Paths::bookmarkDatabaseName);
    connectionName_ = QStringLiteral("lumora.bookmarks.%1").arg(++connectionCount);
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    db_.setDatabaseName(fileName);

    // A file that does not even start like an SQLite database is left alone before SQLite opens it.
    QFile file(fileName);
    if (file.exists() && file.size() > 0) {
        if (!file.open(QIODevice::ReadOnly)) {
            refuseDatabase(QStringLiteral("cannot be read"));
            return;
        }
        if (file.read(16) != QByteArray("SQLite format 3\0", 16)) {
            refuseDatabase(QStringLiteral("not an SQLite database"));
            return;
        }
    }

    if (!db_.open()) {
        qCDebug(lcBookmarks) << "Bookmark database open failed";
        qCDebug(lcBookmarks) << (QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))
                                     ? "true"
                                     : "false");
        return;
    }
    checkDatabase();
}

bool TreeModel::checkDatabase()
{
    QSqlQuery query(db_);
    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
        refuseDatabase(query.lastError().text());
        return false;
    }
    QStringList tables;
    while (query.next()) {
        const QString table = query.value(0).toString();
        if (!table.startsWith(QLatin1String("sqlite_")))
            tables << table;
    }
    query.finish();

    if (tables.contains(QLatin1String("bookmarks"))) {
        const QSqlRecord record = db_.record(QStringLiteral("bookmarks"));
        QStringList columns;
        for (int i = 0; i < record.count(); ++i)
            columns << record.fieldName(i).toLower();
        if (columns != bookmarkColumns()) {
            refuseDatabase(QStringLiteral("table bookmarks has the columns ")
                           + columns.join(QLatin1Char(',')));
            return false;
        }
    } else {
        // Tables of some other program: not ours to add to.
        for (const QString& table : qAsConst(tables)) {
            if (table != QLatin1String("version")) {
                refuseDatabase(QStringLiteral("it holds other tables: ")
                               + tables.join(QLatin1Char(',')));
                return false;
            }
        }
    }
    if (tables.contains(QLatin1String("version"))
        && !db_.record(QStringLiteral("version")).contains(QStringLiteral("versionnumber"))) {
        refuseDatabase(QStringLiteral("table version has no versionnumber"));
        return false;
    }
    return true;
}

void TreeModel::refuseDatabase(const QString& reason)
{
    qCWarning(lcBookmarks).noquote()
        << "Bookmark database" << db_.databaseName()
        << "is not usable (" + reason + "); it is left as it is and bookmarks are not saved";
    db_.close();
}

void TreeModel::load()
{
    loadRow_ = 0;
    if (!db_.isOpen()) {
        qCDebug(lcBookmarks) << "Bookmark database is not opened";
        return;
    }
    qCDebug(lcBookmarks) << "Bookmark database opened successfully";

    QSqlQuery query(db_);
    if (db_.record(QStringLiteral("version")).isEmpty()) {
        qCDebug(lcBookmarks) << "Table version is empty! -> creating new table";
        if (!query.exec(QStringLiteral("CREATE TABLE version (versionnumber INTEGER);")))
            qCDebug(lcBookmarks) << "FAILED to create version table";
        query.exec(QStringLiteral("INSERT INTO version (versionnumber) VALUES (1)"));
    }
    if (db_.record(QStringLiteral("bookmarks")).isEmpty()) {
        qCDebug(lcBookmarks) << "Table bookmarks is empty! -> creating new table";
        if (!query.exec(QStringLiteral(
                "CREATE TABLE bookmarks (key INTEGER PRIMARY KEY, name STRING, location STRING, "
                "priority INTEGER, pixmap BLOB, isfolder INTEGER, parentlevel INTEGER, parentkey "
                "INTEGER);"))) {
            qCDebug(lcBookmarks) << "FAILED to create bookmarks table";
            return;
        }
        qCDebug(lcBookmarks) << "bookmarks table created";
        homePage_ = nullptr;
        addHelpPageAsHomePage();
        return;
    }

    if (query.exec(QStringLiteral("SELECT * FROM version")) && query.next())
        qCDebug(lcBookmarks) << "Bookmarks database version number: " << query.value(0).toInt();
    else
        qCDebug(lcBookmarks) << "Extracting version number failed";
    query.finish();

    const struct {
        const char* sql;
        const char* failure;
    } parts[] = {
        { "SELECT * FROM bookmarks WHERE priority = -1;",
          "Failed to load homepage from the database" },
        { "SELECT * FROM bookmarks WHERE priority >= 0 AND isfolder == 0 AND parentlevel == 0;",
          "Failed to load bookmarks from the database" },
        { "SELECT * FROM bookmarks WHERE priority >= 0 AND isfolder == 1;",
          "Failed to load bookmarks from the database" },
    };
    for (const auto& part : parts) {
        if (!loadItems(QString::fromLatin1(part.sql), rootItem_)) {
            qCDebug(lcBookmarks) << part.failure;
            // A bookmarks table that cannot be read is damaged: show nothing and write nothing.
            resetRoot();
            refuseDatabase(QStringLiteral("reading failed"));
            return;
        }
    }
    // Only a row of priority -1 is the home page; after clearAll() there is none.
    BookmarkItem* first = rootItem_->child(0);
    homePage_ = first && first->priority == -1 ? first : nullptr;
}

bool TreeModel::loadItems(const QString& sql, BookmarkItem* parent)
{
    QSqlQuery query(db_);
    if (!query.exec(sql)) {
        qCDebug(lcBookmarks).noquote() << "query: \"" + sql + "\" failed";
        return false;
    }
    const QModelIndex parentIndex = indexOf(parent);
    while (query.next()) {
        pendingItem_ = new BookmarkItem;
        if (!readItem(query, pendingItem_)) {
            // Skipped rows do not take a row number, or every later row would miss its place.
            delete pendingItem_;
            pendingItem_ = nullptr;
            continue;
        }
        BookmarkItem* item = pendingItem_;
        item->parent = rootItem_;
        if (!insertRows(loadRow_, 1, parentIndex)) {
            delete item;
            pendingItem_ = nullptr;
            continue;
        }
        if (item->isFolder) {
            QSqlQuery children(db_);
            const QString childSql
                = QStringLiteral("SELECT * FROM bookmarks WHERE parentkey == :parentkey;");
            children.prepare(childSql);
            children.bindValue(QStringLiteral(":parentkey"), item->key);
            if (children.exec()) {
                qCDebug(lcBookmarks).noquote() << "query: \"" + childSql + "\" OK";
                const QModelIndex folderIndex = indexOf(item);
                int childRow = 0;
                while (children.next()) {
                    pendingItem_ = new BookmarkItem;
                    // An unreadable row hides only itself, not the rest of the folder.
                    if (!readItem(children, pendingItem_)) {
                        delete pendingItem_;
                        continue;
                    }
                    pendingItem_->parent = item;
                    if (insertRows(childRow, 1, folderIndex))
                        ++childRow;
                    else
                        delete pendingItem_;
                }
            }
        }
        pendingItem_ = nullptr;
        ++loadRow_;
    }
    pendingItem_ = nullptr;
    return true;
}

bool TreeModel::readItem(const QSqlQuery& query, BookmarkItem* item)
{
    bool ok = false;
    const int key = query.value(0).toInt(&ok);
    if (!ok) {
        qCDebug(lcBookmarks) << "Extracting key failed";
        return false;
    }
    const QString name = query.value(1).toString();
    if (name.isEmpty()) {
        qCDebug(lcBookmarks) << "Extracting name failed";
        return false;
    }
    const QString location = query.value(2).toString();
    const int priority = query.value(3).toInt(&ok);
    if (!ok) {
        qCDebug(lcBookmarks) << "Extracting priority failed";
        return false;
    }
    const QByteArray pixmapData = query.value(4).toByteArray();
    if (pixmapData.isEmpty())
        qCDebug(lcBookmarks) << "Extracting pixMapData failed";
    const bool isFolder = query.value(5).toBool();
    if (location.isEmpty() && !isFolder) {
        qCDebug(lcBookmarks) << "Extracting location failed";
        return false;
    }
    const int parentLevel = query.value(6).toInt(&ok);
    if (!ok)
        qCDebug(lcBookmarks) << "Extracting parentLevel failed";
    const int parentKey = query.value(7).toInt(&ok);
    if (!ok)
        qCDebug(lcBookmarks) << "Extracting parentKey failed";

    item->key = key;
    item->name = name;
    item->location = location;
    item->priority = priority;
    // Decoded when the row is first shown: a long list opens without decoding every icon.
    item->pixmap = QPixmap();
    item->pixmapData = pixmapData;
    qCDebug(lcBookmarks) << "pixmap size: " << pixmapData.size();
    item->parentLevel = parentLevel;
    item->isFolder = isFolder;
    item->parentKey = parentKey;
    return true;
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    BookmarkItem* child = itemFromIndex(parent)->child(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex TreeModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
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

bool TreeModel::insertRows(int row, int count, const QModelIndex& parent)
{
    BookmarkItem* parentItem = itemFromIndex(parent);
    BookmarkItem* item = pendingItem_;
    if (item && item->parent)
        parentItem = item->parent;
    if (row < 0 || row > parentItem->childCount() || count > 1)
        return false;
    if (count < 1)
        return true;
    if (!item)
        item = new BookmarkItem(pendingData_, pendingPixmap_, parentItem);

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
    for (int i = row; i < row + count; ++i) {
        if (parentItem->child(i) == homePage_)
            homePage_ = nullptr;
    }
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
    if (!db_.isOpen()) {
        qCDebug(lcBookmarks) << "Bookmark database is not opened";
        return false;
    }
    return true;
}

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
    const bool hasHomePage
        = std::any_of(rootItem_->children.cbegin(), rootItem_->children.cend(),
                      [](const BookmarkItem* item) { return item->priority == -1; });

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

    pendingData_ = data;
    pendingPixmap_ = pixmap;
    pendingItem_ = nullptr;
    if (!insertRows(row, 1, parent)) {
        qCDebug(lcBookmarks) << "adding of new bookmark failed";
        return QModelIndex();
    }
    BookmarkItem* item = parentItem->child(row);
    item->parent = parentItem;
    // The loader finds bookmarks by level, so the level must match where the row really is.
    item->parentLevel = parentItem == rootItem_ ? 0 : 1;
    if (!insertToDB(item)) {
        qCDebug(lcBookmarks) << "adding of new bookmark failed";
        removeRows(row, 1, parent);
        return QModelIndex();
    }
    return createIndex(row, 0, item);
}

void TreeModel::updateItem(const QModelIndex& index, const QList<QVariant>& values,
                           const QString& saveTo)
{
    if (!index.isValid() || !canWrite())
        return;
    BookmarkItem* item = itemFromIndex(index);
    const QString name = values.value(0).toString();
    const QString location = values.value(1).toString();
    BookmarkItem* folder = item->parent != rootItem_ ? item->parent : nullptr;

    // Folders and the home page only change in place; so does a bookmark sent to a folder that
    // does not exist.
    BookmarkItem* target = nullptr;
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
        if (!updateInDB(item)) {
            item->name = oldName;
            item->location = oldLocation;
            return;
        }
        emit dataChanged(index, index);
        return;
    }

    auto* copy = new BookmarkItem;
    copy->copyFrom(*item);
    copy->parent = target ? target : rootItem_;
    copy->parentLevel = target ? 1 : 0;
    copy->parentKey = target ? target->key : 0;
    copy->priority = 0;
    copy->name = name;
    copy->location = location;
    if (!updateInDB(copy)) {
        delete copy;
        return;
    }
    BookmarkItem* newParent = copy->parent;
    // Bookmarks go after the bookmarks and before the first folder.
    const int row = std::count_if(newParent->children.cbegin(), newParent->children.cend(),
                                  [](const BookmarkItem* child) { return !child->isFolder; });
    beginResetModel();
    newParent->insertChildren(row, 1, copy);
    endResetModel();
    removeRows(item->row(), 1, indexOf(item->parent));
}

QModelIndex TreeModel::removeItem(const QModelIndex& index)
{
    if (!index.isValid() || !canWrite())
        return QModelIndex();
    BookmarkItem* item = itemFromIndex(index);
    BookmarkItem* parentItem = item->parent;
    if (!deleteFromDB(item))
        return QModelIndex();

    bool wasHomePage = item == homePage_;
    if (wasHomePage)
        qCDebug(lcBookmarks) << "toBeDeleted == homePage()";

    // The database forgets every row with this name and address; so does the tree, or the
    // others would vanish only at the next start.
    QList<BookmarkItem*> twins;
    if (!item->isFolder) {
        for (BookmarkItem* top : qAsConst(rootItem_->children)) {
            if (top != item && !top->isFolder && *top == *item)
                twins << top;
            for (BookmarkItem* child : qAsConst(top->children)) {
                if (child != item && *child == *item)
                    twins << child;
            }
        }
    }

    const bool removed = removeRows(item->row(), 1, indexOf(parentItem));
    for (BookmarkItem* twin : qAsConst(twins)) {
        wasHomePage = wasHomePage || twin == homePage_;
        removeRows(twin->row(), 1, indexOf(twin->parent));
    }
    if (wasHomePage) {
        homePage_ = nullptr;
        addHelpPageAsHomePage();
    }
    return removed ? indexOf(parentItem) : QModelIndex();
}

void TreeModel::addHelpPageAsHomePage()
{
    qCDebug(lcBookmarks) << "addHelpPageAsHomePage()";
    addItem({ 0, QStringLiteral("Help page"), QStringLiteral("help"), -1, false },
            QPixmap(QString::fromLatin1(homePageIcon)), QModelIndex());
    BookmarkItem* first = rootItem_->child(0);
    homePage_ = first && first->priority == -1 ? first : nullptr;
}

void TreeModel::setHomePage(const QString& name, const QString& location)
{
    if (!canWrite())
        return;
    if (homePage_) {
        homePage_->pixmap = QPixmap(QString::fromLatin1(formerHomePageIcon));
        homePage_->pixmapData.clear();
        homePage_->priority = 0;
        updateHomepageInDB();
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
    if (sameName) {
        removeItem(indexOf(sameName));
    } else {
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

void TreeModel::clearAll()
{
    resetRoot();
    homePage_ = nullptr;
    if (!canWrite())
        return;
    QSqlQuery query(db_);
    const QString sql = QStringLiteral("DELETE FROM bookmarks");
    if (!query.exec(sql))
        qCDebug(lcBookmarks).noquote() << "query: \"" + sql + "\" failed";
}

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
    if (item->priority == -1)
        return;
    ++item->priority;
    bubbleUp(item, false);
    BookmarkItem* folder = item->parent;
    if (folder && folder != rootItem_ && folder->isFolder) {
        ++folder->priority;
        bubbleUp(folder, true);
    }
    beginResetModel();
    endResetModel();
}

QString TreeModel::parentName(const QModelIndex& index) const
{
    const BookmarkItem* parentItem = itemFromIndex(index)->parent;
    if (!index.isValid() || !parentItem || parentItem == rootItem_)
        return QString::fromLatin1(rootName);
    return parentItem->name;
}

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
    itemFromIndex(index)->pixmap = pixmap;
    itemFromIndex(index)->pixmapData.clear();
    emit dataChanged(index, index, { Qt::DecorationRole });
}

void TreeModel::setItemKey(BookmarkItem* item)
{
    qCDebug(lcBookmarks) << "setItemKey called";
    if (item->key > 0) {
        qCDebug(lcBookmarks) << "item has EXISTING KEY, does not do anything";
        return;
    }
    if (!db_.isOpen())
        qCDebug(lcBookmarks) << "Database is not opened";
    if (rootItem_->childCount() == 0) {
        item->key = 1;
        return;
    }
    const QString sql = QStringLiteral("select max(key) from bookmarks;");
    QSqlQuery query(db_);
    if (!query.exec(sql)) {
        qCDebug(lcBookmarks) << "there's something wrong in query: " << sql
                             << "last SQLError: " << query.lastError().text();
        item->key = 2;
        return;
    }
    if (!query.next()) {
        qCDebug(lcBookmarks) << "no results for " << sql;
        item->key = 2;
        return;
    }
    bool ok = false;
    int last = query.value(0).toInt(&ok);
    if (!ok) {
        qCDebug(lcBookmarks) << "conversion to integer failed";
        last = 0;
    }
    qCDebug(lcBookmarks) << "lastKey: " << last;
    item->key = last + 1;
}

bool TreeModel::execute(QSqlQuery& query)
{
    if (!query.exec()) {
        qCDebug(lcBookmarks).noquote()
            << "Query: \"" + query.executedQuery() + "\" failed" << query.lastError().text();
        return false;
    }
    return true;
}

bool TreeModel::insertToDB(BookmarkItem* item)
{
    if (!canWrite())
        return false;
    QSqlQuery query(db_);
    prepareInsert(item, query);
    return execute(query);
}

bool TreeModel::updateInDB(BookmarkItem* item)
{
    if (!canWrite())
        return false;
    QSqlQuery query(db_);
    prepareUpdate(item, query);
    return execute(query);
}

bool TreeModel::updateHomepageInDB()
{
    if (!canWrite())
        return false;
    QSqlQuery query(db_);
    prepareUpdateHomepage(query);
    return execute(query);
}

bool TreeModel::deleteFromDB(BookmarkItem* item)
{
    qCDebug(lcBookmarks) << "deleteFromDB()";
    if (!db_.isOpen()) {
        qCDebug(lcBookmarks) << "Bookmark database is not opened";
        return false;
    }
    QSqlQuery query(db_);
    if (!item->isFolder) {
        prepareDelete(item, query);
        return execute(query);
    }
    // A folder goes with all of its bookmarks or not at all.
    db_.transaction();
    bool ok = true;
    for (BookmarkItem* child : qAsConst(item->children)) {
        QSqlQuery childQuery(db_);
        if (child->isFolder)
            prepareDeleteFolder(child, childQuery);
        else
            prepareDelete(child, childQuery);
        ok = ok && execute(childQuery);
    }
    prepareDeleteFolder(item, query);
    ok = ok && execute(query);
    if (ok)
        ok = db_.commit();
    else
        db_.rollback();
    return ok;
}

bool TreeModel::prepareInsert(BookmarkItem* item, QSqlQuery& query)
{
    qCDebug(lcBookmarks) << "prepareInsert called";
    if (item->key == 0)
        setItemKey(item);
    item->parentKey = item->parent && item->parent != rootItem_ ? item->parent->key : 0;
    const bool prepared = query.prepare(QStringLiteral(
        "INSERT INTO bookmarks (key, name, location, priority, pixmap, isfolder, parentlevel, "
        "parentkey) VALUES (:key, :name, :location, :priority, :pixmap, :isfolder, :parentlevel, "
        ":parentkey)"));
    query.bindValue(QStringLiteral(":key"), item->key);
    query.bindValue(QStringLiteral(":name"), item->name);
    query.bindValue(QStringLiteral(":location"), item->location);
    query.bindValue(QStringLiteral(":priority"), item->priority);
    query.bindValue(QStringLiteral(":pixmap"), pngBytes(icon(item)));
    query.bindValue(QStringLiteral(":isfolder"), item->isFolder ? 1 : 0);
    query.bindValue(QStringLiteral(":parentlevel"), item->parentLevel);
    query.bindValue(QStringLiteral(":parentkey"), item->parentKey);
    return prepared;
}

void TreeModel::prepareUpdate(BookmarkItem* item, QSqlQuery& query)
{
    qCDebug(lcBookmarks) << "prepareUpdate called";
    query.prepare(QStringLiteral(
        "UPDATE bookmarks SET name = :name, location = :location,     \t\t        "
        "parentlevel = :parentlevel, parentkey = :parentkey, priority = :priority     \t\t        "
        "WHERE key = :key;"));
    query.bindValue(QStringLiteral(":name"), item->name);
    query.bindValue(QStringLiteral(":location"), item->location);
    query.bindValue(QStringLiteral(":parentlevel"), item->parentLevel);
    query.bindValue(QStringLiteral(":parentkey"), item->parentKey);
    query.bindValue(QStringLiteral(":priority"), item->priority);
    query.bindValue(QStringLiteral(":key"), item->key);
}

void TreeModel::prepareUpdateHomepage(QSqlQuery& query)
{
    qCDebug(lcBookmarks) << "prepareUpdateHomepage called";
    query.prepare(QStringLiteral("UPDATE bookmarks SET pixmap = :pixmap, priority = :priority "
                                 "WHERE priority = :oldpriority;"));
    query.bindValue(QStringLiteral(":pixmap"), pngBytes(homePage_->pixmap));
    query.bindValue(QStringLiteral(":priority"), homePage_->priority);
    query.bindValue(QStringLiteral(":oldpriority"), -1);
}

void TreeModel::prepareDelete(BookmarkItem* item, QSqlQuery& query)
{
    qCDebug(lcBookmarks) << "prepareDelete called";
    query.prepare(QStringLiteral("DELETE FROM bookmarks WHERE                    name = :name "
                                 "AND                    location = :location;"));
    query.bindValue(QStringLiteral(":name"), item->name);
    query.bindValue(QStringLiteral(":location"), item->location);
}

void TreeModel::prepareDeleteFolder(BookmarkItem* item, QSqlQuery& query)
{
    qCDebug(lcBookmarks) << "prepareDeleteFolder called";
    // Only folders: a top-level bookmark may carry a folder's name.
    query.prepare(QStringLiteral(
        "DELETE FROM bookmarks WHERE                    name = :name AND                    "
        "parentLevel = :parentLevel AND                    isfolder = 1;"));
    query.bindValue(QStringLiteral(":name"), item->name);
    query.bindValue(QStringLiteral(":parentLevel"), item->parentLevel);
}
