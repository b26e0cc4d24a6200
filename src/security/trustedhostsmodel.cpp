/*
 * Shows TrustedHostsManager's host list as a one-column table without copying it, since rowCount()
 * and data() read the manager on every call. The manager's reset signals are forwarded as model
 * resets. Removals go through removeRows(), which brackets the manager's unannounced removeAt()
 * calls itself.
 */
#include "security/trustedhostsmodel.h"

#include "security/trustedhostsmanager.h"

TrustedHostsModel::TrustedHostsModel(QObject* parent) : QAbstractTableModel(parent)
{
    TrustedHostsManager* manager = TrustedHostsManager::instance();
    // A host trusted from a question, or private browsing switched, while the list is shown.
    connect(manager, &TrustedHostsManager::hostsAboutToBeReset, this,
            &TrustedHostsModel::beginResetModel);
    connect(manager, &TrustedHostsManager::hostsReset, this, &TrustedHostsModel::endResetModel);
}

int TrustedHostsModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat, so a valid parent has no rows.
    return parent.isValid() ? 0 : TrustedHostsManager::instance()->count();
}

int TrustedHostsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

bool TrustedHostsModel::inTable(const QModelIndex& index) const
{
    // Checks the row against the manager's current count, so data() never reads past the list.
    return index.isValid() && index.column() == 0 && index.row() >= 0 && index.row() < rowCount();
}

QVariant TrustedHostsModel::data(const QModelIndex& index, int role) const
{
    if (!inTable(index) || role != Qt::DisplayRole)
        return QVariant();
    return TrustedHostsManager::instance()->at(index.row()).host();
}

Qt::ItemFlags TrustedHostsModel::flags(const QModelIndex& index) const
{
    if (inTable(index))
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled;
}

bool TrustedHostsModel::insertRows(int row, int count, const QModelIndex& parent)
{
    if (count < 1 || row < 0 || parent.isValid())
        return false;
    // Nothing is stored here; the announced rows show whatever the manager holds at those
    // positions.
    beginInsertRows(parent, row, row + count - 1);
    endInsertRows();
    return true;
}

bool TrustedHostsModel::removeRows(int row, int count, const QModelIndex& parent)
{
    TrustedHostsManager* manager = TrustedHostsManager::instance();
    if (count < 1 || row < 0 || parent.isValid() || row >= manager->count())
        return false;
    // The range is clamped to the end of the list. For example, row 3 with count 5 on four hosts
    // removes only row 3.
    const int last = qMin(row + count, manager->count()) - 1;
    beginRemoveRows(parent, row, last);
    for (int i = row; i <= last; ++i)
        manager->removeAt(row);
    endRemoveRows();
    return true;
}

void TrustedHostsModel::removeOne(const QModelIndex& index)
{
    if (!inTable(index))
        return;
    removeRows(index.row(), 1);
    // Attached views also get a full reset after the row removal.
    beginResetModel();
    endResetModel();
}
