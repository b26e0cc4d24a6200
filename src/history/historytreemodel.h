/*
 * Declares the day-grouped history model. Each QModelIndex it hands out points straight at a node
 * of the tree under root_, so every index goes stale when clear replaces that tree.
 */
#ifndef HISTORYTREEMODEL_H
#define HISTORYTREEMODEL_H

#include <QAbstractItemModel>

#include <memory>

class History;
class HistoryTreeItem;

// A read-only snapshot of the history grouped by day, newest day and newest visit first.
class HistoryTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit HistoryTreeModel(History* history, QObject* parent = nullptr);
    ~HistoryTreeModel() override;

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

public slots:
    void clear();

private:
    // Maps the invalid index to the root.
    HistoryTreeItem* node(const QModelIndex& index) const;

    // Never null; the root node holds no date and no address.
    std::unique_ptr<HistoryTreeItem> root_;
};

#endif
