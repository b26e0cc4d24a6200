/*
 * Splits a URL-encoded form body into name and value fields. decode reads each one as UTF-8 when
 * the bytes allow it, and as Latin-1 otherwise.
 */
#include "passwords/formbody.h"

#include <QTextCodec>

QVector<FormBody::Field> FormBody::parse(const QByteArray& body, bool cut)
{
    QVector<Field> fields;
    QList<QByteArray> pairs = body.split('&');
    // With cut, the piece after the last "&" is dropped even when it is complete: "a=1&b=2" gives
    // only a.
    if (cut && !pairs.isEmpty())
        pairs.removeLast();
    for (const QByteArray& pair : qAsConst(pairs)) {
        if (pair.isEmpty())
            continue;
        // A pair without "=" is a name with an empty value, so "remember" gives ("remember", "").
        const int equals = pair.indexOf('=');
        const QByteArray name = equals < 0 ? pair : pair.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        fields.append({ decode(name), decode(value) });
    }
    return fields;
}

QString FormBody::decode(const QByteArray& text)
{
    QByteArray spaced = text;
    // "+" is replaced before percent-decoding, so an escaped "%2B" survives as a plus.
    spaced.replace('+', ' ');
    const QByteArray bytes = QByteArray::fromPercentEncoding(spaced);
    // A leading byte order mark is part of the text, not a header to drop.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString utf8
        = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    // One invalid sequence, or a sequence cut off at the end, rejects the whole UTF-8 reading. A
    // lone "%E9", for example, comes back as Latin-1 é.
    if (state.invalidChars == 0 && state.remainingChars == 0)
        return utf8;
    return QString::fromLatin1(bytes);
}
