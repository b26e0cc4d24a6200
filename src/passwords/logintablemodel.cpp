/*
 * A table model over one login file whose rows pair the shown values with the site group they came
 * from. Deriving loaders fill a row with setPendingRow and then call insertRows, which appends it.
 * removeEntry first removes the group from the file through LoginStore and drops the row only when
 * that succeeded, so the table never shows less than the file holds.
 */
#include "passwords/logintablemodel.h"

#include "passwords/loginstore.h"

LoginTableModel::LoginTableModel(const QString& fileName, const QStringList& titles,
                                 QObject* parent)
    : QAbstractTableModel(parent), fileName_(fileName), titles_(titles)
{
}

void LoginTableModel::setPendingRow(const QStringList& values, const QString& group)
{
    // The pending row is kept after insertRows: a second insertRows without a new setPendingRow
    // appends the same row again.
    pending_ = { values, group };
}

void LoginTableModel::clear()
{
    beginResetModel();
    rows_.clear();
    endResetModel();
}

void LoginTableModel::removeEntry(const QModelIndex& index)
{
    if (!index.isValid() || index.row() >= rows_.size())
        return;
    // A row the file still holds would only come back at the next showing.
    if (LoginStore::removeSite(fileName_, rows_.at(index.row()).group))
        removeRows(index.row(), 1, QModelIndex());
}

int LoginTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_.size();
}

int LoginTableModel::columnCount(const QModelIndex& parent) const
{
    // Always three columns, whatever titles_ holds; data leaves empty any column past a row's
    // values.
    return parent.isValid() ? 0 : 3;
}

QVariant LoginTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_.size()
        || index.column() >= rows_.at(index.row()).values.size())
        return QVariant();
    return rows_.at(index.row()).values.at(index.column());
}

QVariant LoginTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= titles_.size())
        return QVariant();
    return titles_.at(section);
}

bool LoginTableModel::insertRows(int row, int count, const QModelIndex& parent)
{
    Q_UNUSED(row);
    Q_UNUSED(count);
    Q_UNUSED(parent);
    // Row and count are ignored: the single new row is announced at position rows_.size(), the
    // end.
    beginInsertRows(QModelIndex(), rows_.size(), rows_.size());
    rows_.append(pending_);
    endInsertRows();
    return true;
}

bool LoginTableModel::removeRows(int row, int count, const QModelIndex& parent)
{
    Q_UNUSED(count);
    Q_UNUSED(parent);
    if (row < 0 || row >= rows_.size())
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    rows_.remove(row);
    endRemoveRows();
    return true;
}

Qt::ItemFlags LoginTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
