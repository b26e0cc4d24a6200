#include "history/history.h"

#include "app/paths.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QUrl>

Q_LOGGING_CATEGORY(lcHistory, "lumora.history")

// The file keeps the layout older versions wrote: Qt 4 streams, a QDate as a quint32 Julian day.
static constexpr QDataStream::Version fileStreamVersion = QDataStream::Qt_4_6;

History::History(QObject* parent) : QWebHistoryInterface(parent), fileName_(Paths::historyFile())
{
    saveTimer_.setSingleShot(true);
    saveTimer_.setInterval(saveDelayMs);
    connect(&saveTimer_, &QTimer::timeout, this, &History::saveInBackground);
    QWebHistoryInterface::setDefaultInterface(this);
}

History::~History()
{
    saveTimer_.stop();
    finishPendingSave();
    if (changes_ != savedChanges_)
        save();
}

void History::addHistoryEntry(const QString& url)
{
    qCDebug(lcHistory) << "History::addHistoryEntry";
    const int before = items_.size();
    addItem(HistoryItem(url, QDateTime::currentDateTime()));
    if (items_.size() != before) {
        ++changes_;
        scheduleSave();
    }
}

bool History::historyContains(const QString& url) const
{
    return visitDays_.contains(url);
}

void History::addItem(const HistoryItem& item)
{
    if (item.url.isEmpty())
        return;
    // One entry per address per day; an address has one hash node for each day it was seen.
    const qint64 day = item.dateTime.date().toJulianDay();
    for (auto it = visitDays_.constFind(item.url); it != visitDays_.cend() && it.key() == item.url;
         ++it) {
        if (it.value() == day)
            return;
    }
    visitDays_.insert(item.url, day);
    items_.append(item);
    emit HistoryChanged(item.url);

    // The completer also learns the address without its scheme, for typing "host/path".
    if (item.url.startsWith(QLatin1String("http://"))) {
        const QUrl url(item.url);
        const QString hostAndPath = url.host() + url.path();
        if (!hostAndPath.isEmpty())
            emit HistoryChanged(hostAndPath);
    }
}

void History::load()
{
    QFile file(fileName_);
    if (!file.exists()) {
        fileState_ = FileState::Loaded;
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        // Left alone: writing our few visits over it would lose everything it holds.
        qCDebug(lcHistory) << "History::load: cannot read" << fileName_ << file.errorString();
        fileState_ = FileState::Unreadable;
        return;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() != file.size()) {
        // Too large to hold in memory (past 2 GiB) or a read error: not an empty history.
        qCDebug(lcHistory) << "History::load: cannot read" << fileName_ << file.size() << "bytes";
        fileState_ = FileState::Unreadable;
        return;
    }
    file.close();
    // Sized once from the file: a record with a typical address takes 60 bytes or more.
    const int expected = int(qMin<qint64>(bytes.size() / 60, 10000000));
    items_.reserve(items_.size() + expected);
    visitDays_.reserve(visitDays_.size() + expected);
    fileState_ = FileState::Loaded;

    QDataStream in(bytes);
    in.setVersion(fileStreamVersion);
    int records = 0;
    while (!in.atEnd()) {
        HistoryItem item;
        in >> item.title >> item.url >> item.dateTime;
        if (in.status() != QDataStream::Ok || !item.dateTime.isValid()) {
            // Keep what was read; set the unreadable bytes aside before the next save replaces
            // the file, so nothing of the user's is thrown away unseen.
            qCDebug(lcHistory) << "History::load: damaged history file after" << records
                               << "records";
            const QString aside = fileName_ + QStringLiteral(".damaged");
            QFile::remove(aside);
            if (!QFile::copy(fileName_, aside))
                qCDebug(lcHistory) << "History::load: cannot keep a copy in" << aside;
            break;
        }
        addItem(item);
        ++records;
    }
}

bool History::mayReplaceFile() const
{
    if (fileState_ != FileState::Loaded && QFile::exists(fileName_)) {
        qCDebug(lcHistory) << "History::save: not replacing a history file that was not read";
        return false;
    }
    return true;
}

bool History::writeFile(const QString& fileName, const QList<HistoryItem>& items)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        qCDebug(lcHistory) << "History::save: cannot write" << fileName << file.errorString();
        return false;
    }
    QDataStream out(&file);
    out.setVersion(fileStreamVersion);
    for (const HistoryItem& item : items)
        out << item.title << item.url << item.dateTime;
    if (out.status() != QDataStream::Ok || !file.commit()) {
        qCDebug(lcHistory) << "History::save: writing" << fileName << "failed"
                           << file.errorString();
        return false;
    }
    return true;
}

void History::finishPendingSave()
{
    // A file we wrote holds exactly what was in memory, so later saves may replace it.
    if (pendingSave_.valid() && pendingSave_.get()) {
        fileState_ = FileState::Loaded;
        savedChanges_ = pendingChanges_;
    }
}

bool History::save()
{
    saveTimer_.stop();
    finishPendingSave();
    if (!mayReplaceFile())
        return false;
    if (!writeFile(fileName_, items_))
        return false;
    fileState_ = FileState::Loaded;
    savedChanges_ = changes_;
    return true;
}

void History::saveInBackground()
{
    finishPendingSave();
    if (!mayReplaceFile())
        return;
    // A long history takes a while to write; the interface should not wait for it. The list is
    // implicitly shared, so the writer keeps this snapshot while new visits go on.
    pendingChanges_ = changes_;
    pendingSave_ = std::async(std::launch::async, &History::writeFile, fileName_, items_);
}

void History::scheduleSave()
{
    // Not restarted by later visits: a steady stream of visits must not postpone the save forever.
    if (!saveTimer_.isActive())
        saveTimer_.start();
}

QStringList History::urls() const
{
    QStringList list;
    list.reserve(items_.size());
    for (const HistoryItem& item : items_)
        list.append(item.url);
    return list;
}

QList<HistoryItem> History::items() const
{
    return items_;
}

void History::clear()
{
    items_.clear();
    visitDays_.clear();
    ++changes_;
    emit HistoryCleared();
    // Cleared history must not come back after a crash.
    save();
}
