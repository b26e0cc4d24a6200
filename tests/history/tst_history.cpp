#include "lumoratest.h"

#include "app/paths.h"
#include "history/history.h"
#include "historyrecords.h"

#include <QProcess>

#include <csignal>
#include <memory>

using namespace HistoryRecords;

class TestHistory : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void fileLayout();
    void load_data();
    void load();
    void damagedFileKeptUntilSave();
    void fileNotReadIsNotReplaced();
    void fileTooLargeToReadIsNotReplaced();
    void exitWithoutNewVisitsKeepsTheFile();
    void visits_data();
    void visits();
    void historyContains_data();
    void historyContains();
    void clearLeavesEmptyFile();
    void failedAddressesAreNotOffered();
    void visitSurvivesKill();

private:
    // Parent for every History: the engine deletes a parentless default interface.
    std::unique_ptr<QObject> owner_;
};

// The child half of visitSurvivesKill: record one visit, then run until killed.
static int runVisitingChild()
{
    qputenv("HOME", qgetenv("TST_HISTORY_CHILD_HOME"));
    QObject owner;
    History* history = new History(&owner);
    history->load();
    history->addHistoryEntry(QString::fromLatin1(qgetenv("TST_HISTORY_CHILD_URL")));
    printf("visited %s\n", qPrintable(TestEnvironment::current()->home()));
    fflush(stdout);
    return QCoreApplication::exec();
}

void TestHistory::initTestCase()
{
    if (qEnvironmentVariableIsSet("TST_HISTORY_CHILD_HOME"))
        ::exit(runVisitingChild());
}

void TestHistory::init()
{
    owner_.reset();
    TestEnvironment::current()->reset();
    owner_ = std::make_unique<QObject>();
}

void TestHistory::fileLayout()
{
    const QByteArray fixture = record(QStringLiteral("http://example.com/a"), QDate(2024, 1, 15),
                                      ((10 * 60 + 20) * 60 + 30) * 1000 + 400)
        + record(QStringLiteral("https://b.example/\u00e9"), QDate(2024, 7, 16), 5);
    writeHistoryFile(fixture);

    History* history = new History(owner_.get());
    history->load();
    const QList<HistoryItem> items = history->items();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0].url, QStringLiteral("http://example.com/a"));
    QCOMPARE(items[0].dateTime, QDateTime(QDate(2024, 1, 15), QTime(10, 20, 30, 400)));
    QCOMPARE(items[0].dateTime.timeSpec(), Qt::LocalTime);
    QVERIFY(items[0].title.isNull());
    QCOMPARE(items[1].url, QStringLiteral("https://b.example/\u00e9"));
    QCOMPARE(items[1].dateTime, QDateTime(QDate(2024, 7, 16), QTime(0, 0, 0, 5)));

    QFile::remove(Paths::historyFile());
    QVERIFY(history->save());
    QCOMPARE(readFile(Paths::historyFile()).toHex(' '), fixture.toHex(' '));
}

void TestHistory::load_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<bool>("damaged");

    const QString a = QStringLiteral("http://a.example/");
    const QString b = QStringLiteral("http://b.example/");
    const QByteArray recA = record(a, daysAgo(2));
    const QByteArray recB = record(b, daysAgo(1));

    QTest::newRow("empty file") << QByteArray() << QStringList() << false;
    QTest::newRow("same address twice on one day")
        << record(a, daysAgo(1), 1000) + record(a, daysAgo(1), 2000) << QStringList { a } << false;
    QTest::newRow("same address on two days")
        << record(a, daysAgo(2)) + record(a, daysAgo(1)) << QStringList { a, a } << false;
    QTest::newRow("time spec bytes Qt 4 wrote")
        << record(a, daysAgo(2), 0, 0) + record(b, daysAgo(2), 0, 1) << QStringList { a, b }
        << false;
    QTest::newRow("cut inside the second record")
        << recA + recB.left(recB.size() - 3) << QStringList { a } << true;
    QTest::newRow("cut inside a length field") << recA + recB.left(6) << QStringList { a } << true;
    QTest::newRow("length far beyond the file")
        << recA + QByteArray::fromHex("ffffffff7ffffffe0041") << QStringList { a } << true;
    QTest::newRow("odd string length")
        << QByteArray::fromHex("ffffffff00000003004100") + recB << QStringList() << true;
    QTest::newRow("invalid date") << recA + record(b, QDate(), 0) << QStringList { a } << true;
}

void TestHistory::load()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, urls);
    QFETCH(bool, damaged);
    writeHistoryFile(file);

    History* history = new History(owner_.get());
    QSignalSpy changed(history, &History::HistoryChanged);
    history->load();
    QCOMPARE(history->urls(), urls);
    // Every accepted record reaches the completer, with and without its scheme.
    QCOMPARE(changed.size(), urls.size() * 2);
    QCOMPARE(readFile(Paths::historyFile()), file);
    QCOMPARE(QFile::exists(Paths::historyFile() + QStringLiteral(".damaged")), damaged);
}

void TestHistory::damagedFileKeptUntilSave()
{
    const QString kept = QStringLiteral("http://kept.example/");
    const QByteArray damaged = record(kept, daysAgo(1)) + QByteArray::fromHex("ffffff");
    writeHistoryFile(damaged);

    History* history = new History(owner_.get());
    history->load();
    history->addHistoryEntry(QStringLiteral("http://new.example/"));
    QCOMPARE(readFile(Paths::historyFile()), damaged);

    delete history;
    QCOMPARE(readFile(Paths::historyFile() + QStringLiteral(".damaged")), damaged);
    History* reread = new History(owner_.get());
    reread->load();
    QCOMPARE(reread->urls(), (QStringList { kept, QStringLiteral("http://new.example/") }));
}

void TestHistory::fileNotReadIsNotReplaced()
{
    const QByteArray stored = record(QStringLiteral("http://stored.example/"), daysAgo(3));
    writeHistoryFile(stored);

    // A history that never read the file must not write its few visits over it.
    History* history = new History(owner_.get());
    history->addHistoryEntry(QStringLiteral("http://new.example/"));
    QVERIFY(!history->save());
    delete history;
    QCOMPARE(readFile(Paths::historyFile()), stored);
}

// Past 2 GiB the file cannot be read into memory at all; that is not an empty history.
void TestHistory::fileTooLargeToReadIsNotReplaced()
{
    writeHistoryFile(record(QStringLiteral("http://stored.example/"), daysAgo(3)));
    const qint64 size = qint64(2200) * 1024 * 1024;
    {
        // Sparse: the test takes no disk space for it.
        QFile file(Paths::historyFile());
        QVERIFY(file.resize(size));
    }
    History* history = new History(owner_.get());
    history->load();
    history->addHistoryEntry(QStringLiteral("http://new.example/"));
    QVERIFY(!history->save());
    delete history;
    QCOMPARE(QFileInfo(Paths::historyFile()).size(), size);
}

// A second browser on the same home writes the file while this one runs: closing this one
// without a new visit must not put back the older list.
void TestHistory::exitWithoutNewVisitsKeepsTheFile()
{
    writeHistoryFile(record(QStringLiteral("http://stored.example/"), daysAgo(3)));
    History* history = new History(owner_.get());
    history->load();
    const QByteArray other = record(QStringLiteral("http://stored.example/"), daysAgo(3))
        + record(QStringLiteral("http://other.example/"), daysAgo(1));
    writeHistoryFile(other);
    delete history;
    QCOMPARE(readFile(Paths::historyFile()), other);
}

void TestHistory::visits_data()
{
    QTest::addColumn<QStringList>("visited");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<int>("items");

    const QString page = QStringLiteral("http://user@www.example.com:8080/a/b.html?q=1#top");
    QTest::newRow("http: full address, then all of it but the scheme")
        << QStringList { page }
        << QStringList { page, QStringLiteral("user@www.example.com:8080/a/b.html?q=1#top") } << 1;
    QTest::newRow("http: port kept")
        << QStringList { QStringLiteral("http://127.0.0.1:8801/library/index.html") }
        << QStringList { QStringLiteral("http://127.0.0.1:8801/library/index.html"),
                         QStringLiteral("127.0.0.1:8801/library/index.html") }
        << 1;
    QTest::newRow("https: once") << QStringList { QStringLiteral("https://example.com/x") }
                                 << QStringList { QStringLiteral("https://example.com/x") } << 1;
    QTest::newRow("scheme test is case-sensitive")
        << QStringList { QStringLiteral("HTTP://example.com/") }
        << QStringList { QStringLiteral("HTTP://example.com/") } << 1;
    QTest::newRow("same address twice today")
        << QStringList { QStringLiteral("about:blank"), QStringLiteral("about:blank") }
        << QStringList { QStringLiteral("about:blank") } << 1;
    QTest::newRow("addresses differing in case")
        << QStringList { QStringLiteral("file:///A"), QStringLiteral("file:///a") }
        << QStringList { QStringLiteral("file:///A"), QStringLiteral("file:///a") } << 2;
    QTest::newRow("empty address ignored") << QStringList { QString() } << QStringList() << 0;
}

void TestHistory::visits()
{
    QFETCH(QStringList, visited);
    QFETCH(QStringList, emitted);
    QFETCH(int, items);

    History* history = new History(owner_.get());
    history->load();
    QSignalSpy changed(history, &History::HistoryChanged);
    for (const QString& url : visited)
        history->addHistoryEntry(url);
    QStringList words;
    for (const QList<QVariant>& arguments : qAsConst(changed))
        words.append(arguments.at(0).toString());
    QCOMPARE(words, emitted);
    QCOMPARE(history->items().size(), items);
}

void TestHistory::historyContains_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("contained");

    QTest::newRow("visited two days ago") << QStringLiteral("http://old.example/page") << true;
    QTest::newRow("visited today") << QStringLiteral("http://example.com/Path") << true;
    QTest::newRow("other letter case") << QStringLiteral("http://example.com/path") << false;
    QTest::newRow("prefix only") << QStringLiteral("http://example.com/") << false;
    QTest::newRow("longer address") << QStringLiteral("http://example.com/Path/") << false;
    QTest::newRow("host and path word") << QStringLiteral("example.com/Path") << false;
}

void TestHistory::historyContains()
{
    QFETCH(QString, query);
    QFETCH(bool, contained);

    writeHistoryFile(record(QStringLiteral("http://old.example/page"), daysAgo(2)));
    History* history = new History(owner_.get());
    history->load();
    history->addHistoryEntry(QStringLiteral("http://example.com/Path"));
    QCOMPARE(history->historyContains(query), contained);
    // The engine asks through the default interface.
    QCOMPARE(QWebHistoryInterface::defaultInterface(), history);
}

void TestHistory::clearLeavesEmptyFile()
{
    writeHistoryFile(record(QStringLiteral("http://a.example/"), daysAgo(1)));
    History* history = new History(owner_.get());
    history->load();
    history->addHistoryEntry(QStringLiteral("http://b.example/"));
    QSignalSpy cleared(history, &History::HistoryCleared);
    history->clear();
    QCOMPARE(cleared.size(), 1);
    QVERIFY(history->urls().isEmpty());
    QVERIFY(!history->historyContains(QStringLiteral("http://a.example/")));
    // Cleared history is gone from the disk at once, not only at exit.
    QVERIFY(readFile(Paths::historyFile()).isEmpty());

    delete history;
    QVERIFY(QFile::exists(Paths::historyFile()));
    QCOMPARE(QFileInfo(Paths::historyFile()).size(), 0);
}

// Addresses whose loads all failed are kept in the history, are not offered after a restart
// until one loads, and an address that loaded before stays offered when it fails.
void TestHistory::failedAddressesAreNotOffered()
{
    const QString old = QStringLiteral("http://old.example/");
    const QString failed = QStringLiteral("http://failed.example/");
    const QString later = QStringLiteral("http://later.example/");
    writeHistoryFile(record(old, daysAgo(1)));
    auto offeredAfterRestart = [&](History** history) {
        delete *history;
        *history = new History(owner_.get());
        QSignalSpy changed(*history, &History::HistoryChanged);
        (*history)->load();
        QStringList words;
        for (const QList<QVariant>& arguments : changed)
            words << arguments.at(0).toString();
        // An address visited on two days is offered for each.
        words.removeDuplicates();
        return words;
    };

    History* history = new History(owner_.get());
    history->load();
    for (const QString& url : { old, failed, later }) {
        history->addHistoryEntry(url);
        history->markFailed(url);
    }
    history->markLoaded(later);
    QCOMPARE(offeredAfterRestart(&history),
             QStringList(
                 { old, QStringLiteral("old.example/"), later, QStringLiteral("later.example/") }));
    QVERIFY(history->historyContains(failed));
    QCOMPARE(readFile(Paths::failedAddressesFile()), failed.toUtf8() + '\n');

    history->addHistoryEntry(failed);
    history->markLoaded(failed);
    QVERIFY(offeredAfterRestart(&history).contains(failed));
    QCOMPARE(readFile(Paths::failedAddressesFile()), QByteArray());

    history->addHistoryEntry(later);
    history->markFailed(later);
    history->clear();
    QCOMPARE(readFile(Paths::failedAddressesFile()), QByteArray());
    delete history;
}

void TestHistory::visitSurvivesKill()
{
    const QString url = QStringLiteral("http://crash.example/page");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TST_HISTORY_CHILD_HOME"),
                       TestEnvironment::current()->home());
    environment.insert(QStringLiteral("TST_HISTORY_CHILD_URL"), url);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForStarted());
    QByteArray output;
    const auto visitedLine = [&] {
        output += child.readAllStandardOutput();
        const int start = output.indexOf("visited ");
        return start >= 0 && output.indexOf('\n', start) > 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(visitedLine(), 30000);
    const QByteArray childHome = output.mid(output.indexOf("visited ") + 8).split('\n').first();

    // Well before an orderly exit could write it, the visit must be on disk.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(Paths::historyFile()), 10000);
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished());
    // The killed child could not tidy its own temporary directory.
    QDir(QFileInfo(QString::fromLocal8Bit(childHome)).absolutePath()).removeRecursively();

    History* history = new History(owner_.get());
    history->load();
    QCOMPARE(history->urls(), QStringList { url });
}

LUMORA_TEST_MAIN(TestHistory)
#include "tst_history.moc"
