#ifndef LOGINSTORE_H
#define LOGINSTORE_H

#include <QString>

#include <memory>

class QSettings;

// Reading and upkeep of the saved-logins file ".signons.ini" and the exceptions file
// ".exceptions.ini": records live under "Authentication"/<site key>, every value a Crypto token.
class LoginStore {
public:
    // One site's credentials with the form field names they belong to.
    struct Record {
        QString userField;
        QString user;
        QString passwordField;
        QString password;
        bool userFailed = true; // the user name's token could not be read
        bool passwordFailed = true;
        bool isValid() const { return !userFailed && !passwordFailed; }
    };

    static QString savedLoginsFile();
    static QString exceptionsFile();

    // The store in fileName, or null when it holds anything but plain text values: QSettings
    // would build whatever type such a value names. A damaged store is logged and left as it
    // is: read as empty, never written.
    static std::unique_ptr<QSettings> open(const QString& fileName);

    // The store in fileName for a change, or null when QSettings could not write it back whole
    // (a line it cannot read, a value it would write differently): such a file is never
    // rewritten, as a change through QSettings would drop what it could not read.
    static std::unique_ptr<QSettings> openForWriting(const QString& fileName);

    // Whether a child group of "Authentication" is a site's record. An empty name (a line such
    // as "%2fx=") is not: entering it would address the whole "Authentication" group.
    static bool isSiteGroup(const QString& group);

    // Reads the record of the group settings is in: the first two keys (sorted), deciphered.
    // Form logins carry a role prefix ("1" user name, "2" password) that decides which is which,
    // since the keys are named after arbitrary form fields; it is dropped from the values.
    // httpAuthentication reads an HTTP authentication record ("username", "password", no prefix).
    static Record readRecord(QSettings& settings, bool httpAuthentication = false);

    // Whether a group holds an HTTP authentication record rather than a form login: those are
    // filed under the site key as computed, which always has upper-case escapes.
    static bool isHttpAuthenticationGroup(QSettings& settings, const QString& group);

    // Removes the group of a site (its whole record) from fileName, and nothing else. False
    // when the file was left as it is (see openForWriting).
    static bool removeSite(const QString& fileName, const QString& group);

    // Re-enciphers tokens of older formats in the saved-logins file as current ones bound to this
    // device. Current tokens, also from other devices, and unreadable ones are left as they are.
    static void CheckCryptoVersionOfCurrentPasswords();

private:
    // Whether every value settings read of fileName comes back the same once QSettings has
    // written the file again.
    static bool writesBackWhole(const QString& fileName, QSettings& settings);
};

#endif
