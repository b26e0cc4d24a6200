#ifndef HISTORYTREEITEM_H
#define HISTORYTREEITEM_H

#include <QDate>
#include <QList>
#include <QString>

// A node of the history tree: the invisible root, a day, or an address under its day.
class HistoryTreeItem {
public:
    HistoryTreeItem(HistoryTreeItem* parent, const QDate& date, const QString& url)
        : date(date), url(url), parent(parent)
    {
    }
    ~HistoryTreeItem() { qDeleteAll(children); }
    HistoryTreeItem(const HistoryTreeItem&) = delete;
    HistoryTreeItem& operator=(const HistoryTreeItem&) = delete;

    bool isDay() const { return url.isEmpty(); }

    QDate date;
    QString url;
    HistoryTreeItem* parent;
    QList<HistoryTreeItem*> children;
};

#endif
