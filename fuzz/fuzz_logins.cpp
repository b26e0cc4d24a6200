// The saved-logins file ".signons.ini": a site's form login or HTTP authentication as tokens.
#include "fuzzsupport.h"
#include "loginfiles.h"

#include "legacytoken.h"
#include "passwords/authenticationmodel.h"
#include "passwords/crypto.h"
#include "passwords/loginstore.h"
#include "passwords/sitekey.h"

#include <QSettings>
#include <QUrl>

QVector<QByteArray> Fuzz::seeds()
{
    // Tokens from this Crypto are bound to the fixed device tag set at start-up, so later runs can
    // read these seeds.
    Crypto crypto;
    const QString file = LoginStore::savedLoginsFile();
    QVector<QByteArray> seeds;
    {
        // The block ends the QSettings object, which writes its values to the file before the file
        // is read below.
        QSettings settings(file, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("Authentication"));
        settings.beginGroup(SiteKey::lowered(QUrl(QStringLiteral("http://127.0.0.1:8801/"))));
        settings.setValue(QStringLiteral("login"), crypto.encrypt(QStringLiteral("1user")));
        settings.setValue(QStringLiteral("pass"), crypto.encrypt(QStringLiteral("2secret")));
    }
    seeds << readFile(file);
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("Authentication"));
        // This seed is keyed by SiteKey::of instead of the lowered key, on a host with capitals,
        // and uses the names username and password.
        settings.beginGroup(SiteKey::of(QUrl(QStringLiteral("https://Example.org/"))));
        settings.setValue(QStringLiteral("username"), crypto.encrypt(QStringLiteral("ann")));
        settings.setValue(QStringLiteral("password"), crypto.encrypt(QStringLiteral("pw")));
        settings.endGroup();
        // A token of the older format, which the start-up upkeep renews.
        settings.beginGroup(SiteKey::lowered(QUrl(QStringLiteral("http://old.example/"))));
        settings.setValue(QStringLiteral("a"), LegacyToken::versionOne("1bob"));
        settings.setValue(QStringLiteral("b"), LegacyToken::versionOne("2hunter2"));
    }
    // The file is not emptied between the two seeds, so the second one also keeps the first site.
    seeds << readFile(file);
    return seeds;
}

void Fuzz::run(const QByteArray& data)
{
    // Here the action is the crypto-version upkeep, and the factory calls toggleMask on each new
    // model before handing it over.
    LoginFiles::check(LoginStore::savedLoginsFile(), data,
                      LoginStore::CheckCryptoVersionOfCurrentPasswords, [] {
                          auto model = std::make_unique<AuthenticationModel>();
                          model->toggleMask();
                          return std::unique_ptr<LoginTableModel>(std::move(model));
                      });
}
