#include "passwords/exceptionsauthenticationmodel.h"

#include "passwords/loginstore.h"
#include "passwords/sitekey.h"

#include <QSettings>

ExceptionsAuthenticationModel::ExceptionsAuthenticationModel(QObject* parent)
    : LoginTableModel(LoginStore::exceptionsFile(), { tr("Site") }, parent)
{
    load();
}

void ExceptionsAuthenticationModel::load()
{
    // Only the existence of a site's group matters; its value is never read.
    QSettings settings(fileName(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Authentication"));
    const QStringList groups = settings.childGroups();
    for (const QString& group : groups) {
        setPendingRow({ SiteKey::siteOf(group) }, group);
        insertRows(rowCount(), 1, QModelIndex());
    }
}
