#ifndef FORMBODY_H
#define FORMBODY_H

#include <QByteArray>
#include <QString>
#include <QVector>

// The fields of a submitted form as application/x-www-form-urlencoded carries them: "name=value"
// pairs joined by "&", "+" for a space, percent-escapes for the bytes of UTF-8 text.
class FormBody {
public:
    struct Field {
        QString name;
        QString value;
    };

    // The fields in the order they were sent. cut: the body was cut short where it was read, so
    // its last field may be incomplete and is left out.
    static QVector<Field> parse(const QByteArray& body, bool cut = false);
    // One name or value: "+" is a space, "%2B" a plus; the bytes are read as UTF-8, or as
    // Latin-1 where they are not UTF-8 (a page in a Latin-1 charset sends them so).
    static QString decode(const QByteArray& text);
};

#endif
