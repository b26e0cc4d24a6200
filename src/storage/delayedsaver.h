#ifndef DELAYEDSAVER_H
#define DELAYEDSAVER_H

#include <QFileDevice>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <future>

class QIODevice;

// Keeps one per-user file written for its owner: a short while after a change (and never later
// than a longest delay, however many changes follow), atomically through QSaveFile, and at exit
// when the owner asks. It never writes over a file its owner could not read, and keeps a copy of
// a file its owner could read only in part before anything replaces it.
//
// Use: construct with the file name and a snapshot function; read() the file once and report
// what could not be made sense of with keepDamaged(); markChanged() after each change; call
// saveIfChanged() from the owner's destructor.
class DelayedSaver : public QObject {
    Q_OBJECT
public:
    // Writes the file's whole content to the device; false when that failed.
    using Writer = std::function<bool(QIODevice& device)>;
    // Called on the owner's thread when a save is due; returns a writer over a copy of what the
    // file is to hold, or none when the file holds that already. A saver that writes in the
    // background runs that writer on a worker thread, so it must never touch the owner.
    using Snapshot = std::function<Writer()>;

    DelayedSaver(const QString& fileName, Snapshot snapshot, QObject* parent = nullptr);
    // Waits for a write under way; unsaved changes are the owner's to save before.
    ~DelayedSaver() override;

    // A writer of fixed bytes, for owners whose content is small.
    static Writer bytesWriter(const QByteArray& bytes);

    QString fileName() const { return fileName_; }
    // A save comes delayMs after the last change, and at most maxDelayMs after the first one
    // not yet saved.
    void setDelays(int delayMs, int maxDelayMs);
    // Delayed saves build their bytes and write them on a worker thread; saveNow() still waits.
    void setWritesInBackground(bool on) { background_ = on; }
    // Permissions of every file written, the copies aside included; none given keeps the usual.
    void setPermissions(QFileDevice::Permissions permissions) { permissions_ = permissions; }

    // Reads the whole file into bytes; a missing file reads as empty. False when the file exists
    // but cannot be read whole (no access, too large to hold): it is never replaced then.
    bool read(QByteArray* bytes);
    // The owner could not make sense of all of bytes, which read() gave it: they are kept as
    // "<name>.damaged" (an earlier copy is never replaced; the next free "<name>.damaged.N"
    // takes them), so the next save may replace the file. Nothing is copied when the file is
    // the one this saver wrote. Where no copy can be made, the file is never replaced.
    void keepDamaged(const QByteArray& bytes);
    // The owner read the file by other means and could not: it is never replaced.
    void leaveAlone();

    // Something the file is to hold has changed.
    void markChanged();
    bool hasUnsavedChanges();
    // Writes the file now and waits for it. False when it was not written.
    bool saveNow();
    // saveNow() when there are changes not yet saved; true when there are none.
    bool saveIfChanged();

signals:
    // A save has reached the disk.
    void saved();

private:
    // What may be done with the file on disk.
    enum class FileState { NotRead, Replaceable, Kept };
    // Enough of a file's identity to tell whether it is still the one this saver wrote.
    struct Identity {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = -1;
        qint64 modifiedNs = 0;
        bool operator==(const Identity& other) const;
    };
    struct WriteResult {
        bool written = false;
        Identity identity;
    };

    void saveDue();
    bool mayReplaceFile();
    void finishPendingWrite();
    void noteWritten(const WriteResult& result, quint64 changes);
    static WriteResult writeFile(const QString& fileName, const Writer& writer,
                                 QFileDevice::Permissions permissions);
    static Identity identityOf(const QString& fileName);

    QString fileName_;
    Snapshot snapshot_;
    QTimer delayTimer_;
    QTimer maxDelayTimer_;
    bool background_ = false;
    QFileDevice::Permissions permissions_;
    FileState state_ = FileState::NotRead;
    Identity written_;
    // Changes counted since construction, how many of them the file holds, and how many the
    // write under way will hold.
    quint64 changes_ = 0;
    quint64 savedChanges_ = 0;
    quint64 pendingChanges_ = 0;
    std::future<WriteResult> pendingWrite_;
};

#endif
