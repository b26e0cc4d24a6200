/*
 * Reads and writes the saved-logins and exceptions INI files through QSettings, refusing any file
 * it cannot handle. open accepts a file only when RawIniFile reads it and reports plain string
 * values. openForWriting also proves, on a temporary copy, that a QSettings rewrite gives back
 * every key and value. readRecord deciphers a site's user name and password with Crypto, and
 * removeSite deletes a site's group. CheckCryptoVersionOfCurrentPasswords re-enciphers older
 * tokens, opening the file for writing only once some value needs it. Site groups sit under the
 * Authentication group.
 */
#include "passwords/loginstore.h"

#include "app/paths.h"
#include "passwords/crypto.h"
#include "settings/rawinifile.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSettings>
#include <QTemporaryDir>

Q_DECLARE_LOGGING_CATEGORY(lcPasswords)

static const QString authenticationGroup = QStringLiteral("Authentication");

QString LoginStore::savedLoginsFile()
{
    return QString::fromLatin1(Paths::savedLoginsFileName);
}

QString LoginStore::exceptionsFile()
{
    return QString::fromLatin1(Paths::exceptionsFileName);
}

std::unique_ptr<QSettings> LoginStore::open(const QString& fileName)
{
    RawIniFile raw;
    // A failed read or a value that is not a plain string both give null, and the file is not
    // touched.
    if (!raw.read(fileName) || !raw.onlyPlainStrings()) {
        qCDebug(lcPasswords) << "LoginStore: cannot use" << fileName
                             << "(a value that is not text), left as it is";
        return nullptr;
    }
    return std::make_unique<QSettings>(fileName, QSettings::IniFormat);
}

std::unique_ptr<QSettings> LoginStore::openForWriting(const QString& fileName)
{
    std::unique_ptr<QSettings> settings = open(fileName);
    if (!settings)
        return nullptr;
    // QSettings rewrites the whole file from what it read: where that would not give back every
    // line and value, a change would lose records that are not ours to drop. (Its status() is
    // no help: a second QSettings on an unchanged file reuses the first one's reading.)
    RawIniFile raw;
    if (!raw.read(fileName) || !raw.wellFormed() || !writesBackWhole(fileName, *settings)) {
        qCWarning(lcPasswords) << "LoginStore: cannot write" << fileName
                               << "without losing what it holds; it is left as it is";
        return nullptr;
    }
    return settings;
}

bool LoginStore::writesBackWhole(const QString& fileName, QSettings& settings)
{
    // A copy is changed and written as the file itself would be, then read again.
    QTemporaryDir directory;
    const QString copyName = directory.filePath(QStringLiteral("copy.ini"));
    if (!directory.isValid() || !QFile::copy(fileName, copyName))
        return false;
    {
        QSettings copy(copyName, QSettings::IniFormat);
        const QString probe = QStringLiteral("lumora-write-check");
        // Setting and removing a probe key counts as a change, so sync writes the copy out the way
        // a real edit would.
        copy.setValue(probe, 1);
        copy.remove(probe);
        copy.sync();
        if (copy.status() != QSettings::NoError)
            return false;
    }
    const QStringList keys = settings.allKeys();
    QSettings reread(copyName, QSettings::IniFormat);
    // The key lists must match in the same order, and each value must equal the original's reading
    // as a QVariant.
    if (reread.status() != QSettings::NoError || reread.allKeys() != keys)
        return false;
    for (const QString& key : keys) {
        if (reread.value(key) != settings.value(key))
            return false;
    }
    return true;
}

bool LoginStore::isSiteGroup(const QString& group)
{
    // Any non-empty group name counts as a site group.
    return !group.isEmpty();
}

LoginStore::Record LoginStore::readRecord(QSettings& settings, bool httpAuthentication)
{
    Record record;
    Crypto crypto;
    // HTTP authentication records use fixed key names, and a value that deciphers to empty text is
    // marked as failed.
    if (httpAuthentication) {
        record.userField = QStringLiteral("username");
        record.passwordField = QStringLiteral("password");
        record.user = crypto.decrypt(settings.value(record.userField).toString());
        record.password = crypto.decrypt(settings.value(record.passwordField).toString());
        record.userFailed = record.user.isEmpty();
        record.passwordFailed = record.password.isEmpty();
        return record;
    }

    const QStringList keys = settings.allKeys();
    // A form login keeps its two values under the names of its fields. With fewer than two keys, a
    // default Record comes back.
    if (keys.size() < 2)
        return record;
    const QString first = crypto.decrypt(settings.value(keys.at(0)).toString());
    const QString second = crypto.decrypt(settings.value(keys.at(1)).toString());
    // Each deciphered value starts with a marker. If the first key's value starts with "1" and the
    // second's with "2", they are in key order; any other combination, including a failed
    // decryption, swaps the roles. Example: keys "login" and "pass" reading "1alice" and "2secret"
    // give the user alice.
    const bool inOrder = first.startsWith(QLatin1Char('1')) && second.startsWith(QLatin1Char('2'));
    const QString& user = inOrder ? first : second;
    const QString& password = inOrder ? second : first;
    record.userField = inOrder ? keys.at(0) : keys.at(1);
    record.passwordField = inOrder ? keys.at(1) : keys.at(0);
    record.userFailed = user.isEmpty();
    record.passwordFailed = password.isEmpty();
    // mid(1) drops the marker. The failure flags above are judged on the values with the marker
    // still on.
    record.user = user.mid(1);
    record.password = password.mid(1);
    return record;
}

bool LoginStore::isHttpAuthenticationGroup(QSettings& settings, const QString& group)
{
    // An all-lower-case group name never counts as HTTP authentication. Any other name needs both
    // fixed keys, and the settings are left at the group they started in.
    if (group == group.toLower())
        return false;
    settings.beginGroup(group);
    const QStringList keys = settings.allKeys();
    settings.endGroup();
    return keys.contains(QStringLiteral("username")) && keys.contains(QStringLiteral("password"));
}

bool LoginStore::removeSite(const QString& fileName, const QString& group)
{
    if (!isSiteGroup(group))
        return false;
    const std::unique_ptr<QSettings> settings = openForWriting(fileName);
    if (!settings)
        return false;
    settings->beginGroup(authenticationGroup);
    settings->beginGroup(group);
    // Removing the empty key inside a group removes every key of that group.
    settings->remove(QString());
    settings->endGroup();
    settings->endGroup();
    settings->sync();
    // Returns true only when the write reports no error.
    return settings->status() == QSettings::NoError;
}

void LoginStore::CheckCryptoVersionOfCurrentPasswords()
{
    qCDebug(lcPasswords) << "CheckCryptoVersionOfCurrentPasswords";
    std::unique_ptr<QSettings> store = open(savedLoginsFile());
    if (!store)
        return;
    QSettings* settings = store.get();
    // Most starts find nothing to renew: the file is checked for a safe rewrite only when
    // something is.
    bool checked = false;
    settings->beginGroup(authenticationGroup);
    Crypto crypto;
    const QStringList groups = settings->childGroups();
    for (const QString& group : groups) {
        if (!isSiteGroup(group))
            continue;
        settings->beginGroup(group);
        // Only the first two keys are renewed, the same two that readRecord reads.
        const QStringList keys = settings->allKeys().mid(0, 2);
        for (const QString& key : keys) {
            const QString token = settings->value(key).toString();
            // Tokens already at the current version are skipped without deciphering.
            if (Crypto::cryptoVersion(token) == Crypto::currentCryptoVersion())
                continue;
            // An unreadable value is kept as it is: replacing it would only destroy it.
            const QString text = crypto.decrypt(token);
            const QString renewed = text.isEmpty() ? QString() : crypto.encrypt(text);
            if (renewed.isEmpty()) {
                qCDebug(lcPasswords) << "CheckCryptoVersionOfCurrentPasswords: value left as it is";
                continue;
            }
            if (!checked) {
                checked = true;
                // The first QSettings is left at the top level before it is replaced. The new one
                // starts there too and re-enters the same site group.
                settings->endGroup();
                settings->endGroup();
                // If the file cannot be rewritten whole, nothing is renewed at all.
                store = openForWriting(savedLoginsFile());
                if (!store)
                    return;
                settings = store.get();
                settings->beginGroup(authenticationGroup);
                settings->beginGroup(group);
            }
            // Changes reach the file when store is destroyed on return.
            settings->setValue(key, renewed);
        }
        settings->endGroup();
    }
    settings->endGroup();
}
