/*
 * Builds a two-level tree once, at construction: the root, then one node per day, then one node
 * per visit, newest first. The root owns the tree, because each node deletes its children. Every
 * index carries a raw pointer to its node. Visits added to the history afterwards do not appear;
 * clearing the history replaces the tree with an empty root.
 */
#include "history/historytreemodel.h"

#include "history/history.h"
#include "history/historytreeitem.h"

#include <QHash>

#include <algorithm>

HistoryTreeModel::HistoryTreeModel(History* history, QObject* parent)
    : QAbstractItemModel(parent),
      root_(std::make_unique<HistoryTreeItem>(nullptr, QDate(), QString()))
{
    // Sort on a precomputed key: comparing local date-times converts each of them every time.
    struct Visit {
        qint64 msecs;
        QDate day;
        QString url;
    };
    QVector<Visit> visits;
    if (history) {
        const QList<HistoryItem> items = history->items();
        visits.reserve(items.size());
        for (const HistoryItem& item : items)
            visits.append({ item.dateTime.toMSecsSinceEpoch(), item.dateTime.date(), item.url });
        connect(history, &History::HistoryCleared, this, &HistoryTreeModel::clear);
    }
    // The sort is stable, so visits with equal times keep the history's order. Days are created in
    // the order their newest visit appears.
    std::stable_sort(visits.begin(), visits.end(),
                     [](const Visit& a, const Visit& b) { return a.msecs > b.msecs; });

    QHash<QDate, HistoryTreeItem*> days;
    for (const Visit& visit : qAsConst(visits)) {
        // operator[] inserts a null slot the first time a day is seen; this reference lets the new
        // node fill that slot.
        HistoryTreeItem*& day = days[visit.day];
        if (!day) {
            day = new HistoryTreeItem(root_.get(), visit.day, QString());
            root_->children.append(day);
        }
        day->children.append(new HistoryTreeItem(day, QDate(), visit.url));
    }
}

HistoryTreeModel::~HistoryTreeModel() = default;

void HistoryTreeModel::clear()
{
    beginResetModel();
    // Replacing the root frees the old tree. This must happen between the reset calls so that
    // views drop indexes that point into it.
    root_ = std::make_unique<HistoryTreeItem>(nullptr, QDate(), QString());
    endResetModel();
}

HistoryTreeItem* HistoryTreeModel::node(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<HistoryTreeItem*>(index.internalPointer()) : root_.get();
}

QModelIndex HistoryTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const HistoryTreeItem* parentNode = node(parent);
    if (row < 0 || row >= parentNode->children.size())
        return QModelIndex();
    return createIndex(row, column, parentNode->children.at(row));
}

QModelIndex HistoryTreeModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    HistoryTreeItem* parentNode = node(index)->parent;
    // Day nodes hang off the root, so they sit at the top level and get an invalid parent.
    if (!parentNode || parentNode == root_.get())
        return QModelIndex();
    const HistoryTreeItem* grandParent = parentNode->parent;
    // The parent's row is found by a linear search of the root's days.
    const int row = grandParent ? grandParent->children.indexOf(parentNode) : -1;
    return createIndex(row, 0, parentNode);
}

int HistoryTreeModel::rowCount(const QModelIndex& parent) const
{
    return node(parent)->children.size();
}

int HistoryTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant HistoryTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    const HistoryTreeItem* item = node(index);
    if (item->isDay())
        return item->date.toString(Qt::TextDate);
    return item->url;
}

QVariant HistoryTreeModel::headerData(int, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("URL");
    return QVariant();
}

Qt::ItemFlags HistoryTreeModel::flags(const QModelIndex& index) const
{
    // The invalid index stands for the root.
    if (!index.isValid())
        return Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
