#ifndef SITEKEY_H
#define SITEKEY_H

#include <QString>
#include <QUrl>

// The key under which the password stores file a site's records: the percent-encoded scheme,
// host and port of an address ("http%3A%2F%2Fexample.com%3A8080"). Path, query, fragment and
// user information are ignored, so a site has one record.
class SiteKey {
public:
    // As computed: the key of HTTP authentication records.
    static QString of(const QUrl& url);
    // Lower-cased, escapes included: the key of form logins and exceptions.
    static QString lowered(const QUrl& url);
    // The address a key stands for, as the password lists show it.
    static QString siteOf(const QString& key);
};

#endif
