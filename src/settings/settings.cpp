/*
 * Maps each preference to a fixed key in an INI file and gives it a type and a default. Every
 * accessor goes through value and setValue, which use the handle's QSettings while it exists and
 * otherwise open the file by name for that one call. The name comes from the object made by
 * openLongLived, or from Paths when there is none. Reads supply the default whenever the key is
 * absent.
 */
#include "settings/settings.h"

#include "app/paths.h"

#include <QDir>

namespace {

// The keys of the file, in the order the settings dialog writes them. All stand at the top
// level; the defaults are in the accessors below.
constexpr char defaultZoomingLevelKey[] = "DefaultZoomingLevel";
constexpr char javaScriptKey[] = "JavaScript";
constexpr char webPluginKey[] = "WebPlugin";
constexpr char cookiesKey[] = "Cookies";
constexpr char autoLoadImagesKey[] = "AutoLoadImages";
constexpr char downloadDirectoryKey[] = "downloadDirectory";
constexpr char animateButtonsKey[] = "AnimateButtons";
constexpr char automaticOrientationKey[] = "automaticOrientation";
constexpr char saveNewPasswordsKey[] = "saveNewPasswords";
constexpr char savePasswordsKey[] = "savePasswords";
constexpr char useMasterPasswordKey[] = "useMasterPassword";
constexpr char rotationSensitivityKey[] = "RotationSensitivity";

// Shared by all handles; the QPointer turns null when its parent destroys the object, and fileName
// then falls back to the path constant.
QPointer<QSettings> longLived;

} // namespace

Settings::Settings(QSettings* file) : file_(file) { }

QString Settings::fileName()
{
    return longLived ? longLived->fileName() : QString::fromLatin1(Paths::settingsFileName);
}

QSettings* Settings::openLongLived(QObject* parent)
{
    // A second call repoints longLived to the new object; the earlier one stays with its own
    // parent.
    longLived = new QSettings(fileName(), QSettings::IniFormat, parent);
    return longLived;
}

QVariant Settings::value(const char* key, const QVariant& fallback) const
{
    if (file_)
        return file_->value(QLatin1String(key), fallback);
    return QSettings(fileName(), QSettings::IniFormat).value(QLatin1String(key), fallback);
}

void Settings::setValue(const char* key, const QVariant& value)
{
    if (file_)
        file_->setValue(QLatin1String(key), value);
    else
        QSettings(fileName(), QSettings::IniFormat).setValue(QLatin1String(key), value);
}

void Settings::writeMissingStartKeys()
{
    // Without a handle, the keys are written through one temporary object, so all three checks and
    // writes use the same open file.
    if (!file_) {
        QSettings own(fileName(), QSettings::IniFormat);
        Settings(&own).writeMissingStartKeys();
        return;
    }
    QSettings& file = *file_;
    // The integer, not the float the dialog saves: the file keeps the form older versions wrote.
    if (!file.contains(QLatin1String(defaultZoomingLevelKey)))
        file.setValue(QLatin1String(defaultZoomingLevelKey), 1);
    if (!file.contains(QLatin1String(savePasswordsKey)))
        file.setValue(QLatin1String(savePasswordsKey), false);
    if (!file.contains(QLatin1String(useMasterPasswordKey)))
        file.setValue(QLatin1String(useMasterPasswordKey), false);
}

float Settings::defaultZoomingLevel() const
{
    // Read as a double, so both the integer 1 written at start and the float the dialog saves give
    // a factor; for example, 1 yields 1.0f.
    return float(value(defaultZoomingLevelKey, 1.0).toDouble());
}

void Settings::setDefaultZoomingLevel(float factor)
{
    setValue(defaultZoomingLevelKey, QVariant::fromValue(factor));
}

bool Settings::javaScript() const
{
    return value(javaScriptKey, true).toBool();
}

void Settings::setJavaScript(bool on)
{
    setValue(javaScriptKey, on);
}

bool Settings::webPlugin() const
{
    return value(webPluginKey, true).toBool();
}

void Settings::setWebPlugin(bool on)
{
    setValue(webPluginKey, on);
}

bool Settings::cookies() const
{
    return value(cookiesKey, true).toBool();
}

void Settings::setCookies(bool on)
{
    setValue(cookiesKey, on);
}

bool Settings::autoLoadImages() const
{
    return value(autoLoadImagesKey, true).toBool();
}

void Settings::setAutoLoadImages(bool on)
{
    setValue(autoLoadImagesKey, on);
}

QString Settings::downloadDirectory() const
{
    // "/home/user/MyDocs" on the handheld.
    return value(downloadDirectoryKey, QString(QDir::homePath() + QStringLiteral("/MyDocs")))
        .toString();
}

void Settings::setDownloadDirectory(const QString& directory)
{
    setValue(downloadDirectoryKey, directory);
}

bool Settings::animateButtons() const
{
    return value(animateButtonsKey, true).toBool();
}

void Settings::setAnimateButtons(bool on)
{
    setValue(animateButtonsKey, on);
}

bool Settings::automaticOrientation() const
{
    return value(automaticOrientationKey, true).toBool();
}

void Settings::setAutomaticOrientation(bool on)
{
    setValue(automaticOrientationKey, on);
}

bool Settings::saveNewPasswords() const
{
    return value(saveNewPasswordsKey, false).toBool();
}

void Settings::setSaveNewPasswords(bool on)
{
    setValue(saveNewPasswordsKey, on);
}

bool Settings::savePasswords() const
{
    return value(savePasswordsKey, false).toBool();
}

bool Settings::useMasterPassword() const
{
    return value(useMasterPasswordKey, false).toBool();
}

void Settings::setUseMasterPassword(bool on)
{
    setValue(useMasterPasswordKey, on);
}

int Settings::rotationSensitivity() const
{
    // The setter stores any level and the clamp is applied on reading: a stored 5 reads as 2 and
    // -7 as -2, and a value that is not a number converts to 0.
    return qBound(minimumRotationSensitivity, value(rotationSensitivityKey, 0).toInt(),
                  maximumRotationSensitivity);
}

void Settings::setRotationSensitivity(int level)
{
    setValue(rotationSensitivityKey, level);
}
