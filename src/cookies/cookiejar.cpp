#include "cookies/cookiejar.h"

#include "app/paths.h"
#include "cookies/cookiestorage.h"
#include "settings/settings.h"

#include <QDateTime>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcCookies)

CookieJar::CookieJar(QObject* parent) : QNetworkCookieJar(parent)
{
    storage_ = new CookieStorage(Paths::dataDirectory(), [this] {
        purgeOldCookies();
        return persistentCookies();
    });
    storage_->saver().setDelays(saveDelayMs, longestSaveDelayMs);
    enabled_ = Settings().cookies();

    load();
    // Expired cookies from the file are dropped at once; the file follows.
    if (purgeOldCookies())
        storage_->saver().markChanged();
}

CookieJar::~CookieJar()
{
    if (!privateBrowsing_)
        storage_->saver().saveIfChanged();
    delete storage_;
}

void CookieJar::clear()
{
    setAllCookies(QList<QNetworkCookie>());
    if (privateBrowsing_) {
        // Leaving private browsing reloads the file: it must not bring cleared cookies back.
        storage_->save(QList<QNetworkCookie>());
    } else {
        // Gone from the file at once: a crash must not bring them back.
        storage_->saver().markChanged();
        storage_->saver().saveNow();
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
        // What was there before reaches the file; nothing of what follows will.
        storage_->saver().saveNow();
        purgeOldCookies();
    } else {
        qCDebug(lcCookies) << "cookiejar is now leaving private browsing!";
        purgeOldCookies();
        load();
        if (purgeOldCookies())
            storage_->saver().markChanged();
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
    if (privateBrowsing_)
        return accepted;
    // A persistent cookie set, or one removed by a past expiry date or replaced by a session
    // cookie, changes the file; a save that would write the same is skipped.
    bool persistent = accepted;
    for (const QNetworkCookie& cookie : cookieList)
        persistent = persistent || !cookie.isSessionCookie();
    if (persistent)
        storage_->saver().markChanged();
    return accepted;
}

bool CookieJar::purgeOldCookies()
{
    QList<QNetworkCookie> cookies = allCookies();
    if (cookies.isEmpty())
        return false;
    const int before = cookies.size();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = cookies.size() - 1; i >= 0; --i) {
        if (!cookies.at(i).isSessionCookie() && cookies.at(i).expirationDate() < now)
            cookies.removeAt(i);
    }
    setAllCookies(cookies);
    return cookies.size() != before;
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
