#ifndef LEGACYTOKEN_H
#define LEGACYTOKEN_H

#include <QByteArray>
#include <QString>

// Credential tokens built by the tests' own Blowfish code, independent of Crypto, so the cipher
// and the stores can be checked against tokens of the legacy format and against the key
// derivation.
namespace LegacyToken {

// Blowfish-CBC with the derived credential key and PKCS#5 padding.
QByteArray blowfish(const QByteArray& input, const QByteArray& iv, bool encipher);

// A version 1 token: signature, 16-byte IV block, then the cipher text of text, its four CRC
// digits and a padding of 1 to 8 bytes whose last byte gives its count.
QString versionOne(const QByteArray& text);

} // namespace LegacyToken

#endif
