/*
 * Fills the login table from the Authentication group of the saved logins file. A site group
 * becomes a row only when it holds at least two keys and its record decrypts. Passwords are shown
 * either as they are or masked, and toggleMask flips that mode and rebuilds every row.
 */
#include "passwords/authenticationmodel.h"

#include "passwords/loginstore.h"
#include "passwords/sitekey.h"

#include <QLoggingCategory>
#include <QSettings>

Q_DECLARE_LOGGING_CATEGORY(lcPasswords)

AuthenticationModel::AuthenticationModel(QObject* parent)
    : LoginTableModel(LoginStore::savedLoginsFile(), { tr("Site"), tr("Username"), tr("Password") },
                      parent)
{
    load();
}

void AuthenticationModel::load()
{
    const std::unique_ptr<QSettings> store = LoginStore::open(fileName());
    // When no store can be opened, the table is left as it is.
    if (!store)
        return;
    QSettings& settings = *store;
    settings.beginGroup(QStringLiteral("Authentication"));
    const QStringList groups = settings.childGroups();
    for (const QString& group : groups) {
        if (!LoginStore::isSiteGroup(group))
            continue;
        const bool http = LoginStore::isHttpAuthenticationGroup(settings, group);
        settings.beginGroup(group);
        // Groups with fewer than two keys are skipped without being read.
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
        // Masking gives one '*' per code point: toUcs4 counts a surrogate pair as one character,
        // so an emoji shows as one star, not two.
        const QString password = masked_
            ? QString(record.password.toUcs4().size(), QLatin1Char('*'))
            : record.password;
        // The row's values are handed over before insertRows adds the row at the end.
        setPendingRow({ SiteKey::siteOf(group), record.user, password }, group);
        insertRows(rowCount(), 1, QModelIndex());
    }
}

void AuthenticationModel::toggleMask()
{
    masked_ = !masked_;
    // Starting from an empty table keeps every row once, whether or not the caller cleared.
    clear();
    load();
}

bool AuthenticationModel::insertRows(int row, int count, const QModelIndex& parent)
{
    qCDebug(lcPasswords) << "AuthenticationModel::insertRows" << row;
    return LoginTableModel::insertRows(row, count, parent);
}
