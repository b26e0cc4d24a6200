#ifndef LOGINFORM_H
#define LOGINFORM_H

#include "passwords/formbody.h"

#include <QPair>
#include <QString>
#include <QVector>

// Recognises a login in a submitted form without knowing the site: the page's forms are read
// from its HTML, and the form whose inputs the POST body carries gives the user-name field (a
// text input) and the password field (a password input) with their values.
class LoginForm {
public:
    struct Input {
        QString name; // lower case
        QString type; // lower case; empty when the tag has none
    };
    using Form = QVector<Input>;
    using Attributes = QVector<QPair<QString, QString>>;

    struct Login {
        QString userField; // lower case, as the stores file it
        QString passwordField;
        QString user;
        QString password;
        bool isValid() const
        {
            return !userField.isEmpty() && !passwordField.isEmpty() && !user.isEmpty()
                && !password.isEmpty();
        }
    };

    // A page holds at most this many inputs for the scan; the rest are left out.
    static constexpr int maximumInputs = 4096;

    // The forms of a page: each runs from its "<form" tag up to the next one or the end, as
    // browsers of old read them; inputs before the first form belong to none. Tags are read as
    // HTML is written (quoted, unquoted and bare attributes, any case); comments, scripts and
    // styles are passed over. *cut: inputs past maximumInputs were left out.
    static QVector<Form> scanPage(const QString& html, bool* cut = nullptr);

    // The attributes of the tag whose name ends at html[from], names in lower case and values
    // with their character references read. Returns the position after the tag's ">", or -1
    // when the tag never ends.
    static int readTag(const QString& html, int from, Attributes* attributes);

    // The login body carries for forms: the first form whose password input is in the body (the
    // one submitted), else the first form. Its inputs are walked in order until a user-name and
    // a password field that the body carries are known; their first non-empty values are the
    // user name and the password. Not valid when either is missing.
    static Login recognise(const QVector<Form>& forms, const QVector<FormBody::Field>& body);

    // Whether an input of this type holds a user name: text, e-mail, telephone or no type.
    static bool isUserNameType(const QString& type);
};

#endif
