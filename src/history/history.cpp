#include "history/history.h"

#include "app/paths.h"

#include <QDataStream>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHistory, "lumora.history")

// The file keeps the layout older versions wrote: Qt 4 streams, a QDate as a quint32 Julian day.
static constexpr QDataStream::Version fileStreamVersion = QDataStream::Qt_4_6;

History::History(QObject* parent)
    : QWebHistoryInterface(parent), saver_(Paths::historyFile(), [this] { return snapshot(); }),
      failedSaver_(Paths::failedAddressesFile(), [this] { return failedSnapshot(); })
{
    saver_.setDelays(saveDelayMs, longestSaveDelayMs);
    failedSaver_.setDelays(saveDelayMs, longestSaveDelayMs);
    // A long history takes a while to write; the interface should not wait for it.
    saver_.setWritesInBackground(true);
    QWebHistoryInterface::setDefaultInterface(this);
}

History::~History()
{
    saver_.saveIfChanged();
    failedSaver_.saveIfChanged();
}

void History::addHistoryEntry(const QString& url)
{
    qCDebug(lcHistory) << "History::addHistoryEntry";
    const int before = items_.size();
    if (!url.isEmpty() && !visitDays_.contains(url))
        fresh_.insert(url);
    addItem(HistoryItem(url, QDateTime::currentDateTime()));
    if (items_.size() != before)
        saver_.markChanged();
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
    if (failed_.contains(item.url))
        return;
    for (const QString& word : completionWords(item.url))
        emit HistoryChanged(word);
}

QStringList History::completionWords(const QString& url)
{
    QStringList words { url };
    // Also the address without its scheme, for typing "host:port/path"; only the scheme goes.
    static const QLatin1String http("http://");
    if (url.startsWith(http) && url.size() > http.size())
        words.append(url.mid(http.size()));
    return words;
}

void History::markFailed(const QString& url)
{
    if (!fresh_.contains(url) || failed_.contains(url))
        return;
    failed_.insert(url);
    failedSaver_.markChanged();
}

void History::markLoaded(const QString& url)
{
    fresh_.remove(url);
    if (failed_.remove(url))
        failedSaver_.markChanged();
}

void History::loadFailed()
{
    QByteArray bytes;
    if (!failedSaver_.read(&bytes))
        return;
    for (const QByteArray& line : bytes.split('\n')) {
        if (!line.isEmpty())
            failed_.insert(QString::fromUtf8(line));
    }
}

void History::load()
{
    // First, so that the addresses read next are offered or not as they deserve.
    loadFailed();

    QByteArray bytes;
    if (!saver_.read(&bytes))
        return;
    readRecords(bytes);
    // Whatever the list's file held, the list keeps only addresses the history knows.
    const int before = failed_.size();
    for (auto it = failed_.begin(); it != failed_.end();) {
        if (visitDays_.contains(*it))
            ++it;
        else
            it = failed_.erase(it);
    }
    if (failed_.size() != before)
        failedSaver_.markChanged();
}

void History::readRecords(const QByteArray& bytes)
{
    // Sized once from the file: a record with a typical address takes 60 bytes or more.
    const int expected = int(qMin<qint64>(bytes.size() / 60, 10000000));
    items_.reserve(items_.size() + expected);
    visitDays_.reserve(visitDays_.size() + expected);

    QDataStream in(bytes);
    in.setVersion(fileStreamVersion);
    int records = 0;
    while (!in.atEnd()) {
        HistoryItem item;
        in >> item.title >> item.url >> item.dateTime;
        if (in.status() != QDataStream::Ok || !item.dateTime.isValid()) {
            // Keep what was read; the unreadable bytes are set aside before the next save
            // replaces the file, so nothing of the user's is thrown away unseen.
            qCDebug(lcHistory) << "History::load: damaged history file after" << records
                               << "records";
            saver_.keepDamaged(bytes);
            break;
        }
        addItem(item);
        ++records;
    }
}

DelayedSaver::Writer History::snapshot() const
{
    // The list is implicitly shared: the writer keeps this copy while new visits go on.
    return [items = items_](QIODevice& device) {
        QDataStream out(&device);
        out.setVersion(fileStreamVersion);
        for (const HistoryItem& item : items)
            out << item.title << item.url << item.dateTime;
        return out.status() == QDataStream::Ok;
    };
}

DelayedSaver::Writer History::failedSnapshot() const
{
    QStringList urls = failed_.values();
    urls.sort();
    QByteArray bytes;
    for (const QString& url : urls)
        bytes += url.toUtf8() + '\n';
    return DelayedSaver::bytesWriter(bytes);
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
    fresh_.clear();
    failed_.clear();
    saver_.markChanged();
    failedSaver_.markChanged();
    emit HistoryCleared();
    // Cleared history must not come back after a crash.
    saver_.saveNow();
    failedSaver_.saveNow();
}
