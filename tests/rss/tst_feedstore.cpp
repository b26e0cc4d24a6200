/*
 * Checks how FeedStore handles the SQLite file ".feeddb": it creates the exact schema and version
 * row, stores and reads back locations, skips unusable rows, and leaves files it does not
 * recognise untouched. Each test makes FeedStore objects in their own scopes, so every store is
 * destroyed before the file is inspected or changed. The test then looks at or alters the file
 * through query(), which uses its own "inspect" connection. After that it opens a fresh store to
 * see how the file is read back.
 */
#include "lumoratest.h"
#include "rss/feedstore.h"
#include "testfiles.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// The feed database ".feeddb": its exact schema, its rows, and files it must leave alone.
class TestFeedStore : public QObject {
    Q_OBJECT

    // Runs statements on the file through a connection of the test's own.
    static QList<QStringList> query(const QString& sql,
                                    const QString& file = QStringLiteral(".feeddb"))
    {
        // An empty list stands for every failure here, so a comparison against expected rows fails
        // visibly rather than crashing.
        QList<QStringList> rows;
        {
            // The inner scope destroys db and q before removeDatabase below; Qt warns when a
            // connection is removed while objects still use it.
            QSqlDatabase db
                = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspect"));
            db.setDatabaseName(file);
            if (!db.open())
                return rows;
            QSqlQuery q(db);
            // A failed statement is only logged; next() then yields nothing and the caller gets no
            // rows.
            if (!q.exec(sql))
                qWarning() << sql << q.lastError().text();
            while (q.next()) {
                QStringList row;
                // Every column comes back as text, so a NULL shows as an empty string and an
                // integer key such as 1 as "1".
                for (int i = 0; i < q.record().count(); ++i)
                    row << q.value(i).toString();
                rows << row;
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("inspect"));
        return rows;
    }

    // Turns address strings into QUrl values so they compare directly with FeedStore::locations().
    static QList<QUrl> urls(const QStringList& texts)
    {
        QList<QUrl> result;
        for (const QString& text : texts)
            result << QUrl(text);
        return result;
    }

private slots:
    void init() { TestEnvironment::current()->reset(); }

    void firstStartCreatesTheSchema()
    {
        {
            FeedStore store;
            QVERIFY(store.isWritable());
            QVERIFY(store.locations().isEmpty());
        }
        QVERIFY(QFileInfo::exists(QStringLiteral(".feeddb")));
        const QList<QStringList> schema
            = query(QStringLiteral("SELECT name, sql FROM sqlite_master ORDER BY name"));
        // The expected SQL is matched character for character, including the double space before
        // PRIMARY KEY.
        QCOMPARE(schema,
                 (QList<QStringList> {
                     { "feeds", "CREATE TABLE feeds (key INTEGER  PRIMARY KEY, location STRING)" },
                     { "version", "CREATE TABLE version (versionnumber INTEGER)" } }));
        QCOMPARE(query(QStringLiteral("SELECT * FROM version")), (QList<QStringList> { { "1" } }));

        // A second start changes nothing.
        const QByteArray bytes = TestFiles::read(QStringLiteral(".feeddb"));
        {
            FeedStore again;
        }
        // A byte-for-byte comparison, so any rewrite of the file on the second start fails, even
        // one that keeps the same rows.
        QCOMPARE(TestFiles::read(QStringLiteral(".feeddb")), bytes);
    }

    void rowsAreWrittenAndReadBack()
    {
        const QUrl a(QStringLiteral("https://news.test:8443/feed?x=1"));
        const QUrl b(QStringLiteral("http://other.test/rss.xml"));
        {
            FeedStore store;
            QVERIFY(store.insert(a));
            QVERIFY(store.insert(b));
            // The same address twice: two rows with their own keys.
            QVERIFY(store.insert(a));
        }
        // Keys are handed out in insert order, 1 to 3, and the duplicate of a gets its own key 3.
        QCOMPARE(query(QStringLiteral("SELECT key, location FROM feeds ORDER BY key")),
                 (QList<QStringList> {
                     { "1", a.toString() }, { "2", b.toString() }, { "3", a.toString() } }));
        {
            FeedStore store;
            // The two rows for a come back as one entry, in the order each address was first
            // inserted.
            QCOMPARE(store.locations(), (QList<QUrl> { a, b }));
            // Removing a deletes both of its rows, keys 1 and 3, and leaves only key 2.
            QVERIFY(store.remove(a));
        }
        QCOMPARE(query(QStringLiteral("SELECT key, location FROM feeds")),
                 (QList<QStringList> { { "2", b.toString() } }));
        FeedStore store;
        QCOMPARE(store.locations(), QList<QUrl> { b });
    }

    // Rows no feed can be fetched from are passed over; the others are read.
    void unusableRowsAreSkipped()
    {
        {
            // Creates the schema first so the raw INSERT below has a feeds table to write to.
            FeedStore store;
        }
        // Writes an empty text, a relative path, one good address, a NULL and an unparsable URL,
        // with key 7 leaving a gap.
        query(
            QStringLiteral("INSERT INTO feeds (key, location) VALUES (1, ''), (2, 'news/rss.xml'), "
                           "(3, 'http://ok.test/feed'), (4, NULL), (7, 'http://[broken')"));
        FeedStore store;
        QCOMPARE(store.locations(), urls({ "http://ok.test/feed" }));
        QVERIFY(store.insert(QUrl(QStringLiteral("http://new.test/"))));
        // The new row gets key 8, one past the highest existing key 7, not the row count plus one.
        QCOMPARE(query(QStringLiteral("SELECT key FROM feeds WHERE location = 'http://new.test/'")),
                 (QList<QStringList> { { "8" } }));
    }

    // Rows with bytes are written straight to the file; rows with sql build the file through
    // SQLite instead.
    void foreignFilesAreLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("sql");
        // The 16-byte SQLite file header, so the "damaged SQLite" case looks like a database until
        // its body is read.
        const QByteArray header("SQLite format 3\0", 16);
        QByteArray garbage;
        for (int i = 0; i < 4096; ++i)
            garbage += char((i * 7919) % 251);
        QTest::newRow("garbage") << garbage << QString();
        QTest::newRow("text") << QByteArray("http://news.test/feed\n") << QString();
        // A real header followed by bytes that are not an SQLite database.
        QTest::newRow("damaged SQLite") << header + garbage << QString();
        QTest::newRow("another program's tables")
            << QByteArray() << "CREATE TABLE accounts (id INTEGER, secret TEXT)";
        QTest::newRow("feeds table of other columns")
            << QByteArray() << "CREATE TABLE feeds (key INTEGER, url STRING, title STRING)";
    }

    void foreignFilesAreLeftAlone()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, sql);
        if (!sql.isEmpty()) {
            query(sql);
            // For SQL-built cases the expected bytes are read after the statement runs, so the
            // final check compares against that file.
            bytes = TestFiles::read(QStringLiteral(".feeddb"));
        } else {
            TestFiles::write(QStringLiteral(".feeddb"), bytes);
        }
        {
            // ignoreMessage also makes the test fail if no warning matching "is not usable" is
            // printed.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is not usable")));
            FeedStore store;
            QVERIFY(!store.isWritable());
            QVERIFY(store.locations().isEmpty());
            QVERIFY(!store.insert(QUrl(QStringLiteral("http://news.test/feed"))));
            QVERIFY(!store.remove(QUrl(QStringLiteral("http://news.test/feed"))));
        }
        // None of the four calls may have changed a single byte of the foreign file.
        QCOMPARE(TestFiles::read(QStringLiteral(".feeddb")), bytes);
    }
};

LUMORA_TEST_MAIN(TestFeedStore)
#include "tst_feedstore.moc"
