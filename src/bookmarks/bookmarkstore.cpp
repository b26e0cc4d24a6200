/*
 * Keeps the bookmark tree in one SQLite file, reached through a Qt SQL connection that belongs to
 * this store alone. The constructor opens the file and refuses it by closing the connection when
 * the header check, the open or the table check fails; a usable file that lacks the tables gets
 * them, plus a help page as home page. Reading runs prepared queries through readRows, which turns
 * each row into a BookmarkItem with readItem and treats more rows than count(*) reported as
 * damage. Every write first asks canWrite, so once refuse has closed the connection, inserts,
 * updates, deletes and clears all return false.
 */
#include "bookmarks/bookmarkstore.h"

#include "app/paths.h"
#include "bookmarks/bookmarkitem.h"
#include "storage/sqlitecheck.h"

#include <QBuffer>
#include <QLoggingCategory>
#include <QPixmap>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <limits>

// Only declared here; the tree model's file defines it, so both files log under the same category.
Q_DECLARE_LOGGING_CATEGORY(lcBookmarks)

namespace {
const char* const homePageIcon = ":/buttons/data/png/default/homepage.png";

// The eight columns the bookmarks table must have, in the order of its CREATE TABLE below, which
// is also the order in which readItem reads SELECT * by position.
const QStringList& bookmarkColumns()
{
    static const QStringList columns
        = { QStringLiteral("key"),         QStringLiteral("name"),     QStringLiteral("location"),
            QStringLiteral("priority"),    QStringLiteral("pixmap"),   QStringLiteral("isfolder"),
            QStringLiteral("parentlevel"), QStringLiteral("parentkey") };
    return columns;
}

// Encodes the pixmap as PNG into a byte array; a null pixmap gives empty bytes.
QByteArray pngBytes(const QPixmap& pixmap)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!pixmap.isNull())
        pixmap.save(&buffer, "PNG");
    return bytes;
}

// The stored image of a row: the bytes read from the file while they are not decoded yet.
QByteArray iconBytes(const BookmarkItem* item)
{
    return item->pixmapData.isEmpty() ? pngBytes(item->pixmap) : item->pixmapData;
}

// Bumped by every open() so each store registers a connection name of its own; adding a database
// under a name already in use would replace the other store's connection.
int connectionCount = 0;
} // namespace

BookmarkStore::BookmarkStore(const QString& fileName) : fileName_(fileName)
{
    open();
}

// The handle is dropped before removeDatabase because Qt warns and keeps the connection while any
// QSqlDatabase copy of it is still alive.
BookmarkStore::~BookmarkStore()
{
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

QString BookmarkStore::defaultFileName()
{
    return QString::fromLatin1(Paths::bookmarkDatabaseName);
}

void BookmarkStore::open()
{
    connectionName_ = QStringLiteral("lumora.bookmarks.%1").arg(++connectionCount);
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    db_.setDatabaseName(fileName_);

    // A file that does not even start like an SQLite database is left alone before SQLite opens it.
    QString reason;
    if (!SqliteCheck::hasSqliteHeader(fileName_, &reason)) {
        refuse(reason);
        return;
    }

    // A failed open leaves the connection closed, so isWritable and canWrite report false; the
    // second log line tells whether the SQLite driver was available at all.
    if (!db_.open()) {
        qCDebug(lcBookmarks) << "Bookmark database open failed";
        qCDebug(lcBookmarks) << (QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))
                                     ? "true"
                                     : "false");
        return;
    }
    qCDebug(lcBookmarks) << "Bookmark database opened successfully";
    // create runs only after check accepted the file, so tables are never added to a file that was
    // refused.
    if (check())
        create();
}

// Asks SqliteCheck about the bookmarks table with its eight columns and the version table with
// versionnumber; when the answer is no, refuse closes the connection and open skips create.
bool BookmarkStore::check()
{
    QString reason;
    if (!SqliteCheck::holdsOnly(
            db_,
            { { QStringLiteral("bookmarks"), bookmarkColumns(), true },
              { QStringLiteral("version"), { QStringLiteral("versionnumber") }, false } },
            &reason)) {
        refuse(reason);
        return false;
    }
    return true;
}

void BookmarkStore::create()
{
    QSqlQuery query(db_);
    // record() of a table that does not exist has no fields, so an empty record means the table
    // must be created; an existing version table keeps its number.
    if (db_.record(QStringLiteral("version")).isEmpty()) {
        qCDebug(lcBookmarks) << "Table version is empty! -> creating new table";
        if (!query.exec(QStringLiteral("CREATE TABLE version (versionnumber INTEGER);")))
            qCDebug(lcBookmarks) << "FAILED to create version table";
        else if (!query.exec(QStringLiteral("INSERT INTO version (versionnumber) VALUES (1)")))
            qCDebug(lcBookmarks) << "FAILED to create version table";
    }
    // An existing bookmarks table, even one without rows, is kept as it is and gets no help page;
    // only a table created here is seeded.
    if (!db_.record(QStringLiteral("bookmarks")).isEmpty())
        return;
    qCDebug(lcBookmarks) << "Table bookmarks is empty! -> creating new table";
    if (!query.exec(QStringLiteral(
            "CREATE TABLE bookmarks (key INTEGER PRIMARY KEY, name STRING, location STRING, "
            "priority INTEGER, pixmap BLOB, isfolder INTEGER, parentlevel INTEGER, parentkey "
            "INTEGER);"))) {
        qCDebug(lcBookmarks) << "FAILED to create bookmarks table";
        return;
    }
    qCDebug(lcBookmarks) << "bookmarks table created";

    // A new file starts with the help page as home page.
    qCDebug(lcBookmarks) << "addHelpPageAsHomePage()";
    // Priority -1 marks the row as home page; insert gives it the next free key unless the item
    // already carries a positive one, and having no parent node gives it parent key 0.
    BookmarkItem help({ 0, QStringLiteral("Help page"), QStringLiteral("help"), -1, false },
                      QPixmap(QString::fromLatin1(homePageIcon)), nullptr);
    insert(&help);
}

// Closing is what disables the store: canWrite, isWritable, homePage and load all test isOpen, so
// after this nothing is read from or written to the file.
void BookmarkStore::refuse(const QString& reason)
{
    qCWarning(lcBookmarks).noquote()
        << "Bookmark database" << fileName_
        << "is not usable (" + reason + "); it is left as it is and bookmarks are not saved";
    db_.close();
}

bool BookmarkStore::canWrite() const
{
    if (!db_.isOpen()) {
        qCDebug(lcBookmarks) << "Bookmark database is not opened";
        return false;
    }
    return true;
}

// Reads just the first row of priority -1 into a throwaway root, without building a tree model;
// when several rows have that priority, the first one the query returns wins.
QString BookmarkStore::homePage()
{
    if (!db_.isOpen())
        return QString();
    const int bound = rowCount();
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT * FROM bookmarks WHERE priority = -1;"));
    BookmarkItem root;
    QSet<int> keys;
    // A failed count or read is taken as damage and closes the store, exactly as in load.
    if (bound < 0 || !readRows(query, &root, false, bound, keys, 1)) {
        refuse(QStringLiteral("reading failed"));
        return QString();
    }
    const BookmarkItem* home = root.child(0);
    return home ? home->location : QString();
}

int BookmarkStore::rowCount()
{
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    // count(*) yields one row on any readable table, so a missing row is treated like a failed
    // query.
    if (!query.exec(QStringLiteral("SELECT count(*) FROM bookmarks")) || !query.next()) {
        qCDebug(lcBookmarks) << "counting rows failed:" << query.lastError().text();
        return -1;
    }
    return query.value(0).toInt();
}

bool BookmarkStore::load(BookmarkItem* root)
{
    if (!db_.isOpen()) {
        qCDebug(lcBookmarks) << "Bookmark database is not opened";
        return false;
    }
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    // The version is only logged; no value of it changes how the rows are read.
    if (query.exec(QStringLiteral("SELECT * FROM version")) && query.next())
        qCDebug(lcBookmarks) << "Bookmarks database version number: " << query.value(0).toInt();
    else
        qCDebug(lcBookmarks) << "Extracting version number failed";
    // finish releases the result before rowCount and the row queries run on the same connection.
    query.finish();

    // No result can hold more rows than the table; more means the file is damaged.
    const int bound = rowCount();
    if (bound < 0) {
        refuse(QStringLiteral("reading failed"));
        return false;
    }

    // Run in this order so the home page becomes the root's first child and top-level bookmarks
    // come before folders; the tree model takes row 0 as the home page.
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
    // A row stands in one place only: edits and deletions find it by its key.
    QSet<int> keys;
    bool ok = true;
    for (const auto& part : parts) {
        QSqlQuery rows(db_);
        rows.setForwardOnly(true);
        rows.prepare(QString::fromLatin1(part.sql));
        if (!readRows(rows, root, false, bound, keys)) {
            qCDebug(lcBookmarks) << part.failure;
            ok = false;
            break;
        }
    }
    // Each folder's bookmarks, read after the folders: a query is never run while another one
    // is still stepping through the same table.
    const QList<BookmarkItem*> tops = root->children;
    // Folders are found among the root's children after the three passes; their rows come back by
    // parent key, and readRows drops any folder among them, so the tree never gets deeper than two
    // levels.
    for (BookmarkItem* folder : tops) {
        if (!ok)
            break;
        if (!folder->isFolder)
            continue;
        QSqlQuery children(db_);
        children.setForwardOnly(true);
        const QString sql
            = QStringLiteral("SELECT * FROM bookmarks WHERE parentkey == :parentkey;");
        children.prepare(sql);
        children.bindValue(QStringLiteral(":parentkey"), folder->key);
        // Every pass shares keys and bound with the earlier ones, so a bookmark already placed at
        // the top level is not placed again inside a folder.
        ok = readRows(children, folder, true, bound, keys);
        if (ok)
            qCDebug(lcBookmarks).noquote() << "query: \"" + sql + "\" OK";
    }
    if (!ok) {
        // Half a tree would be taken for the whole one: show nothing and write nothing.
        qDeleteAll(root->children);
        root->children.clear();
        refuse(QStringLiteral("reading failed"));
    }
    return ok;
}

bool BookmarkStore::readRows(QSqlQuery& query, BookmarkItem* parent, bool childrenOnly, int bound,
                             QSet<int>& keys, int wanted)
{
    if (!query.exec()) {
        qCDebug(lcBookmarks).noquote()
            << "query: \"" + query.lastQuery() + "\" failed" << query.lastError().text();
        return false;
    }
    int read = 0;
    // The parent's existing children count toward wanted: with wanted 1 and an empty parent the
    // loop stops after the first accepted row, while skipped rows do not count.
    while ((wanted < 0 || parent->childCount() < wanted) && query.next()) {
        // read counts every row stepped, kept or skipped; with 5 rows in the table, a sixth row
        // from any single query returns false.
        if (++read > bound) {
            qCDebug(lcBookmarks).noquote()
                << "query: \"" + query.lastQuery() + "\" gives more rows than the table holds";
            return false;
        }
        // The node is built with its parent pointer but appended only once it is accepted; a
        // rejected one is deleted.
        auto* item = new BookmarkItem(parent);
        if (!readItem(query, item) || keys.contains(item->key)
            || (childrenOnly && item->isFolder)) {
            // Folders hold bookmarks only; a row already placed is not shown twice.
            delete item;
            continue;
        }
        keys.insert(item->key);
        parent->appendChild(item);
    }
    // next() also returns false when stepping fails; lastError tells that apart from the normal
    // end of the rows.
    if (query.lastError().isValid()) {
        qCDebug(lcBookmarks).noquote()
            << "query: \"" + query.lastQuery() + "\" failed" << query.lastError().text();
        return false;
    }
    return true;
}

// Key and priority must convert to integers, the name must not be empty, and a bookmark needs an
// address; a missing icon, level or parent key is only logged, and the value QVariant gives (0 for
// a failed toInt) is kept.
bool BookmarkStore::readItem(const QSqlQuery& query, BookmarkItem* item)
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

    // The item is changed only after every check has passed, so a rejected row leaves it
    // untouched.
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

// Returns max(key) + 1 with *ok set to true; *ok stays false when the query fails, when the
// maximum is not a number, or when it is already INT_MAX, where adding one would overflow.
int BookmarkStore::nextKey(bool* ok)
{
    qCDebug(lcBookmarks) << "setItemKey called";
    const QString sql = QStringLiteral("select max(key) from bookmarks;");
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    *ok = false;
    if (!query.exec(sql)) {
        qCDebug(lcBookmarks) << "there's something wrong in query: " << sql
                             << "last SQLError: " << query.lastError().text();
        return 0;
    }
    if (!query.next()) {
        qCDebug(lcBookmarks) << "no results for " << sql;
        return 0;
    }
    // An empty table gives no maximum: the first key is 1.
    bool converted = false;
    const int last = query.value(0).toInt(&converted);
    if (!converted && !query.value(0).isNull()) {
        qCDebug(lcBookmarks) << "conversion to integer failed";
        return 0;
    }
    qCDebug(lcBookmarks) << "lastKey: " << last;
    if (last == std::numeric_limits<int>::max())
        return 0;
    *ok = true;
    // qMax turns a missing or negative maximum into 0: a maximum of 41 gives 42, an empty table
    // gives 1, and so does a table whose largest key is -3.
    return qMax(last, 0) + 1;
}

// Runs a query that is already prepared and bound, logging the executed text and the error on
// failure.
bool BookmarkStore::execute(QSqlQuery& query)
{
    if (!query.exec()) {
        qCDebug(lcBookmarks).noquote()
            << "Query: \"" + query.executedQuery() + "\" failed" << query.lastError().text();
        return false;
    }
    return true;
}

bool BookmarkStore::insert(BookmarkItem* item)
{
    qCDebug(lcBookmarks) << "prepareInsert called";
    if (!canWrite())
        return false;
    int key = item->key;
    // A positive key already on the item is written as it is; a key of 0 or below takes nextKey. A
    // key already present in the table makes the INSERT fail on the primary key.
    if (key > 0) {
        qCDebug(lcBookmarks) << "item has EXISTING KEY, does not do anything";
    } else {
        bool ok = false;
        key = nextKey(&ok);
        if (!ok)
            return false;
    }
    // An item without a parent node, like the help page in create, gets parent key 0.
    const int parentKey = item->parent ? item->parent->key : 0;
    QSqlQuery query(db_);
    query.prepare(QStringLiteral(
        "INSERT INTO bookmarks (key, name, location, priority, pixmap, isfolder, parentlevel, "
        "parentkey) VALUES (:key, :name, :location, :priority, :pixmap, :isfolder, :parentlevel, "
        ":parentkey)"));
    query.bindValue(QStringLiteral(":key"), key);
    query.bindValue(QStringLiteral(":name"), item->name);
    query.bindValue(QStringLiteral(":location"), item->location);
    query.bindValue(QStringLiteral(":priority"), item->priority);
    query.bindValue(QStringLiteral(":pixmap"), iconBytes(item));
    query.bindValue(QStringLiteral(":isfolder"), item->isFolder ? 1 : 0);
    query.bindValue(QStringLiteral(":parentlevel"), item->parentLevel);
    query.bindValue(QStringLiteral(":parentkey"), parentKey);
    if (!execute(query))
        return false;
    // Key and parent key are written back only after the row is stored, so a failed insert leaves
    // the item as it was.
    item->key = key;
    item->parentKey = parentKey;
    return true;
}

// The icon and the folder flag are not in the statement; the row keeps what it already holds for
// them.
bool BookmarkStore::update(const BookmarkItem* item)
{
    qCDebug(lcBookmarks) << "prepareUpdate called";
    if (!canWrite())
        return false;
    QSqlQuery query(db_);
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
    if (!execute(query))
        return false;
    // The row is gone from the file: the edit would live in the tree only, until the next start.
    if (query.numRowsAffected() < 1) {
        qCWarning(lcBookmarks).noquote()
            << "Bookmark database: the update of key" << item->key << "touched no row";
        return false;
    }
    return true;
}

// Matches on priority -1 rather than on a key, so every row of priority -1 is changed; iconBytes
// stores either the item's still encoded bytes or the PNG of its pixmap.
bool BookmarkStore::demoteHomePage(const BookmarkItem* formerHome)
{
    qCDebug(lcBookmarks) << "prepareUpdateHomepage called";
    if (!canWrite())
        return false;
    QSqlQuery query(db_);
    query.prepare(QStringLiteral("UPDATE bookmarks SET pixmap = :pixmap, priority = :priority "
                                 "WHERE priority = :oldpriority;"));
    query.bindValue(QStringLiteral(":pixmap"), iconBytes(formerHome));
    query.bindValue(QStringLiteral(":priority"), formerHome->priority);
    query.bindValue(QStringLiteral(":oldpriority"), -1);
    return execute(query);
}

// Matches on name and address, not on key, so every row holding both goes, at any level; folders
// take the key-based path in remove instead.
void BookmarkStore::prepareDelete(const BookmarkItem* item, QSqlQuery& query)
{
    qCDebug(lcBookmarks) << "prepareDelete called";
    query.prepare(QStringLiteral("DELETE FROM bookmarks WHERE                    name = :name "
                                 "AND                    location = :location;"));
    query.bindValue(QStringLiteral(":name"), item->name);
    query.bindValue(QStringLiteral(":location"), item->location);
}

bool BookmarkStore::remove(const BookmarkItem* item)
{
    qCDebug(lcBookmarks) << "deleteFromDB()";
    if (!canWrite())
        return false;
    QSqlQuery query(db_);
    if (!item->isFolder) {
        prepareDelete(item, query);
        return execute(query);
    }
    // A folder goes with its own rows, all or none, found by key: a bookmark elsewhere with a
    // child's name and address, or another folder of the same name, is not the folder's.
    QList<int> keys;
    // Only the folder's direct children are collected; nodes read by load or added by the tree
    // model never go deeper.
    for (const BookmarkItem* child : qAsConst(item->children))
        keys << child->key;
    keys << item->key;
    if (!db_.transaction()) {
        qCDebug(lcBookmarks) << "Bookmark database: no transaction:" << db_.lastError().text();
        return false;
    }
    bool ok = true;
    int removed = 0;
    // One prepared statement is rebound for each key: for child keys 7 and 9 and folder key 3 it
    // runs three times, and any failure rolls all three back.
    query.prepare(QStringLiteral("DELETE FROM bookmarks WHERE key = :key;"));
    for (int key : qAsConst(keys)) {
        query.bindValue(QStringLiteral(":key"), key);
        ok = execute(query);
        if (!ok)
            break;
        // numRowsAffected can be -1 when the count is unknown; qMax keeps that from lowering the
        // total.
        removed += qMax(query.numRowsAffected(), 0);
    }
    if (ok)
        ok = db_.commit();
    if (!ok) {
        db_.rollback();
        return false;
    }
    // Fewer rows than keys still commits and returns true: rows already missing from the file are
    // only logged.
    if (removed < keys.size())
        qCWarning(lcBookmarks).noquote() << "Bookmark database: the folder's delete found"
                                         << removed << "of its" << keys.size() << "rows";
    return true;
}

// Deletes every row, the home page included; the version table and both table definitions stay.
bool BookmarkStore::clear()
{
    if (!canWrite())
        return false;
    QSqlQuery query(db_);
    const QString sql = QStringLiteral("DELETE FROM bookmarks");
    if (!query.exec(sql)) {
        qCDebug(lcBookmarks).noquote() << "query: \"" + sql + "\" failed";
        return false;
    }
    return true;
}
