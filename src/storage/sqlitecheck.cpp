/*
 * Two static checks on an SQLite file of ours, used in order: hasSqliteHeader looks at the raw
 * bytes before the file is opened, and holdsOnly looks at the opened database, first with SQLite's
 * quick check, then at its table list, then at each table's columns. Both share no state and set
 * *reason only when they return false.
 */
#include "storage/sqlitecheck.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

bool SqliteCheck::hasSqliteHeader(const QString& fileName, QString* reason)
{
    QFile file(fileName);
    // A missing or empty file passes with reason left untouched.
    if (!file.exists() || file.size() == 0)
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("cannot be read");
        return false;
    }
    // The 16 bytes include the terminating NUL of SQLite's header; a file shorter than 16 bytes
    // reads fewer bytes and fails here.
    if (file.read(16) != QByteArray("SQLite format 3\0", 16)) {
        *reason = QStringLiteral("not an SQLite database");
        return false;
    }
    return true;
}

bool SqliteCheck::holdsOnly(const QSqlDatabase& db, const QList<Table>& tables, QString* reason)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Damage anywhere in the file is found here, before a single row is read or written.
    if (!query.exec(QStringLiteral("PRAGMA quick_check"))) {
        *reason = query.lastError().text();
        return false;
    }
    // quick_check answers one row "ok" when the file is sound; otherwise the first row describes
    // the damage.
    if (!query.next() || query.value(0).toString() != QLatin1String("ok")) {
        *reason = QStringLiteral("damaged: ")
            + (query.lastError().isValid() ? query.lastError().text() : query.value(0).toString());
        return false;
    }
    // Releases the statement so the same query object can run the next one.
    query.finish();

    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
        *reason = query.lastError().text();
        return false;
    }
    QStringList found;
    while (query.next()) {
        const QString table = query.value(0).toString();
        // Tables named sqlite_ are SQLite's own (such as sqlite_sequence) and are never compared.
        if (!table.startsWith(QLatin1String("sqlite_")))
            found << table;
    }
    // A step that fails also ends the next() loop, as the last row does; only lastError tells the
    // two apart.
    if (query.lastError().isValid()) {
        *reason = query.lastError().text();
        return false;
    }
    query.finish();

    for (const QString& name : qAsConst(found)) {
        const Table* expected = nullptr;
        for (const Table& table : tables) {
            // Should tables name one table twice, the last entry wins.
            if (table.name == name)
                expected = &table;
        }
        // Tables of some other program: not ours to add to.
        if (!expected) {
            *reason = QStringLiteral("it holds other tables: ") + found.join(QLatin1Char(','));
            return false;
        }
        const QSqlRecord record = db.record(name);
        QStringList columns;
        for (int i = 0; i < record.count(); ++i)
            columns << record.fieldName(i).toLower();
        // Exact means the same names in the same order and no others: expected id,url against
        // id,url,title fails here but fits when exact is false.
        bool fits = columns == expected->columns;
        if (!expected->exact) {
            fits = true;
            for (const QString& column : expected->columns)
                fits = fits && columns.contains(column);
        }
        if (!fits) {
            *reason = QStringLiteral("table ") + name + QStringLiteral(" has the columns ")
                + columns.join(QLatin1Char(','));
            return false;
        }
    }
    return true;
}
