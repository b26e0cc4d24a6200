/*
 * of() strips the address to scheme, host and port and percent-encodes it; siteOf() undoes the
 * encoding.
 */
#include "passwords/sitekey.h"

QString SiteKey::of(const QUrl& url)
{
    // An empty address gives an empty key, not an encoded one.
    if (url.isEmpty())
        return QString();
    const QString site = url.toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery
                                      | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
    return QString::fromLatin1(QUrl::toPercentEncoding(site));
}

QString SiteKey::lowered(const QUrl& url)
{
    return of(url).toLower();
}

QString SiteKey::siteOf(const QString& key)
{
    return QUrl::fromPercentEncoding(key.toLatin1());
}
