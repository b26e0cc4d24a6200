#include "passwords/authenticationmodel.h"

#include "passwords/loginstore.h"
#include "passwords/sitekey.h"

#include <QLoggingCategory>
#include <QSettings>

Q_DECLARE_LOGGING_CATEGORY(lcPasswords)

AuthenticationModel::AuthenticationModel(QObject* parent) : QAbstractTableModel(parent)
{
    titles_ << tr("Site") << tr("Username") << tr("Password");
    load();
}

void AuthenticationModel::load()
{
    QSettings settings(LoginStore::savedLoginsFile(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Authentication"));
    const QStringList groups = settings.childGroups();
    for (const QString& group : groups) {
        const bool http = LoginStore::isHttpAuthenticationGroup(settings, group);
        settings.beginGroup(group);
        const bool complete = settings.allKeys().size() >= 2;
        const LoginStore::Record record
            = complete ? LoginStore::readRecord(settings, http) : LoginStore::Record();
        settings.endGroup();
        if (!complete)
            continue;
        if (!record.isValid()) {
            qCDebug(lcPasswords) << "Failed decrypt username: " << record.userFailed
                                 << " password: " << record.passwordFailed;
            continue;
        }
        const QString password = masked_
            ? QString(record.password.toUcs4().size(), QLatin1Char('*'))
            : record.password;
        pending_ = { { SiteKey::siteOf(group), record.user, password }, group };
        insertRows(rowCount(), 1, QModelIndex());
    }
}

void AuthenticationModel::clear()
{
    beginResetModel();
    rows_.clear();
    endResetModel();
}

void AuthenticationModel::toggleMask()
{
    masked_ = !masked_;
    // Starting from an empty table keeps every row once, whether or not the caller cleared.
    clear();
    load();
}

void AuthenticationModel::removeEntry(const QModelIndex& index)
{
    if (!index.isValid() || index.row() >= rows_.size())
        return;
    LoginStore::removeSite(LoginStore::savedLoginsFile(), rows_.at(index.row()).group);
    removeRows(index.row(), 1, QModelIndex());
}

int AuthenticationModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_.size();
}

int AuthenticationModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant AuthenticationModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_.size()
        || index.column() >= rows_.at(index.row()).values.size())
        return QVariant();
    return rows_.at(index.row()).values.at(index.column());
}

QVariant AuthenticationModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= titles_.size())
        return QVariant();
    return titles_.at(section);
}

bool AuthenticationModel::insertRows(int row, int count, const QModelIndex& parent)
{
    Q_UNUSED(count);
    Q_UNUSED(parent);
    qCDebug(lcPasswords) << "AuthenticationModel::insertRows" << row;
    beginInsertRows(QModelIndex(), rows_.size(), rows_.size());
    rows_.append(pending_);
    endInsertRows();
    return true;
}

bool AuthenticationModel::removeRows(int row, int count, const QModelIndex& parent)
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

Qt::ItemFlags AuthenticationModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
