#include "lumoratest.h"
#include "testfiles.h"
#include "watchdog.h"

#include "security/trustedhostsmanager.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

// The trusted hosts list and its file ".trusted.dga": the bytes a Qt 4 browser wrote, the rules
// of loading, damaged and hostile files, private browsing and shutdown.
class TrustedHostsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fileBytes();
    void loadRules_data();
    void loadRules();
    void exactComparison();
    void damagedFiles_data();
    void damagedFiles();
    void unreadableFileKept();
    void privateBrowsing();
    void createdWhilePrivate();
    void shutdownSaves();

private:
    static QString file() { return TrustedHostsManager::defaultFileName(); }
    static ino_t inode(const QString& name)
    {
        struct stat status;
        return ::stat(QFile::encodeName(name).constData(), &status) == 0 ? status.st_ino : 0;
    }
    static TrustedHostsManager* fresh()
    {
        TrustedHostsManager::shutdown(false);
        return TrustedHostsManager::instance();
    }
    static QStringList hosts()
    {
        QStringList names;
        for (const TrustedHost& host : TrustedHostsManager::instance()->hosts())
            names << host.host();
        return names;
    }
    // One Qt 4 string record, spelled out byte by byte: the byte count, then UTF-16BE.
    static QByteArray record(const QString& text)
    {
        QByteArray bytes;
        const quint32 size = quint32(text.size() * 2);
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += char((size >> shift) & 0xff);
        for (QChar c : text) {
            bytes += char(c.unicode() >> 8);
            bytes += char(c.unicode() & 0xff);
        }
        return bytes;
    }
};

void TrustedHostsTest::init()
{
    TrustedHostsManager::shutdown(false);
    TrustedHostsManager::privateBrowsing(false);
    QDir work(QDir::currentPath());
    for (const QString& name : work.entryList(QDir::Files | QDir::Hidden))
        work.remove(name);
}

void TrustedHostsTest::cleanup()
{
    TrustedHostsManager::shutdown(false);
    TrustedHostsManager::privateBrowsing(false);
}

// The file a Qt 4 build wrote reads as its hosts, and adding one writes exactly the bytes the
// layout gives: the strings in code-unit order, nothing else.
void TrustedHostsTest::fileBytes()
{
    TestFiles::write(file(), TestFiles::fixture(QStringLiteral("trustedhosts/one-host.dga")));
    TrustedHostsManager* manager = fresh();
    QCOMPARE(hosts(), QStringList { QStringLiteral("127.0.0.1") });

    for (const char* name : { "localhost", "example.org", "Example.org", "127.0.0.1" })
        manager->add(TrustedHost(QLatin1String(name)));
    QVERIFY(manager->save());
    QCOMPARE(TestFiles::read(file()),
             TestFiles::fixture(QStringLiteral("trustedhosts/four-hosts.dga")));
    QVERIFY(!QFile::exists(file() + QStringLiteral(".damaged")));

    // An unchanged list is not written again (a write replaces the file, and its inode).
    const ino_t written = inode(file());
    QVERIFY(fresh()->save());
    QCOMPARE(inode(file()), written);
}

void TrustedHostsTest::loadRules_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("loaded");
    QTest::newRow("empty file") << QStringList() << QStringList();
    QTest::newRow("duplicates once")
        << QStringList { "b.example", "a.example", "b.example", "a.example" }
        << QStringList { "a.example", "b.example" };
    QTest::newRow("white space trimmed, then equal")
        << QStringList { "  a.example\n", "a.example", "\tb.example" }
        << QStringList { "a.example", "b.example" };
    QTest::newRow("empty and null strings name no host")
        << QStringList { "", QString(), "  ", "c.example" } << QStringList { "c.example" };
    QTest::newRow("sorted by code unit")
        << QStringList { "z.example", "Z.example", "10.0.0.2", "www.z.example" }
        << QStringList { "10.0.0.2", "Z.example", "www.z.example", "z.example" };
}

void TrustedHostsTest::loadRules()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, loaded);
    QByteArray bytes;
    for (const QString& host : stored)
        bytes += host.isNull() ? QByteArray("\xff\xff\xff\xff", 4) : record(host);
    TestFiles::write(file(), bytes);
    fresh();
    QCOMPARE(hosts(), loaded);
    QVERIFY(!QFile::exists(file() + QStringLiteral(".damaged")));
}

// Hosts are the strings QUrl gives, compared exactly: letter case and a "www." make other hosts.
void TrustedHostsTest::exactComparison()
{
    TestFiles::write(file(),
                     record(QStringLiteral("Example.org")) + record(QStringLiteral("b.org")));
    TrustedHostsManager* manager = fresh();
    QVERIFY(manager->isTrusted(TrustedHost(QStringLiteral("Example.org"))));
    QVERIFY(!manager->isTrusted(TrustedHost(QStringLiteral("example.org"))));
    QVERIFY(manager->isTrusted(TrustedHost(QStringLiteral("b.org"))));
    QVERIFY(!manager->isTrusted(TrustedHost(QStringLiteral("www.b.org"))));
    QVERIFY(!manager->isTrusted(TrustedHost(QStringLiteral("b.org "))));
    QVERIFY(!manager->isTrusted(TrustedHost()));
}

void TrustedHostsTest::damagedFiles_data()
{
    const QByteArray good
        = record(QStringLiteral("a.example")) + record(QStringLiteral("b.example"));
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("garbage") << QByteArray("\x13\x37garbage that is no stream\x01", 27)
                             << QStringList();
    QTest::newRow("truncated in a string") << good + record(QStringLiteral("c.example")).left(9)
                                           << QStringList { "a.example", "b.example" };
    QTest::newRow("truncated in a count")
        << good + QByteArray("\x00\x00", 2) << QStringList { "a.example", "b.example" };
    QTest::newRow("count 0xFFFFFFF0") << good
            + QByteArray("\xff\xff\xff\xf0"
                         "abcd",
                         8) << QStringList { "a.example", "b.example" };
    QTest::newRow("odd count") << QByteArray("\x00\x00\x00\x03"
                                             "abc",
                                             7)
                               << QStringList();
}

// Whatever reads whole is kept; the rest is set aside before the next save replaces the file,
// and nothing hangs or crashes.
void TrustedHostsTest::damagedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, kept);
    TestFiles::write(file(), bytes);
    Watchdog watchdog("loading a damaged .trusted.dga", 60);
    TrustedHostsManager* manager = fresh();
    QCOMPARE(hosts(), kept);
    QCOMPARE(TestFiles::read(file()), bytes);

    manager->add(TrustedHost(QStringLiteral("new.example")));
    QVERIFY(manager->save());
    QCOMPARE(TestFiles::read(file() + QStringLiteral(".damaged")), bytes);
    kept << QStringLiteral("new.example");
    fresh();
    QCOMPARE(hosts(), kept);
}

// A file that cannot be read leaves the list empty and is never replaced.
void TrustedHostsTest::unreadableFileKept()
{
    // Tests run as root, who reads any file: a directory of that name cannot be read by anyone.
    QVERIFY(QDir().mkdir(file()));
    TrustedHostsManager* manager = fresh();
    QCOMPARE(manager->count(), 0);
    manager->add(TrustedHost(QStringLiteral("a.example")));
    QVERIFY(!manager->save());
    QVERIFY(QFileInfo(file()).isDir());
    QVERIFY(!QFile::exists(file() + QStringLiteral(".damaged")));
    QVERIFY(QDir().rmdir(file()));

    // Nor is one too large to hold a host list, which is not a host list at all.
    Watchdog watchdog("loading 16 MB of zero counts", 120);
    TestFiles::write(file(), QByteArray(16 * 1024 * 1024, '\0'));
    QCOMPARE(fresh()->count(), 0);
    QCOMPARE(QFileInfo(file()).size(), qint64(16 * 1024 * 1024));
}

void TrustedHostsTest::privateBrowsing()
{
    TestFiles::write(file(), record(QStringLiteral("old.example")));
    TrustedHostsManager* manager = fresh();
    manager->add(TrustedHost(QStringLiteral("before.example")));

    // Entering writes what was trusted so far and starts from an empty list.
    TrustedHostsManager::privateBrowsing(true);
    QCOMPARE(TestFiles::read(file()),
             record(QStringLiteral("before.example")) + record(QStringLiteral("old.example")));
    QCOMPARE(manager->count(), 0);
    manager->add(TrustedHost(QStringLiteral("private.example")));
    QVERIFY(manager->isTrusted(TrustedHost(QStringLiteral("private.example"))));
    QVERIFY(!manager->save());
    TrustedHostsManager::shutdown(true);
    QCOMPARE(TestFiles::read(file()),
             record(QStringLiteral("before.example")) + record(QStringLiteral("old.example")));

    // Leaving forgets the private hosts and brings the file's back.
    manager = TrustedHostsManager::instance();
    manager->add(TrustedHost(QStringLiteral("private.example")));
    TrustedHostsManager::privateBrowsing(false);
    QCOMPARE(hosts(), (QStringList { "before.example", "old.example" }));
    TrustedHostsManager::privateBrowsing(false);
    QCOMPARE(manager->count(), 2);
}

// Made while private, the manager neither reads nor replaces the file.
void TrustedHostsTest::createdWhilePrivate()
{
    const QByteArray bytes = record(QStringLiteral("kept.example"));
    TestFiles::write(file(), bytes);
    TrustedHostsManager::privateBrowsing(true);
    TrustedHostsManager* manager = TrustedHostsManager::instance();
    QCOMPARE(manager->count(), 0);
    manager->add(TrustedHost(QStringLiteral("private.example")));
    TrustedHostsManager::shutdown(true);
    QCOMPARE(TestFiles::read(file()), bytes);
}

void TrustedHostsTest::shutdownSaves()
{
    fresh()->add(TrustedHost(QStringLiteral("a.example")));
    TrustedHostsManager::shutdown(false);
    QVERIFY(!QFile::exists(file()));
    QVERIFY(!TrustedHostsManager::exists());

    fresh()->add(TrustedHost(QStringLiteral("a.example")));
    TrustedHostsManager::shutdown(true);
    QCOMPARE(TestFiles::read(file()), record(QStringLiteral("a.example")));
    QVERIFY(!TrustedHostsManager::exists());
}

LUMORA_TEST_MAIN(TrustedHostsTest)
#include "tst_trustedhosts.moc"
