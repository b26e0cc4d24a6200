#ifndef CRYPTO_H
#define CRYPTO_H

#include <QByteArray>
#include <QString>

// The credential cipher: turns a user name or password into a device-bound Base64 token and
// back. Stateless; make one on the stack where a value is written or read.
class Crypto {
public:
    // Longest text (in local 8-bit bytes) a token can hold: its length travels in one byte.
    static constexpr int maximumTextBytes = 255;

    // The token of text, or the empty string when it cannot be made (text too long, no random
    // bytes, cipher failure). Callers must not store an empty result as a value.
    QString encrypt(const QString& text) const;
    // The text of token, or the empty string on any failure.
    QString decrypt(const QString& token) const;

    // 1 or 2 by the token's signature, -1 for anything else.
    static int cryptoVersion(const QString& token);
    static int currentCryptoVersion() { return 2; }

    // CRC-16/X-25 of bytes, the check value inside every token.
    static quint16 crc(const QByteArray& bytes);

private:
    // direction: 1 enciphers, 0 deciphers. Empty on a cipher library error.
    QByteArray doSomeMagic(const QByteArray& input, const QByteArray& iv, const QByteArray& key,
                           int direction) const;
    QByteArray makeKey(const QByteArray& keyString) const;
    QByteArray padding(const QByteArray& block) const;
};

#endif
