#ifndef COOKIEJAR_H
#define COOKIEJAR_H

#include <QNetworkCookieJar>
#include <QTimer>

class CookieStorage;

// The browser's one cookie jar: honours the "Cookies" setting, keeps persistent cookies in the
// cookie file and keeps private browsing out of it.
class CookieJar : public QNetworkCookieJar {
    Q_OBJECT
public:
    // Delay between a change of the persistent cookies and the write of the file; a crash loses
    // at most this much.
    static constexpr int saveDelayMs = 2000;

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

private slots:
    void saveIfChanged();

private:
    void purgeOldCookies();
    void load();
    void save();
    QList<QNetworkCookie> persistentCookies() const;

    bool enabled_;
    CookieStorage* storage_;
    bool privateBrowsing_ = false;
    QTimer saveTimer_;
    QList<QNetworkCookie> lastSaved_;
};

#endif
