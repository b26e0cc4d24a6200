#include "cookies/cookiejar.h"

#include "app/paths.h"
#include "cookies/cookiestorage.h"
#include "settings/settings.h"

#include <QDateTime>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcCookies)

CookieJar::CookieJar(QObject* parent) : QNetworkCookieJar(parent)
{
    storage_ = new CookieStorage(Paths::dataDirectory());
    enabled_ = Settings().cookies();

    saveTimer_.setSingleShot(true);
    saveTimer_.setInterval(saveDelayMs);
    connect(&saveTimer_, &QTimer::timeout, this, &CookieJar::saveIfChanged);

    load();
    lastSaved_ = allCookies();
    // Expired cookies from the file are dropped at once; the file follows at the next save.
    purgeOldCookies();
}

CookieJar::~CookieJar()
{
    saveTimer_.stop();
    if (!privateBrowsing_)
        save();
    delete storage_;
}

void CookieJar::clear()
{
    setAllCookies(QList<QNetworkCookie>());
    if (privateBrowsing_) {
        // Leaving private browsing reloads the file: it must not bring cleared cookies back.
        if (!lastSaved_.isEmpty() && storage_->save(QList<QNetworkCookie>()))
            lastSaved_.clear();
    } else {
        saveTimer_.start();
    }
}

void CookieJar::setCookiesEnabled(bool enabled)
{
    enabled_ = enabled;
    if (!enabled)
        clear();
}

void CookieJar::setPrivateBrowsing(bool on)
{
    if (privateBrowsing_ == on)
        return;
    privateBrowsing_ = on;
    if (on) {
        qCDebug(lcCookies) << "cookiejar is now entering to private browsing!";
        saveTimer_.stop();
        save();
        purgeOldCookies();
    } else {
        qCDebug(lcCookies) << "cookiejar is now leaving private browsing!";
        purgeOldCookies();
        load();
        purgeOldCookies();
    }
}

QList<QNetworkCookie> CookieJar::cookiesForUrl(const QUrl& url) const
{
    if (!enabled_)
        return QList<QNetworkCookie>();
    return QNetworkCookieJar::cookiesForUrl(url);
}

bool CookieJar::setCookiesFromUrl(const QList<QNetworkCookie>& cookieList, const QUrl& url)
{
    if (!enabled_)
        return false;
    const bool accepted = QNetworkCookieJar::setCookiesFromUrl(cookieList, url);
    if (privateBrowsing_ || saveTimer_.isActive())
        return accepted;
    // A persistent cookie set, or one removed by a past expiry date, changes the file. Started
    // only when idle, so a page that keeps setting cookies cannot postpone the write forever.
    bool persistent = accepted;
    for (const QNetworkCookie& cookie : cookieList)
        persistent = persistent || !cookie.isSessionCookie();
    if (persistent)
        saveTimer_.start();
    return accepted;
}

void CookieJar::purgeOldCookies()
{
    QList<QNetworkCookie> cookies = allCookies();
    if (cookies.isEmpty())
        return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = cookies.size() - 1; i >= 0; --i) {
        if (!cookies.at(i).isSessionCookie() && cookies.at(i).expirationDate() < now)
            cookies.removeAt(i);
    }
    setAllCookies(cookies);
}

void CookieJar::load()
{
    setAllCookies(storage_->load());
}

QList<QNetworkCookie> CookieJar::persistentCookies() const
{
    QList<QNetworkCookie> cookies = allCookies();
    for (int i = cookies.size() - 1; i >= 0; --i) {
        if (cookies.at(i).isSessionCookie())
            cookies.removeAt(i);
    }
    return cookies;
}

void CookieJar::save()
{
    purgeOldCookies();
    const QList<QNetworkCookie> cookies = persistentCookies();
    // Session cookies come and go on most pages; the file is rewritten only when the persistent
    // ones really changed. This also leaves a file that could not be read alone until there is
    // something new to keep.
    if (cookies == lastSaved_)
        return;
    if (storage_->save(cookies))
        lastSaved_ = cookies;
}

void CookieJar::saveIfChanged()
{
    if (!privateBrowsing_)
        save();
}
