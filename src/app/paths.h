#ifndef PATHS_H
#define PATHS_H

#include <QString>

// The one list of files and directories the browser uses. Bare names resolve against the
// working directory; per-user files live under dataDirectory().
namespace Paths {

// Read-only install tree; configurable at build time.
QString installDirectory();
// Puts the install tree elsewhere for this process (tests, which must not touch the real one);
// empty restores the built-in one.
void setInstallDirectory(const QString& directory);
QString certificatesDirectory();

// Per-user data directory: the home directory followed by "/.lumora".
QString dataDirectory();
QString helpPageFile();
QString historyFile();
// Addresses of the history whose loads have all failed, one a line.
QString failedAddressesFile();
QString cookiesFile();

inline constexpr const char* trustedHostsFileName = ".trusted.dga";
inline constexpr const char* savedLoginsFileName = ".signons.ini";
inline constexpr const char* exceptionsFileName = ".exceptions.ini";
inline constexpr const char* masterPasswordFileName = "mstrpwd.ini";
inline constexpr const char* settingsFileName = "settings.ini";
inline constexpr const char* bookmarkDatabaseName = ".bookmarkdb";
inline constexpr const char* feedDatabaseName = ".feeddb";

// Service name and version word given to the session at start-up and used in the user agent.
inline constexpr const char* serviceName = "com.velko.lumora";
inline constexpr const char* versionWord = "VERSION";

} // namespace Paths

#endif
