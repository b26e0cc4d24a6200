/*
 * Runs the browser binary as a child process, with HOME pointed at a chosen directory, after
 * planting files it cannot use. The test then checks that it reaches its ready log lines, exits
 * with code 0 after SIGTERM, and leaves each file either byte for byte as planted or, for a
 * damaged history, copied aside to ".damaged". Browser wraps the QProcess and gathers its merged
 * output into log, which waitUntilUp polls and endInOrder reports on failure. historyRecords reads
 * a history file back record by record to prove that it is whole.
 */
#include "lumoratest.h"

#include "../history/historyrecords.h"
#include "app/paths.h"

#include <QDataStream>
#include <QDateTime>
#include <QProcess>

#include <csignal>

// The real browser started over user files it cannot use: a data directory it cannot write,
// damaged or foreign stores, a kill in the middle of writing. It must start, end in order and
// leave every file whole.
namespace {

// Same means that the planted file must be unchanged after the run. SetAside means that the
// planted bytes must reappear in the file with ".damaged" added to its name.
enum class Expect { Same, SetAside };

} // namespace

// Lets Expect be used as a data column with addColumn and QFETCH.
Q_DECLARE_METATYPE(Expect)

namespace {

// Produces a fixed 4096-byte pattern. Because 131 is odd, every 256 steps cover all byte values: i
// = 0 gives 7, i = 1 gives 138.
QByteArray binaryGarbage()
{
    QByteArray bytes;
    for (int i = 0; i < 4096; ++i)
        bytes.append(char((i * 131 + 7) & 0xff));
    return bytes;
}

QString resolve(const QString& path)
{
    // "~/x" becomes the home path plus "/x"; mid(1) keeps the slash. Any other path stays relative
    // to the working directory, which Browser passes on to the child process.
    return path.startsWith(QLatin1String("~/")) ? QDir::homePath() + path.mid(1) : path;
}

void writeFile(const QString& fileName, const QByteArray& bytes)
{
    // Creates the parent directories first, so paths below the data directory can be planted
    // before the browser has ever run.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    // A failed check here returns from this helper only; QTest records the failure, and the
    // calling test goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

QByteArray readFile(const QString& fileName)
{
    QFile file(fileName);
    // The marker keeps a missing file from comparing equal to content that was expected to be
    // empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Records in a history file, or -1 when it does not read to its end.
int historyRecords(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QDataStream in(&file);
    // The file is read with the Qt 4.6 stream format; a record is a title, a URL and a date-time.
    in.setVersion(QDataStream::Qt_4_6);
    int records = 0;
    while (!in.atEnd()) {
        QString title, url;
        QDateTime when;
        in >> title >> url >> when;
        // A stream error, or a date-time that does not parse, counts as a cut or foreign record.
        // An empty file gives 0.
        if (in.status() != QDataStream::Ok || !when.isValid())
            return -1;
        ++records;
    }
    return records;
}

class Browser {
public:
    explicit Browser(const QString& home = QDir::homePath())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        // Enables debug output for the lumora categories, so the log lines that waitUntilUp and
        // the tests search for are printed.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("lumora.*.debug=true"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(QDir::currentPath());
        // Merges stdout and stderr, so both streams go into log.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(LUMORA_BINARY), QStringList());
    }
    ~Browser()
    {
        // Kills the process if it is still running, so that a test failing early leaves no browser
        // behind.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    // Up and browsing once the first page has finished loading.
    bool waitUntilUp()
    {
        if (!process.waitForStarted())
            return false;
        // Polls while processing events. It stops when both ready lines have appeared or when the
        // process is no longer running.
        const bool loaded = QTest::qWaitFor(
            [this] {
                log += process.readAll();
                return (log.contains("resizeWebViewToFrame") && log.contains("runBrowser: ready"))
                    || process.state() != QProcess::Running;
            },
            // A long history under the sanitizers on a busy machine takes a while.
            120000);
        // A browser that exited before it was ready counts as not up.
        return loaded && process.state() == QProcess::Running;
    }

    void endInOrder()
    {
        ::kill(process.processId(), SIGTERM);
        QVERIFY(process.waitForFinished(30000));
        log += process.readAll();
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                 log.right(2000).constData());
    }

    QProcess process;
    QByteArray log;
};

} // namespace

class TestHostileData : public QObject {
    Q_OBJECT
private slots:
    void init() { TestEnvironment::current()->reset(); }

    void startsWithoutAUsableDataDirectory_data();
    void startsWithoutAUsableDataDirectory();
    void unusableSettingsFileIsLogged();
    void damagedStoreIsLeftWhole_data();
    void damagedStoreIsLeftWhole();
    void twoBrowsersInOneHomeLeaveWholeFiles();
    void killDuringExitLeavesAWholeHistory_data();
    void killDuringExitLeavesAWholeHistory();
};

void TestHostileData::startsWithoutAUsableDataDirectory_data()
{
    QTest::addColumn<bool>("dataDirectoryIsAFile");
    QTest::newRow("~/.lumora is a regular file") << true;
    QTest::newRow("HOME does not exist") << false;
}

void TestHostileData::startsWithoutAUsableDataDirectory()
{
    QFETCH(bool, dataDirectoryIsAFile);
    const QString home
        = dataDirectoryIsAFile ? QDir::homePath() : QDir::homePath() + QStringLiteral("/gone");
    const QByteArray kept("not a directory\n");
    if (dataDirectoryIsAFile)
        writeFile(Paths::dataDirectory(), kept);

    Browser browser(home);
    QVERIFY(browser.waitUntilUp());
    browser.endInOrder();
    // settings.ini lives in the working directory, so it is still written.
    QVERIFY(QFile::exists(QStringLiteral("settings.ini")));
    if (dataDirectoryIsAFile) {
        QCOMPARE(readFile(Paths::dataDirectory()), kept);
        QVERIFY2(browser.log.contains("writeHelpPage: cannot write"), browser.log.constData());
    }
}

void TestHostileData::unusableSettingsFileIsLogged()
{
    // A directory named settings.ini cannot be opened as the settings file.
    QVERIFY(QDir().mkdir(QStringLiteral("settings.ini")));
    Browser browser;
    QVERIFY(browser.waitUntilUp());
    browser.endInOrder();
    QVERIFY2(browser.log.contains("openSettings: cannot use"), browser.log.right(2000).constData());
    QVERIFY(QFileInfo(QStringLiteral("settings.ini")).isDir());
}

void TestHostileData::damagedStoreIsLeftWhole_data()
{
    using namespace HistoryRecords;
    const QByteArray twoVisits = record(QStringLiteral("http://one.test/"), daysAgo(2))
        + record(QStringLiteral("http://two.test/"), daysAgo(1));
    // The 16-byte SQLite file header, including its final zero byte, followed by garbage.
    const QByteArray sqliteHeader("SQLite format 3\0", 16);

    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<Expect>("expect");
    // Only the history rows expect SetAside; every other store must stay byte for byte.
    QTest::newRow("history: garbage") << "~/.lumora/history" << binaryGarbage() << Expect::SetAside;
    QTest::newRow("history: truncated")
        << "~/.lumora/history" << twoVisits + twoVisits.left(30) << Expect::SetAside;
    QTest::newRow("history: foreign format")
        << "~/.lumora/history" << QByteArray("HISTORY v9\nhttp://one.test/\n") << Expect::SetAside;
    QTest::newRow("cookies: garbage") << "~/.lumora/cookies.ini" << binaryGarbage() << Expect::Same;
    QTest::newRow("cookies: other stream version")
        << "~/.lumora/cookies.ini"
        << QByteArray("[General]\ncookies=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x16QList<"
                      "QNetworkCookie>\\0\\0\\0\\0\\x18\\0\\0\\0\\x1)\n")
        << Expect::Same;
    QTest::newRow("bookmarks: garbage") << ".bookmarkdb" << binaryGarbage() << Expect::Same;
    QTest::newRow("bookmarks: damaged SQLite")
        << ".bookmarkdb" << sqliteHeader + binaryGarbage() << Expect::Same;
    QTest::newRow("feeds: garbage") << ".feeddb" << binaryGarbage() << Expect::Same;
    QTest::newRow("feeds: damaged SQLite")
        << ".feeddb" << sqliteHeader + binaryGarbage() << Expect::Same;
    QTest::newRow("saved logins: garbage") << ".signons.ini" << binaryGarbage() << Expect::Same;
    QTest::newRow("saved logins: foreign tokens")
        << ".signons.ini"
        << QByteArray("[Authentication]\nexample.test\\login=v9:AAAA\nexample.test\\pw=v9:BBBB\n")
        << Expect::Same;
    QTest::newRow("exceptions: garbage") << ".exceptions.ini" << binaryGarbage() << Expect::Same;
    QTest::newRow("settings: unknown value type, last line cut")
        << "settings.ini"
        << QByteArray(
               "[General]\nDefaultZoomingLevel=1.5\nhomepage=@Variant(\\0\\0\\0\\x7f\\0\\0\\0"
               "\\nFutureType\\0\\0\\0\\0\\x1)\nsavePasswords=true\nuseMasterPassword="
               "false\nJavaScri")
        << Expect::Same;
}

void TestHostileData::damagedStoreIsLeftWhole()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, stored);
    QFETCH(Expect, expect);
    const QString fileName = resolve(path);
    writeFile(fileName, stored);

    Browser browser;
    QVERIFY(browser.waitUntilUp());
    browser.endInOrder();

    if (expect == Expect::Same) {
        QCOMPARE(readFile(fileName), stored);
    } else {
        // What could not be read is kept beside the file, which then holds whole records only.
        QCOMPARE(readFile(fileName + QStringLiteral(".damaged")), stored);
        // The rewritten history still reads to its end.
        QVERIFY(historyRecords(fileName) >= 0);
    }
}

// The launcher can start a second browser: both write the same files, the last one at exit wins,
// but neither may crash or leave a file that does not read whole.
void TestHostileData::twoBrowsersInOneHomeLeaveWholeFiles()
{
    HistoryRecords::writeHistoryFile(
        HistoryRecords::record(QStringLiteral("http://one.test/"), HistoryRecords::daysAgo(3)));
    Browser first;
    Browser second;
    QVERIFY(first.waitUntilUp());
    QVERIFY(second.waitUntilUp());
    ::kill(first.process.processId(), SIGTERM);
    second.endInOrder();
    first.endInOrder();

    // At least the planted record and one more must read back whole.
    QVERIFY(historyRecords(Paths::historyFile()) >= 2);
    QVERIFY(!QFile::exists(Paths::historyFile() + QStringLiteral(".damaged")));
    // The bookmark store must still begin with the SQLite header.
    QCOMPARE(readFile(QStringLiteral(".bookmarkdb")).left(16), QByteArray("SQLite format 3\0", 16));
}

void TestHostileData::killDuringExitLeavesAWholeHistory_data()
{
    QTest::addColumn<int>("killAfterMs");
    QTest::newRow("at once") << 0;
    QTest::newRow("20 ms") << 20;
    QTest::newRow("150 ms") << 150;
}

// A long history takes a while to write at exit; a kill at any moment leaves the old file or the
// new one, never a part of either.
void TestHostileData::killDuringExitLeavesAWholeHistory()
{
    QFETCH(int, killAfterMs);
    // With 100000 records, writing at exit takes long enough for a kill to land mid-write. Ages
    // cycle from 1 to 300 days.
    const int stored = 100000;
    QByteArray bytes;
    for (int i = 0; i < stored; ++i)
        bytes += HistoryRecords::record(QStringLiteral("http://site%1.test/page").arg(i),
                                        HistoryRecords::daysAgo(1 + i % 300));
    HistoryRecords::writeHistoryFile(bytes);

    Browser browser;
    QVERIFY(browser.waitUntilUp());
    ::kill(browser.process.processId(), SIGTERM);
    if (killAfterMs > 0)
        QTest::qWait(killAfterMs);
    // Follows the SIGTERM with a hard kill, after 0, 20 or 150 ms.
    browser.process.kill();
    QVERIFY(browser.process.waitForFinished(30000));

    const int records = historyRecords(Paths::historyFile());
    // The history holds either the planted records alone or those plus the one visit from this
    // run, never a partial write.
    QVERIFY2(records == stored || records == stored + 1, QByteArray::number(records).constData());
    QVERIFY(!QFile::exists(Paths::historyFile() + QStringLiteral(".damaged")));
}

LUMORA_TEST_MAIN(TestHostileData)
#include "tst_hostiledata.moc"
