// The exceptions file ".exceptions.ini": the sites whose logins are never saved.
#include "fuzzsupport.h"
#include "loginfiles.h"

#include "passwords/exceptionsauthenticationmodel.h"
#include "passwords/loginstore.h"
#include "passwords/sitekey.h"

#include <QSettings>
#include <QUrl>

QVector<QByteArray> Fuzz::seeds()
{
    // Both seeds come from the same file with nothing removed between them, so the second holds
    // both sites.
    const QString file = LoginStore::exceptionsFile();
    QVector<QByteArray> seeds;
    for (const QString& site : { QStringLiteral("http://127.0.0.1:8801/"),
                                 QStringLiteral("https://mail.example.org/login") }) {
        QSettings settings(file, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("Authentication"));
        // Under the Authentication group, the key is the lowered site key plus "/never", with the
        // value "1".
        settings.setValue(SiteKey::lowered(QUrl(site)) + QStringLiteral("/never"),
                          QStringLiteral("1"));
        settings.sync();
        seeds << readFile(file);
    }
    return seeds;
}

void Fuzz::run(const QByteArray& data)
{
    // The shared login-file check gets a lambda that does nothing as its action and a factory that
    // makes a new exceptions model on each call.
    LoginFiles::check(
        LoginStore::exceptionsFile(), data, [] {},
        [] { return std::unique_ptr<LoginTableModel>(new ExceptionsAuthenticationModel); });
}
