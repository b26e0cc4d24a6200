/*
 * Keeps the subscribed feed addresses in an SQLite file through Qt SQL on the fixed connection
 * "feed". The constructor checks the file's header and tables, creates the version and feeds
 * tables when missing, and otherwise reads the stored addresses into memory once; insert and
 * remove later change only the file, never that list. A refusal closes the database, and a closed
 * database is what makes every later write return false.
 */
#include "rss/feedstore.h"

#include "app/paths.h"
#include "storage/sqlitecheck.h"

#include <QLoggingCategory>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <limits>

Q_DECLARE_LOGGING_CATEGORY(lcRss)

namespace {
const char* const connectionName = "feed";
} // namespace

FeedStore::FeedStore(const QString& fileName) : fileName_(fileName)
{
    open();
}

FeedStore::~FeedStore()
{
    // Closing and dropping this handle releases the connection so removeDatabase can free the name
    // "feed" for the next store.
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(QLatin1String(connectionName));
}

QString FeedStore::defaultFileName()
{
    return QString::fromLatin1(Paths::feedDatabaseName);
}

void FeedStore::open()
{
    // addDatabase replaces a connection already registered under this name, so a second open store
    // would take the first one's connection.
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(connectionName));
    db_.setDatabaseName(fileName_);

    // A file that does not even start like an SQLite database is left alone before SQLite opens it.
    QString reason;
    if (!SqliteCheck::hasSqliteHeader(fileName_, &reason)) {
        refuse(reason);
        return;
    }
    if (!db_.open())
        qCDebug(lcRss) << "Feed database open failed";
    if (!db_.isOpen()) {
        qCDebug(lcRss) << "Feed database is not opened";
        return;
    }
    if (!SqliteCheck::holdsOnly(
            db_,
            { { QStringLiteral("feeds"),
                { QStringLiteral("key"), QStringLiteral("location") },
                true },
              { QStringLiteral("version"), { QStringLiteral("versionnumber") }, false } },
            &reason)) {
        // Tables that fail the check are left untouched: the database is closed before anything is
        // created.
        refuse(reason);
        return;
    }

    QSqlQuery query(db_);
    // record() of a missing table is empty, which is how a fresh file gets its version table with
    // number 1.
    if (db_.record(QStringLiteral("version")).isEmpty()) {
        qCDebug(lcRss) << "Table version is empty! -> creating new table";
        if (!query.exec(QStringLiteral("CREATE TABLE version (versionnumber INTEGER);"))) {
            qCDebug(lcRss) << "FAILED to create version table";
            return;
        }
        if (!query.exec(QStringLiteral("INSERT INTO version (versionnumber) VALUES (1)")))
            qCDebug(lcRss) << "FAILED to create version table";
    }
    if (db_.record(QStringLiteral("feeds")).isEmpty()) {
        qCDebug(lcRss) << "Table feeds is empty! -> creating new table";
        if (!query.exec(QStringLiteral(
                "CREATE TABLE feeds (key INTEGER  PRIMARY KEY, location STRING);"))) {
            qCDebug(lcRss) << "FAILED to create feeds table";
            return;
        }
        qCDebug(lcRss) << "feeds table created";
        // A newly created feeds table has no rows, so reading is skipped.
        return;
    }
    readRows();
}

void FeedStore::readRows()
{
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    // The version is read only to be logged.
    if (query.exec(QStringLiteral("SELECT * FROM version")) && query.next()) {
        bool ok = false;
        const int version = query.value(0).toInt(&ok);
        if (ok)
            qCDebug(lcRss) << "Feeds database version number:" << version;
        else
            qCDebug(lcRss) << "Extracting version number failed";
    } else {
        qCDebug(lcRss) << "Extracting version number failed";
    }
    query.finish();

    if (!query.exec(QStringLiteral("SELECT * FROM feeds"))) {
        qCDebug(lcRss) << "Failed to load feeds from the database";
        return;
    }
    // Found by name, so the column order in the file does not matter.
    const int location = query.record().indexOf(QStringLiteral("location"));
    // Subscribing twice once wrote two rows; the feed is shown once.
    QSet<QString> seen;
    while (query.next()) {
        const QString text = query.value(location).toString();
        const QUrl url(text);
        // Empty, unparsable, relative or repeated addresses are skipped in memory; their rows stay
        // in the file.
        if (text.isEmpty() || !url.isValid() || url.isRelative() || seen.contains(text)) {
            qCDebug(lcRss).noquote() << "Feed database: row skipped:" << text.left(200);
            continue;
        }
        seen.insert(text);
        locations_ << url;
    }
    if (query.lastError().isValid())
        qCDebug(lcRss) << "Failed to load feeds from the database" << query.lastError().text();
}

void FeedStore::refuse(const QString& reason)
{
    qCWarning(lcRss).noquote() << "Feed database" << fileName_
                               << "is not usable (" + reason
            + "); it is left as it is and feeds are not saved";
    db_.close();
}

// Example: keys 1, 2 and 7 give 8. An empty table gives NULL, which passes the check below with
// last 0, so the first key is 1.
int FeedStore::nextKey()
{
    const QString sql = QStringLiteral("select max(key) from feeds;");
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    if (!query.exec(sql) || !query.next()) {
        qCDebug(lcRss).noquote() << "Query: \"" + sql + "\" failed"
                                 << "last SQLError: " << query.lastError().text();
        return 0;
    }
    // An empty table gives no maximum: the first key is 1.
    bool ok = false;
    const int last = query.value(0).toInt(&ok);
    // A maximum that is not a number, or is INT_MAX so adding 1 would overflow, gives 0 and insert
    // then writes nothing.
    if ((!ok && !query.value(0).isNull()) || last == std::numeric_limits<int>::max()) {
        qCDebug(lcRss) << "Feed database: no key after" << query.value(0).toString();
        return 0;
    }
    // qMax keeps keys positive: a stored maximum of -5 still gives 1.
    return qMax(last, 0) + 1;
}

bool FeedStore::insert(const QUrl& location)
{
    if (!db_.isOpen()) {
        qCDebug(lcRss) << "Feed database is not opened";
        return false;
    }
    const int key = nextKey();
    if (key <= 0)
        return false;
    QSqlQuery query(db_);
    query.prepare(QStringLiteral("INSERT INTO feeds (key, location) VALUES (:key, :location)"));
    query.bindValue(QStringLiteral(":key"), key);
    // remove matches the same string form, so it deletes every row written for that address,
    // duplicates included.
    query.bindValue(QStringLiteral(":location"), location.toString());
    if (!query.exec()) {
        qCDebug(lcRss).noquote() << "Query: \"" + query.lastQuery() + "\" failed"
                                 << "last SQLError: " << query.lastError().text();
        return false;
    }
    return true;
}

bool FeedStore::remove(const QUrl& location)
{
    qCDebug(lcRss) << "deleteFromDB()";
    if (!db_.isOpen()) {
        qCDebug(lcRss) << "Feed database is not opened";
        return false;
    }
    QSqlQuery query(db_);
    query.prepare(QStringLiteral("DELETE FROM feeds WHERE location = :location;"));
    query.bindValue(QStringLiteral(":location"), location.toString());
    if (!query.exec()) {
        qCDebug(lcRss).noquote() << "Query: \"" + query.lastQuery() + "\" failed"
                                 << "last SQLError: " << query.lastError().text();
        return false;
    }
    return true;
}
