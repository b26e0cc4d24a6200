#ifndef HISTORY_H
#define HISTORY_H

#include "history/historyitem.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QTimer>
#include <QWebHistoryInterface>

#include <future>

// The global visit history: the web engine reports visits here and asks it which links were
// visited; new addresses go to the completer through HistoryChanged. Kept in the history file.
//
// Give it a parent: the engine deletes a parentless default interface when another one is set.
class History : public QWebHistoryInterface {
    Q_OBJECT
public:
    // How long after a new visit the file is written again, so a crash costs at most this much.
    static constexpr int saveDelayMs = 3000;

    explicit History(QObject* parent = nullptr);
    ~History() override;

    void addHistoryEntry(const QString& url) override;
    bool historyContains(const QString& url) const override;

    // Reads the history file; called once, after HistoryChanged is connected.
    void load();
    // Writes the history file atomically, now. False when nothing was written. The saves a few
    // seconds after new visits are written on a worker thread.
    bool save();

    QStringList urls() const;
    QList<HistoryItem> items() const;
    QString fileName() const { return fileName_; }

signals:
    void HistoryChanged(const QString& newItem);
    void HistoryCleared();

public slots:
    void clear();

private:
    // The state of the file as load() left it; only a file we read (or none) may be replaced.
    enum class FileState { NotLoaded, Loaded, Unreadable };

    void addItem(const HistoryItem& item);
    void scheduleSave();
    bool mayReplaceFile() const;
    void saveInBackground();
    // Waits for a save running in the background, if any.
    void finishPendingSave();
    static bool writeFile(const QString& fileName, const QList<HistoryItem>& items);

    QList<HistoryItem> items_;
    // Each address with the days (Julian day numbers) it was visited on, one node per day:
    // historyContains and the one-entry-per-day rule are hash look-ups, not walks over the list.
    QMultiHash<QString, qint64> visitDays_;
    QString fileName_;
    FileState fileState_ = FileState::NotLoaded;
    QTimer saveTimer_;
    std::future<bool> pendingSave_;
    // Visits counted since start, and how many of them the file holds: exit writes only when
    // something is new, so a second browser on the same file does not undo the first's visits.
    quint64 changes_ = 0;
    quint64 savedChanges_ = 0;
    quint64 pendingChanges_ = 0;
};

#endif
