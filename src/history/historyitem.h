#ifndef HISTORYITEM_H
#define HISTORYITEM_H

#include <QDateTime>
#include <QString>

// One visit: an address and when it was seen. Sorting a list of items puts the newest first.
class HistoryItem {
public:
    HistoryItem() = default;
    HistoryItem(const QString& url, const QDateTime& dateTime) : url(url), dateTime(dateTime) { }

    bool operator<(const HistoryItem& other) const { return dateTime > other.dateTime; }

    QString url;
    QDateTime dateTime;
    // Nothing fills the title; it is kept so the stored records keep their layout.
    QString title;
};

#endif
