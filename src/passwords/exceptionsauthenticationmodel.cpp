/*
 * Lists the sites in the exceptions file. load opens the file through LoginStore, walks the child
 * groups under Authentication, and adds one row per site group, keyed by the group name.
 */
#include "passwords/exceptionsauthenticationmodel.h"

#include "passwords/loginstore.h"
#include "passwords/sitekey.h"

#include <QSettings>

ExceptionsAuthenticationModel::ExceptionsAuthenticationModel(QObject* parent)
    : LoginTableModel(LoginStore::exceptionsFile(), { tr("Site") }, parent)
{
    // The table is filled as soon as it is built.
    load();
}

void ExceptionsAuthenticationModel::load()
{
    // Only the existence of a site's group matters; its value is never read.
    const std::unique_ptr<QSettings> settings = LoginStore::open(fileName());
    // If LoginStore refuses the file, the table stays empty.
    if (!settings)
        return;
    settings->beginGroup(QStringLiteral("Authentication"));
    const QStringList groups = settings->childGroups();
    for (const QString& group : groups) {
        if (!LoginStore::isSiteGroup(group))
            continue;
        setPendingRow({ SiteKey::siteOf(group) }, group);
        insertRows(rowCount(), 1, QModelIndex());
    }
}
