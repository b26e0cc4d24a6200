/*
 * Builds the paths of the install tree and per-user files; the install root is a process-wide
 * override when one is set, else the build-time directory, and every per-user file sits under the
 * home directory's data directory.
 */
#include "app/paths.h"

#include <QDir>

namespace Paths {

// A function-local static, so the override exists on first use.
static QString& installOverride()
{
    static QString directory;
    return directory;
}

QString installDirectory()
{
    // An empty override counts as unset.
    if (!installOverride().isEmpty())
        return installOverride();
    return QStringLiteral(LUMORA_INSTALL_DIR);
}

void setInstallDirectory(const QString& directory)
{
    installOverride() = directory;
}

QString certificatesDirectory()
{
    return installDirectory() + QStringLiteral("/certificates");
}

QString dataDirectory()
{
    return QDir::homePath() + QStringLiteral("/.lumora");
}

QString helpPageFile()
{
    return dataDirectory() + QStringLiteral("/help.html");
}

QString historyFile()
{
    return dataDirectory() + QStringLiteral("/history");
}

QString failedAddressesFile()
{
    return dataDirectory() + QStringLiteral("/history.failed");
}

QString cookiesFile()
{
    return dataDirectory() + QStringLiteral("/cookies.ini");
}

} // namespace Paths
