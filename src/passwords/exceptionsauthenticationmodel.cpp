#include "passwords/exceptionsauthenticationmodel.h"

#include "passwords/loginstore.h"
#include "passwords/sitekey.h"

#include <QSettings>

ExceptionsAuthenticationModel::ExceptionsAuthenticationModel(QObject* parent)
    : QAbstractTableModel(parent)
{
    load();
}

void ExceptionsAuthenticationModel::load()
{
    // Only the existence of a site's group matters; its value is never read.
    QSettings settings(LoginStore::exceptionsFile(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Authentication"));
    const QStringList groups = settings.childGroups();
    for (const QString& group : groups) {
        pending_ = { SiteKey::siteOf(group), group };
        insertRows(rowCount(), 1, QModelIndex());
    }
}

void ExceptionsAuthenticationModel::clear()
{
    beginResetModel();
    rows_.clear();
    endResetModel();
}

void ExceptionsAuthenticationModel::removeEntry(const QModelIndex& index)
{
    if (!index.isValid() || index.row() >= rows_.size())
        return;
    LoginStore::removeSite(LoginStore::exceptionsFile(), rows_.at(index.row()).group);
    removeRows(index.row(), 1, QModelIndex());
}

int ExceptionsAuthenticationModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_.size();
}

int ExceptionsAuthenticationModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant ExceptionsAuthenticationModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_.size()
        || index.column() != 0)
        return QVariant();
    return rows_.at(index.row()).site;
}

QVariant ExceptionsAuthenticationModel::headerData(int section, Qt::Orientation orientation,
                                                   int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section != 0)
        return QVariant();
    return tr("Site");
}

bool ExceptionsAuthenticationModel::insertRows(int row, int count, const QModelIndex& parent)
{
    Q_UNUSED(row);
    Q_UNUSED(count);
    Q_UNUSED(parent);
    beginInsertRows(QModelIndex(), rows_.size(), rows_.size());
    rows_.append(pending_);
    endInsertRows();
    return true;
}

bool ExceptionsAuthenticationModel::removeRows(int row, int count, const QModelIndex& parent)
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

Qt::ItemFlags ExceptionsAuthenticationModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
