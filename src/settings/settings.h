#ifndef SETTINGS_H
#define SETTINGS_H

#include <QPointer>
#include <QSettings>
#include <QString>

class QObject;

// The user's preferences in "settings.ini": every key with its type and its default, read and
// written only through the typed accessors here. A handle is cheap to copy: it reads and writes
// through the settings object it was given (the main window's long-lived one), or, without one,
// opens the file afresh for each call, so a change saved elsewhere is seen at once.
class Settings {
public:
    explicit Settings(QSettings* file = nullptr);

    // The file: the long-lived object's file while it exists, else "settings.ini" in the working
    // directory.
    static QString fileName();
    // Makes the long-lived object on the file; it names the file until it is destroyed.
    static QSettings* openLongLived(QObject* parent);

    // The keys the browser writes at start when they are absent: "DefaultZoomingLevel" as the
    // integer 1, "savePasswords" and "useMasterPassword" as false. Present keys are kept.
    void writeMissingStartKeys();

    // In the order the settings dialog writes them.
    float defaultZoomingLevel() const; // a factor, 1.0 is 100 %
    void setDefaultZoomingLevel(float factor);
    bool javaScript() const;
    void setJavaScript(bool on);
    bool webPlugin() const;
    void setWebPlugin(bool on);
    bool cookies() const;
    void setCookies(bool on);
    bool autoLoadImages() const;
    void setAutoLoadImages(bool on);
    QString downloadDirectory() const;
    void setDownloadDirectory(const QString& directory);
    bool animateButtons() const;
    void setAnimateButtons(bool on);
    bool automaticOrientation() const;
    void setAutomaticOrientation(bool on);
    bool saveNewPasswords() const;
    void setSaveNewPasswords(bool on);
    // Written at first start for older versions; nothing reads it.
    bool savePasswords() const;
    bool useMasterPassword() const;
    void setUseMasterPassword(bool on);
    // -2 to 2; a stored value outside the range is taken as its nearest end.
    int rotationSensitivity() const;
    void setRotationSensitivity(int level);

    static constexpr int minimumRotationSensitivity = -2;
    static constexpr int maximumRotationSensitivity = 2;

private:
    QVariant value(const char* key, const QVariant& fallback) const;
    void setValue(const char* key, const QVariant& value);

    // Null: the file is opened afresh for each call (also once a given object is gone).
    QPointer<QSettings> file_;
};

#endif
