#ifndef TRUSTEDHOSTSMODEL_H
#define TRUSTEDHOSTSMODEL_H

#include <QAbstractTableModel>

// The trusted hosts manager's list as a one-column table: a live view with no data of its own.
class TrustedHostsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TrustedHostsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Only announces the rows: hosts are added by the manager alone.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    // Removes the hosts from the manager's list without saving it.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Removes the host of index.
    void removeOne(const QModelIndex& index);

private:
    bool inTable(const QModelIndex& index) const;
};

#endif
