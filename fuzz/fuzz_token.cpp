// Credential tokens: Base64 of signature, IV with the device tag, length and Blowfish-CBC text.
#include "fuzzsupport.h"

#include "passwords/crypto.h"

QVector<QByteArray> Fuzz::seeds()
{
    Crypto crypto;
    QVector<QByteArray> seeds;
    for (const QString& text : { QStringLiteral("1user"), QStringLiteral("2pass word"),
                                 QStringLiteral("x"), QString(40, QLatin1Char('p')) })
        seeds << crypto.encrypt(text).toLatin1();
    return seeds;
}

void Fuzz::run(const QByteArray& data)
{
    Crypto crypto;
    const QString token = QString::fromLatin1(data);
    const QString text = crypto.decrypt(token);
    Crypto::cryptoVersion(token);
    // Whatever a token gave, a token of this version gives back.
    if (!text.isEmpty()) {
        const QString renewed = crypto.encrypt(text);
        FUZZ_CHECK(!renewed.isEmpty(), text);
        FUZZ_CHECK(Crypto::cryptoVersion(renewed) == Crypto::currentCryptoVersion(), renewed);
        FUZZ_CHECK(crypto.decrypt(renewed) == text, text);
    }

    // And every text that fits a token comes back from its own token.
    const QString plain = QString::fromUtf8(data);
    if (!plain.isEmpty() && !plain.contains(QChar(0)) && plain.toLocal8Bit().size() <= 255
        && QString::fromLocal8Bit(plain.toLocal8Bit()) == plain) {
        const QString own = crypto.encrypt(plain);
        FUZZ_CHECK(!own.isEmpty(), plain);
        FUZZ_CHECK(crypto.decrypt(own) == plain, plain);
    }
}
