#ifndef COOKIESTORAGE_H
#define COOKIESTORAGE_H

#include "storage/delayedsaver.h"

#include <QList>
#include <QNetworkCookie>
#include <QString>

#include <functional>
#include <optional>

class QDataStream;

// The cookie file: one INI key "cookies" holding the list as a registered QVariant type, read
// and written through the one delayed, atomic saver.
class CookieStorage {
public:
    using Source = std::function<QList<QNetworkCookie>()>;

    // source gives the cookies a delayed save writes, asked when the save is due.
    explicit CookieStorage(const QString& dataDirectory, Source source = nullptr);
    virtual ~CookieStorage();

    QString fileName() const { return saver_.fileName(); }

    // The stored list, judged afresh from the file each time. The file never chooses the type
    // built from it: a value that is not the cookie list, or anything else this version would
    // not write back, is damage; what could be read is returned and the file is kept as
    // "cookies.ini.damaged" before a save replaces it. A file that cannot be read at all is
    // never replaced.
    QList<QNetworkCookie> load();
    // Replaces the file now with cookies, in place of anything pending. False when it was not
    // written, also when it could not be read or was never loaded.
    bool save(const QList<QNetworkCookie>& cookies);
    // The delayed saves of the source's cookies: markChanged() after a change of them,
    // saveIfChanged() at exit.
    DelayedSaver& saver() { return saver_; }

    // Stream form of the list: version 23, count, then each cookie's full raw form. Reading
    // gives false when the data did not read whole.
    static void writeCookies(QDataStream& stream, const QList<QNetworkCookie>& cookies);
    static bool readCookies(QDataStream& stream, QList<QNetworkCookie>& cookies);

private:
    DelayedSaver::Writer snapshot();
    // The cookies of the file's bytes; complete is false when they hold anything else.
    static QList<QNetworkCookie> parseFile(const QByteArray& bytes, bool* complete);
    // The file's bytes as QSettings writes them; empty when that failed.
    QByteArray fileBytes(const QList<QNetworkCookie>& cookies) const;

    Source source_;
    // What the file holds as far as this object knows: a delayed save of the same is skipped.
    QList<QNetworkCookie> stored_;
    QList<QNetworkCookie> writing_;
    std::optional<QList<QNetworkCookie>> explicit_;
    DelayedSaver saver_;
};

#endif
