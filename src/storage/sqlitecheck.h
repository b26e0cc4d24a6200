#ifndef SQLITECHECK_H
#define SQLITECHECK_H

#include <QList>
#include <QString>
#include <QStringList>

class QSqlDatabase;

// Tells whether an SQLite file of ours may be used: a file that is not SQLite, is damaged or holds
// tables of another program is left as it is, and nothing is written into it.
class SqliteCheck {
public:
    struct Table {
        QString name;
        // Lower case, in order.
        QStringList columns;
        // False: the table needs these columns, in any order, and may carry others.
        bool exact = true;
    };

    // Before the file is opened: a missing or empty file is fine (SQLite creates it); anything else
    // must be readable and start with SQLite's header. Otherwise false, with the reason.
    static bool hasSqliteHeader(const QString& fileName, QString* reason);

    // On the opened database: the whole file passes SQLite's quick check, and every table in it is
    // one of tables with its columns (a table may be missing: it is created later). Otherwise
    // false, with the reason.
    static bool holdsOnly(const QSqlDatabase& db, const QList<Table>& tables, QString* reason);
};

#endif
