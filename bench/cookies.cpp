// Prints the cost of the cookie file and of the credential stores as they grow: loading the jar
// (start-up), writing the cookie file (each delayed save), one token made and read, and loading
// the saved-logins table; each at 1x and 10x the data (median of several runs).
#include "app/paths.h"
#include "benchutil.h"
#include "cookies/cookiejar.h"
#include "cookies/cookiestorage.h"
#include "passwords/authenticationmodel.h"
#include "passwords/crypto.h"
#include "passwords/loginstore.h"
#include "passwords/sitekey.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// Cookies with 40-byte values spread over 200 domains, expiring a year on; cookie 205 is "id205"
// on ".site5.example".
static QList<QNetworkCookie> makeCookies(int count)
{
    QList<QNetworkCookie> cookies;
    const QDateTime expires = QDateTime::currentDateTimeUtc().addYears(1);
    for (int i = 0; i < count; ++i) {
        QNetworkCookie cookie("id" + QByteArray::number(i), QByteArray(40, 'v'));
        cookie.setDomain(QStringLiteral(".site%1.example").arg(i % 200));
        cookie.setPath(QStringLiteral("/"));
        cookie.setExpirationDate(expires);
        cookies << cookie;
    }
    return cookies;
}

static void writeLogins(int count)
{
    // Removed first so each count starts from an empty file rather than adding to the last one.
    QFile::remove(LoginStore::savedLoginsFile());
    QSettings settings(LoginStore::savedLoginsFile(), QSettings::IniFormat);
    Crypto crypto;
    for (int i = 0; i < count; ++i) {
        // One group per site, keyed by SiteKey::lowered of its address, holding an encrypted user
        // and password.
        const QString group = QStringLiteral("Authentication/")
            + SiteKey::lowered(QUrl(QStringLiteral("https://site%1.example").arg(i)));
        settings.setValue(group + QStringLiteral("/user"), crypto.encrypt(QStringLiteral("1user")));
        settings.setValue(group + QStringLiteral("/pass"), crypto.encrypt(QStringLiteral("2pw")));
    }
}

int main(int argc, char** argv)
{
    QTemporaryDir home;
    // HOME and the working directory both point into a temporary directory that is removed at
    // exit.
    qputenv("HOME", home.path().toLocal8Bit());
    QDir::setCurrent(home.path());
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const int runs = 7;

    for (int count : { 300, 3000 }) {
        const QList<QNetworkCookie> cookies = makeCookies(count);
        CookieStorage storage(Paths::dataDirectory());
        storage.load(); // a file the storage has not read is never replaced
        // Each run writes the same list, so every run does the same work.
        const double save = medianMs(runs, [&] { storage.save(cookies); });
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            CookieStorage::writeCookies(out, cookies);
        }
        // Parsing from memory times reading the list alone, without file access.
        const double parse = medianMs(runs, [&] {
            QDataStream in(bytes);
            QList<QNetworkCookie> read;
            CookieStorage::readCookies(in, read);
        });
        std::printf("cookies %5d: write file %.2f ms, parse the stored list (start-up) %.2f ms\n",
                    count, save, parse);
    }

    Crypto crypto;
    const int tokens = 1000;
    QStringList made;
    const double encrypt = medianMs(runs, [&] {
        // Cleared each run so the decrypt pass sees exactly 1000 tokens, those of the last run.
        made.clear();
        for (int i = 0; i < tokens; ++i)
            made << crypto.encrypt(QStringLiteral("a password"));
    });
    const double decrypt = medianMs(runs, [&] {
        for (const QString& token : made)
            crypto.decrypt(token);
    });
    // Milliseconds per batch turned into microseconds per token: 25 ms over 1000 tokens prints
    // 25.0 us.
    std::printf("token: encrypt %.1f us, decrypt %.1f us (device tag looked up once)\n",
                encrypt * 1000 / tokens, decrypt * 1000 / tokens);

    for (int count : { 50, 500 }) {
        writeLogins(count);
        // Each model is built afresh over the file just written, so the figure includes reading
        // it.
        const double table = medianMs(runs, [] { AuthenticationModel model; });
        std::printf("saved logins %4d: table load %.1f ms\n", count, table);
    }
    return 0;
}
