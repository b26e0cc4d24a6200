#include "storage/delayedsaver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcStorage, "lumora.storage")

namespace {

// "<name>.damaged", then "<name>.damaged.2" up to this: enough for a file damaged again and
// again, bounded so a store that keeps failing cannot fill the disk with copies.
constexpr int maxCopiesAside = 9;

QString copyAsideName(const QString& fileName, int n)
{
    const QString first = fileName + QStringLiteral(".damaged");
    return n == 1 ? first : first + QLatin1Char('.') + QString::number(n);
}

} // namespace

bool DelayedSaver::Identity::operator==(const Identity& other) const
{
    return device == other.device && inode == other.inode && size == other.size
        && modifiedNs == other.modifiedNs;
}

DelayedSaver::DelayedSaver(const QString& fileName, Snapshot snapshot, QObject* parent)
    : QObject(parent), fileName_(fileName), snapshot_(std::move(snapshot))
{
    delayTimer_.setSingleShot(true);
    maxDelayTimer_.setSingleShot(true);
    setDelays(2000, 10000);
    connect(&delayTimer_, &QTimer::timeout, this, &DelayedSaver::saveDue);
    connect(&maxDelayTimer_, &QTimer::timeout, this, &DelayedSaver::saveDue);
}

DelayedSaver::~DelayedSaver()
{
    finishPendingWrite();
}

DelayedSaver::Writer DelayedSaver::bytesWriter(const QByteArray& bytes)
{
    return [bytes](QIODevice& device) { return device.write(bytes) == bytes.size(); };
}

void DelayedSaver::setDelays(int delayMs, int maxDelayMs)
{
    delayTimer_.setInterval(delayMs);
    maxDelayTimer_.setInterval(qMax(delayMs, maxDelayMs));
}

bool DelayedSaver::read(QByteArray* bytes)
{
    bytes->clear();
    finishPendingWrite();
    QFile file(fileName_);
    if (!file.exists()) {
        state_ = FileState::Replaceable;
        return true;
    }
    // Past 2 GiB a file cannot be held in memory at all; that is not an empty store.
    if (!file.open(QIODevice::ReadOnly) || file.size() >= qint64(INT_MAX)) {
        qCWarning(lcStorage) << "DelayedSaver: cannot read" << fileName_ << file.errorString();
        state_ = FileState::Kept;
        return false;
    }
    const qint64 size = file.size();
    *bytes = file.readAll();
    if (bytes->size() != size) {
        qCWarning(lcStorage) << "DelayedSaver: cannot read all of" << fileName_ << size << "bytes";
        bytes->clear();
        state_ = FileState::Kept;
        return false;
    }
    state_ = FileState::Replaceable;
    return true;
}

void DelayedSaver::keepDamaged(const QByteArray& bytes)
{
    if (state_ == FileState::Kept)
        return;
    // Our own file failing to read back is our fault, not the user's data: a copy of it would
    // only take the place of a copy that matters.
    if (written_.size >= 0 && identityOf(fileName_) == written_) {
        qCWarning(lcStorage) << "DelayedSaver:" << fileName_
                             << "as written here does not read back; no copy kept";
        return;
    }
    for (int n = 1; n <= maxCopiesAside; ++n) {
        const QString aside = copyAsideName(fileName_, n);
        QFile existing(aside);
        if (existing.exists()) {
            // Seen before and kept already; an earlier copy of other bytes is never replaced.
            if (existing.size() == bytes.size() && existing.open(QIODevice::ReadOnly)
                && existing.readAll() == bytes)
                return;
            continue;
        }
        if (writeFile(aside, bytesWriter(bytes), permissions_).written) {
            qCWarning(lcStorage) << "DelayedSaver: what could not be read of" << fileName_
                                 << "is kept in" << aside;
            return;
        }
        break;
    }
    qCWarning(lcStorage) << "DelayedSaver: no copy can be kept of" << fileName_
                         << "so it is left as it is";
    state_ = FileState::Kept;
}

void DelayedSaver::leaveAlone()
{
    state_ = FileState::Kept;
}

void DelayedSaver::markChanged()
{
    ++changes_;
    // Each change postpones the save a little, but never past the longest delay.
    delayTimer_.start();
    if (!maxDelayTimer_.isActive())
        maxDelayTimer_.start();
}

bool DelayedSaver::hasUnsavedChanges()
{
    finishPendingWrite();
    return changes_ != savedChanges_;
}

bool DelayedSaver::saveNow()
{
    delayTimer_.stop();
    maxDelayTimer_.stop();
    finishPendingWrite();
    if (!mayReplaceFile())
        return false;
    const quint64 changes = changes_;
    const Writer writer = snapshot_();
    if (!writer) {
        savedChanges_ = changes;
        return true;
    }
    const WriteResult result = writeFile(fileName_, writer, permissions_);
    noteWritten(result, changes);
    return result.written;
}

bool DelayedSaver::saveIfChanged()
{
    return !hasUnsavedChanges() || saveNow();
}

void DelayedSaver::saveDue()
{
    if (!background_) {
        saveNow();
        return;
    }
    delayTimer_.stop();
    maxDelayTimer_.stop();
    finishPendingWrite();
    if (!mayReplaceFile())
        return;
    Writer writer = snapshot_();
    if (!writer) {
        savedChanges_ = changes_;
        return;
    }
    pendingChanges_ = changes_;
    pendingWrite_ = std::async(
        std::launch::async,
        [this, writer = std::move(writer), fileName = fileName_, permissions = permissions_] {
            const WriteResult result = writeFile(fileName, writer, permissions);
            // The destructor waits for this thread: the object is there to get the news.
            QMetaObject::invokeMethod(
                this, [this] { finishPendingWrite(); }, Qt::QueuedConnection);
            return result;
        });
}

bool DelayedSaver::mayReplaceFile()
{
    if (state_ == FileState::Kept) {
        qCDebug(lcStorage) << "DelayedSaver: not replacing" << fileName_
                           << "which could not be read";
        return false;
    }
    if (state_ == FileState::NotRead && QFileInfo::exists(fileName_)) {
        qCDebug(lcStorage) << "DelayedSaver: not replacing" << fileName_ << "which was not read";
        return false;
    }
    return true;
}

void DelayedSaver::finishPendingWrite()
{
    if (pendingWrite_.valid())
        noteWritten(pendingWrite_.get(), pendingChanges_);
}

void DelayedSaver::noteWritten(const WriteResult& result, quint64 changes)
{
    if (!result.written)
        return;
    // The file now holds what was in memory, so later saves may replace it.
    state_ = FileState::Replaceable;
    written_ = result.identity;
    savedChanges_ = changes;
    emit saved();
}

DelayedSaver::WriteResult DelayedSaver::writeFile(const QString& fileName, const Writer& writer,
                                                  QFileDevice::Permissions permissions)
{
    WriteResult result;
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcStorage) << "DelayedSaver: cannot write" << fileName << file.errorString();
        return result;
    }
    // Set before the first byte, so the content is never readable by others.
    if (permissions)
        file.setPermissions(permissions);
    if (!writer(file) || !file.commit()) {
        qCWarning(lcStorage) << "DelayedSaver: writing" << fileName << "failed"
                             << file.errorString();
        return result;
    }
    result.written = true;
    result.identity = identityOf(fileName);
    return result;
}

DelayedSaver::Identity DelayedSaver::identityOf(const QString& fileName)
{
    Identity identity;
    struct stat status;
    if (::stat(QFile::encodeName(fileName).constData(), &status) != 0)
        return identity;
    identity.device = quint64(status.st_dev);
    identity.inode = quint64(status.st_ino);
    identity.size = qint64(status.st_size);
    identity.modifiedNs = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    return identity;
}
