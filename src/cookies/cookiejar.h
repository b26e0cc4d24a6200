#ifndef COOKIEJAR_H
#define COOKIEJAR_H

#include <QNetworkCookieJar>

class CookieStorage;

// The browser's one cookie jar: honours the "Cookies" setting, keeps persistent cookies in the
// cookie file and keeps private browsing out of it.
class CookieJar : public QNetworkCookieJar {
    Q_OBJECT
public:
    // The file is written this long after the last change of the persistent cookies, and at the
    // latest longestSaveDelayMs after the first one not yet written: a crash loses at most that.
    static constexpr int saveDelayMs = 2000;
    static constexpr int longestSaveDelayMs = 10000;

    explicit CookieJar(QObject* parent = nullptr);
    ~CookieJar() override;

    void setCookiesEnabled(bool enabled);
    bool cookiesEnabled() const { return enabled_; }
    void setPrivateBrowsing(bool on);
    bool isPrivateBrowsing() const { return privateBrowsing_; }

    QList<QNetworkCookie> cookiesForUrl(const QUrl& url) const override;
    bool setCookiesFromUrl(const QList<QNetworkCookie>& cookieList, const QUrl& url) override;

public slots:
    void clear();

private:
    // Drops expired persistent cookies; true when there were any.
    bool purgeOldCookies();
    void load();
    QList<QNetworkCookie> persistentCookies() const;

    bool enabled_;
    CookieStorage* storage_;
    bool privateBrowsing_ = false;
};

#endif
