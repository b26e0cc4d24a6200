/*
 * Tests DelayedSaver, which writes an owner's content to a file some time after the owner marks it
 * changed. The owner passes a callback that takes a snapshot and returns a writer, and the saver
 * calls it only when it actually writes. The tests cover several behaviours: coalescing close
 * changes, a cap on how long changes can postpone a save, exit saves that write only when
 * something changed, and refusing to replace a file that was not read or could not be read. They
 * also cover copying damaged files aside under numbered names, failed writes that leave the old
 * file, and writes made on a worker thread.
 */
#include "lumoratest.h"
#include "testfiles.h"

#include "storage/delayedsaver.h"

#include <QDir>
#include <QFile>
#include <QThread>

namespace {

// An owner in miniature: its content is a string, each snapshot counted.
struct Owner {
    QByteArray content = "new content";
    int snapshots = 0;
    DelayedSaver saver;

    // The snapshot reads content when the saver writes, not when a change is marked, so edits made
    // after markChanged still reach the file.
    explicit Owner(const QString& fileName = QStringLiteral("store"))
        : saver(fileName, [this] {
              ++snapshots;
              return DelayedSaver::bytesWriter(content);
          })
    {
    }

    // Reads the file and finds all of it damaged; false when it could not be read.
    bool loadDamaged()
    {
        QByteArray bytes;
        // Reading first matters: saving over an existing file that was not read is refused.
        if (!saver.read(&bytes))
            return false;
        // Hands the saver every byte it read, declaring the whole file damaged.
        saver.keepDamaged(bytes);
        return true;
    }
};

} // namespace

class TestDelayedSaver : public QObject {
    Q_OBJECT
private slots:
    void init() { TestEnvironment::current()->reset(); }

    void changesCloseTogetherMakeOneSave();
    void aStreamOfChangesCannotPostponeTheSave();
    void exitSavesOnlyWhatChanged();
    void fileNotReadIsNotReplaced();
    void fileThatCannotBeReadIsNeverReplaced_data();
    void fileThatCannotBeReadIsNeverReplaced();
    void damagedFileIsKeptAsideBeforeItIsReplaced();
    void earlierCopiesAsideAreNeverReplaced();
    void ownFileIsNeverCopiedAside();
    void withoutRoomForACopyTheFileStays();
    void failedWriteLeavesTheOldFile();
    void backgroundSaveWritesOnAWorker();
};

void TestDelayedSaver::changesCloseTogetherMakeOneSave()
{
    Owner owner;
    // The first delay is the wait after a change; the second is the cap on how long changes can
    // postpone a save.
    owner.saver.setDelays(100, 5000);
    QSignalSpy saved(&owner.saver, &DelayedSaver::saved);
    for (int i = 0; i < 5; ++i)
        owner.saver.markChanged();
    owner.content = "last change";
    QVERIFY(saved.wait(5000));
    // Five marks in quick succession produce exactly one snapshot and one write.
    QCOMPARE(owner.snapshots, 1);
    QCOMPARE(TestFiles::read(QStringLiteral("store")), QByteArray("last change"));
    QVERIFY(!owner.saver.hasUnsavedChanges());
}

void TestDelayedSaver::aStreamOfChangesCannotPostponeTheSave()
{
    Owner owner;
    owner.saver.setDelays(200, 600);
    QSignalSpy saved(&owner.saver, &DelayedSaver::saved);
    // A change every 20 ms would push a plain debounce back for ever.
    QTimer stream;
    connect(&stream, &QTimer::timeout, [&] { owner.saver.markChanged(); });
    stream.start(20);
    owner.saver.markChanged();
    QVERIFY(saved.wait(10000));
    // The stream is still running, so the save was forced by the 600 ms cap and not by a pause in
    // the changes.
    QVERIFY(stream.isActive());
    QCOMPARE(TestFiles::read(QStringLiteral("store")), QByteArray("new content"));
}

void TestDelayedSaver::exitSavesOnlyWhatChanged()
{
    TestFiles::write(QStringLiteral("store"), "stored");
    Owner owner;
    QByteArray bytes;
    QVERIFY(owner.saver.read(&bytes));
    QCOMPARE(bytes, QByteArray("stored"));
    // Another program replaces the file meanwhile; nothing new here, so nothing is written.
    TestFiles::write(QStringLiteral("store"), "written by another");
    // Nothing was marked, so this reports success without taking a snapshot and leaves the other
    // program's file in place.
    QVERIFY(owner.saver.saveIfChanged());
    QCOMPARE(owner.snapshots, 0);
    QCOMPARE(TestFiles::read(QStringLiteral("store")), QByteArray("written by another"));

    owner.saver.markChanged();
    QVERIFY(owner.saver.saveIfChanged());
    QCOMPARE(TestFiles::read(QStringLiteral("store")), QByteArray("new content"));
}

void TestDelayedSaver::fileNotReadIsNotReplaced()
{
    {
        // Nothing there: nothing to lose.
        Owner owner;
        owner.saver.markChanged();
        // With no file present, a save succeeds without a prior read.
        QVERIFY(owner.saver.saveNow());
    }
    TestFiles::write(QStringLiteral("store"), "stored");
    Owner owner;
    owner.saver.markChanged();
    // The existing file was never read, so the save is refused and the file is kept.
    QVERIFY(!owner.saver.saveNow());
    QCOMPARE(TestFiles::read(QStringLiteral("store")), QByteArray("stored"));
}

void TestDelayedSaver::fileThatCannotBeReadIsNeverReplaced_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("too large to hold") << "large";
    QTest::newRow("a directory in its place") << "directory";
}

void TestDelayedSaver::fileThatCannotBeReadIsNeverReplaced()
{
    QFETCH(QString, kind);
    // 2200 MiB is 2,306,867,200 bytes, above 2^31 − 1 (2,147,483,647), so the file cannot be read
    // into a byte array.
    const qint64 large = qint64(2200) * 1024 * 1024;
    if (kind == QLatin1String("large")) {
        TestFiles::write(QStringLiteral("store"), "stored");
        QFile file(QStringLiteral("store"));
        QVERIFY(file.resize(large)); // sparse: takes no disk space
    } else {
        QVERIFY(QDir().mkdir(QStringLiteral("store")));
    }
    Owner owner;
    QByteArray bytes;
    // The failed read leaves the buffer empty. Neither save may then replace the file, take a
    // snapshot or make a copy aside.
    QVERIFY(!owner.saver.read(&bytes));
    QVERIFY(bytes.isEmpty());
    owner.saver.markChanged();
    QVERIFY(!owner.saver.saveNow());
    QVERIFY(!owner.saver.saveIfChanged());
    QCOMPARE(owner.snapshots, 0);
    if (kind == QLatin1String("large"))
        QCOMPARE(QFileInfo(QStringLiteral("store")).size(), large);
    else
        QVERIFY(QFileInfo(QStringLiteral("store")).isDir());
    QVERIFY(!QFile::exists(QStringLiteral("store.damaged")));
}

void TestDelayedSaver::damagedFileIsKeptAsideBeforeItIsReplaced()
{
    TestFiles::write(QStringLiteral("store"), "half understood");
    Owner owner;
    // Both the new file and the copy aside must end up with these permissions.
    owner.saver.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray bytes;
    QVERIFY(owner.saver.read(&bytes));
    owner.saver.keepDamaged(bytes);
    QCOMPARE(TestFiles::read(QStringLiteral("store")), QByteArray("half understood"));
    QCOMPARE(TestFiles::read(QStringLiteral("store.damaged")), QByteArray("half understood"));

    owner.saver.markChanged();
    QVERIFY(owner.saver.saveNow());
    QCOMPARE(TestFiles::read(QStringLiteral("store")), QByteArray("new content"));
    QCOMPARE(TestFiles::read(QStringLiteral("store.damaged")), QByteArray("half understood"));
    for (const QString& name : { QStringLiteral("store"), QStringLiteral("store.damaged") })
        QCOMPARE(QFile::permissions(name),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                     | QFileDevice::WriteUser);
    // Hidden files are listed too, so any temporary file left behind would show up here.
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden),
             (QStringList { "store", "store.damaged" }));
}

void TestDelayedSaver::earlierCopiesAsideAreNeverReplaced()
{
    TestFiles::write(QStringLiteral("store.damaged"), "damaged last year");
    TestFiles::write(QStringLiteral("store"), "damaged today");
    // The same damage loaded twice must produce one new copy. The existing .damaged file is left
    // alone, and the copy goes to .damaged.2 with no .damaged.3.
    for (int load = 0; load < 2; ++load) {
        // The same damage seen twice is kept once.
        Owner owner;
        QVERIFY(owner.loadDamaged());
    }
    QCOMPARE(TestFiles::read(QStringLiteral("store.damaged")), QByteArray("damaged last year"));
    QCOMPARE(TestFiles::read(QStringLiteral("store.damaged.2")), QByteArray("damaged today"));
    QVERIFY(!QFile::exists(QStringLiteral("store.damaged.3")));
}

// The shape of a lost copy: a file set aside, the program's own file written, and that file
// judged damaged on a later load. The copy must still hold the user's file.
void TestDelayedSaver::ownFileIsNeverCopiedAside()
{
    TestFiles::write(QStringLiteral("store"), "the user's file");
    Owner owner;
    // The user's file is copied aside before the program writes its own content over it.
    QVERIFY(owner.loadDamaged());
    owner.saver.markChanged();
    QVERIFY(owner.saver.saveNow());
    QCOMPARE(TestFiles::read(QStringLiteral("store")), QByteArray("new content"));

    // The program's own file judged damaged is not copied aside, so .damaged still holds the
    // user's file and saving goes ahead.
    QVERIFY(owner.loadDamaged());
    QCOMPARE(TestFiles::read(QStringLiteral("store.damaged")), QByteArray("the user's file"));
    QVERIFY(!QFile::exists(QStringLiteral("store.damaged.2")));
    QVERIFY(owner.saver.saveNow());
}

void TestDelayedSaver::withoutRoomForACopyTheFileStays()
{
    // The names .damaged and .damaged.2 to .damaged.9 are all taken. With no free name for the
    // copy, the damaged file must not be replaced.
    TestFiles::write(QStringLiteral("store.damaged"), "copy 1");
    for (int n = 2; n <= 9; ++n)
        TestFiles::write(QStringLiteral("store.damaged.%1").arg(n),
                         "copy " + QByteArray::number(n));
    TestFiles::write(QStringLiteral("store"), "damaged once more");
    Owner owner;
    QVERIFY(owner.loadDamaged());
    owner.saver.markChanged();
    QVERIFY(!owner.saver.saveNow());
    QCOMPARE(TestFiles::read(QStringLiteral("store")), QByteArray("damaged once more"));
    QVERIFY(!QFile::exists(QStringLiteral("store.damaged.10")));
}

void TestDelayedSaver::failedWriteLeavesTheOldFile()
{
    TestFiles::write(QStringLiteral("store"), "stored");
    // The writer writes part of the data and then reports failure.
    DelayedSaver saver(QStringLiteral("store"), [] {
        return [](QIODevice& device) {
            device.write("half of it");
            return false;
        };
    });
    QByteArray bytes;
    QVERIFY(saver.read(&bytes));
    saver.markChanged();
    QVERIFY(!saver.saveNow());
    // The change stays pending after the failed write, and the old file remains with no leftover
    // temporary file.
    QVERIFY(saver.hasUnsavedChanges());
    QCOMPARE(TestFiles::read(QStringLiteral("store")), QByteArray("stored"));
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList { "store" });
}

void TestDelayedSaver::backgroundSaveWritesOnAWorker()
{
    QThread* writerThread = nullptr;
    QByteArray content = "first";
    // The directories in the path do not exist yet; the saver must create them. The writer
    // captures content by value at snapshot time.
    DelayedSaver saver(QStringLiteral("sub/dir/store"), [&] {
        return [&writerThread, content](QIODevice& device) {
            writerThread = QThread::currentThread();
            return device.write(content) == content.size();
        };
    });
    saver.setDelays(50, 200);
    saver.setWritesInBackground(true);
    QSignalSpy saved(&saver, &DelayedSaver::saved);
    saver.markChanged();
    QVERIFY(saved.wait(5000));
    // The background write ran on a thread other than the test's own.
    QVERIFY(writerThread && writerThread != QThread::currentThread());
    QCOMPARE(TestFiles::read(QStringLiteral("sub/dir/store")), QByteArray("first"));

    // A change after the snapshot is not lost: exit writes it, in order after the worker.
    content = "second";
    saver.markChanged();
    // The exit save writes on the calling thread, after the worker's write, so the second content
    // is the one left in the file.
    QVERIFY(saver.saveIfChanged());
    QCOMPARE(writerThread, QThread::currentThread());
    QCOMPARE(TestFiles::read(QStringLiteral("sub/dir/store")), QByteArray("second"));
}

LUMORA_TEST_MAIN(TestDelayedSaver)
#include "tst_delayedsaver.moc"
