#ifndef COOKIESTORAGE_H
#define COOKIESTORAGE_H

#include <QList>
#include <QNetworkCookie>
#include <QString>

class QDataStream;
class QSettings;

// The cookie file: one INI key "cookies" holding the list as a registered QVariant type.
class CookieStorage {
public:
    explicit CookieStorage(const QString& dataDirectory);
    virtual ~CookieStorage();

    QString fileName() const;

    // The stored list; empty when the key is missing or cannot be read.
    QList<QNetworkCookie> load();
    // Replaces the file as a whole (temporary file, then rename), so a crash never leaves half
    // of it. False when the file could not be written.
    bool save(const QList<QNetworkCookie>& cookies);

    // Stream form of the list: version 23, count, then each cookie's full raw form.
    static void writeCookies(QDataStream& stream, const QList<QNetworkCookie>& cookies);
    static void readCookies(QDataStream& stream, QList<QNetworkCookie>& cookies);

private:
    QSettings* cookieSettings_;
};

#endif
