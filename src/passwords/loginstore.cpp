#include "passwords/loginstore.h"

#include "app/paths.h"
#include "passwords/crypto.h"
#include "settings/rawinifile.h"

#include <QLoggingCategory>
#include <QSettings>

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
    if (!raw.read(fileName) || !raw.onlyPlainStrings()) {
        qCDebug(lcPasswords) << "LoginStore: cannot use" << fileName
                             << "(a value that is not text), left as it is";
        return nullptr;
    }
    return std::make_unique<QSettings>(fileName, QSettings::IniFormat);
}

bool LoginStore::isSiteGroup(const QString& group)
{
    return !group.isEmpty();
}

LoginStore::Record LoginStore::readRecord(QSettings& settings, bool httpAuthentication)
{
    Record record;
    Crypto crypto;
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
    if (keys.size() < 2)
        return record;
    const QString first = crypto.decrypt(settings.value(keys.at(0)).toString());
    const QString second = crypto.decrypt(settings.value(keys.at(1)).toString());
    const bool inOrder = first.startsWith(QLatin1Char('1')) && second.startsWith(QLatin1Char('2'));
    const QString& user = inOrder ? first : second;
    const QString& password = inOrder ? second : first;
    record.userField = inOrder ? keys.at(0) : keys.at(1);
    record.passwordField = inOrder ? keys.at(1) : keys.at(0);
    record.userFailed = user.isEmpty();
    record.passwordFailed = password.isEmpty();
    record.user = user.mid(1);
    record.password = password.mid(1);
    return record;
}

bool LoginStore::isHttpAuthenticationGroup(QSettings& settings, const QString& group)
{
    if (group == group.toLower())
        return false;
    settings.beginGroup(group);
    const QStringList keys = settings.allKeys();
    settings.endGroup();
    return keys.contains(QStringLiteral("username")) && keys.contains(QStringLiteral("password"));
}

void LoginStore::removeSite(const QString& fileName, const QString& group)
{
    if (!isSiteGroup(group))
        return;
    const std::unique_ptr<QSettings> settings = open(fileName);
    if (!settings)
        return;
    settings->beginGroup(authenticationGroup);
    settings->beginGroup(group);
    settings->remove(QString());
    settings->endGroup();
    settings->endGroup();
}

void LoginStore::CheckCryptoVersionOfCurrentPasswords()
{
    qCDebug(lcPasswords) << "CheckCryptoVersionOfCurrentPasswords";
    const std::unique_ptr<QSettings> store = open(savedLoginsFile());
    if (!store)
        return;
    QSettings& settings = *store;
    settings.beginGroup(authenticationGroup);
    Crypto crypto;
    const QStringList groups = settings.childGroups();
    for (const QString& group : groups) {
        if (!isSiteGroup(group))
            continue;
        settings.beginGroup(group);
        const QStringList keys = settings.allKeys().mid(0, 2);
        for (const QString& key : keys) {
            const QString token = settings.value(key).toString();
            if (Crypto::cryptoVersion(token) == Crypto::currentCryptoVersion())
                continue;
            // An unreadable value is kept as it is: replacing it would only destroy it.
            const QString text = crypto.decrypt(token);
            const QString renewed = text.isEmpty() ? QString() : crypto.encrypt(text);
            if (renewed.isEmpty()) {
                qCDebug(lcPasswords) << "CheckCryptoVersionOfCurrentPasswords: value left as it is";
                continue;
            }
            settings.setValue(key, renewed);
        }
        settings.endGroup();
    }
    settings.endGroup();
}
