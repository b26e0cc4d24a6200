#ifndef HISTORY_H
#define HISTORY_H

#include "history/historyitem.h"
#include "storage/delayedsaver.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QWebHistoryInterface>

// The global visit history: the web engine reports visits here and asks it which links were
// visited; new addresses go to the completer through HistoryChanged. Kept in the history file.
//
// Give it a parent: the engine deletes a parentless default interface when another one is set.
class History : public QWebHistoryInterface {
    Q_OBJECT
public:
    // The file is written again this long after the last new visit, and at the latest
    // longestSaveDelayMs after the first one not yet written: a crash costs at most that much.
    static constexpr int saveDelayMs = 3000;
    static constexpr int longestSaveDelayMs = 15000;

    explicit History(QObject* parent = nullptr);
    ~History() override;

    void addHistoryEntry(const QString& url) override;
    bool historyContains(const QString& url) const override;

    // Reads the history file; called once, after HistoryChanged is connected.
    void load();
    // Writes the history file atomically, now. False when nothing was written. The saves a few
    // seconds after new visits are written on a worker thread.
    bool save() { return saver_.saveNow(); }

    // The completion words of a visited address: the address, and for "http://" the rest of it.
    static QStringList completionWords(const QString& url);

    // How the load of a visited address ended. An address first visited in this run whose load
    // failed (the error page, an error status) is not offered, now or after a restart, until a
    // load of it succeeds; an address that loaded before stays offered. The history itself
    // keeps every visit either way.
    void markFailed(const QString& url);
    void markLoaded(const QString& url);

    QStringList urls() const;
    QList<HistoryItem> items() const;
    QString fileName() const { return saver_.fileName(); }
    QString failedFileName() const { return failedSaver_.fileName(); }

signals:
    void HistoryChanged(const QString& newItem);
    void HistoryCleared();

public slots:
    void clear();

private:
    void addItem(const HistoryItem& item);
    // A writer over a copy of the list, run on a worker thread for the delayed saves.
    DelayedSaver::Writer snapshot() const;
    DelayedSaver::Writer failedSnapshot() const;
    void loadFailed();
    void readRecords(const QByteArray& bytes);

    QList<HistoryItem> items_;
    // Each address with the days (Julian day numbers) it was visited on, one node per day:
    // historyContains and the one-entry-per-day rule are hash look-ups, not walks over the list.
    QMultiHash<QString, qint64> visitDays_;
    // Only new visits count as changes: exit writes only when something is new, so a second
    // browser on the same file does not undo the first's visits.
    DelayedSaver saver_;
    // Addresses first visited in this run whose page has not loaded yet.
    QSet<QString> fresh_;
    // Addresses whose loads have all failed; never more than the history holds.
    QSet<QString> failed_;
    DelayedSaver failedSaver_;
};

#endif
