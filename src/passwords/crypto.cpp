/*
 * Turns a text into a Base64 token and back. encrypt appends a four-hex-digit CRC to the text's
 * local 8-bit bytes and pads the result to the 8-byte block size. It then enciphers with
 * Blowfish-CBC under a key made by repeated MD5 of a fixed string, using a random 16-byte IV that
 * carries the device tag from byte 10 on. The envelope is the version 2 signature, the IV, one
 * length byte and the cipher text. decrypt reads both version 1 and version 2 envelopes, refuses a
 * version 2 token whose IV lacks this device's tag, and returns the text only when its CRC
 * matches. One cipher object, fetched on first use, serves every call in the process.
 */
#include "passwords/crypto.h"

#include "platform/devicetag.h"

#include <QCryptographicHash>
#include <QLoggingCategory>

#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

Q_LOGGING_CATEGORY(lcPasswords, "lumora.passwords")

namespace {

const char keyString[] = "Tq8%Lm2!Zx7&Rb4*Nc9=Pv5+Hd3^Jw6#";
const char signatureV1[8] = { 'L', 'u', 'm', 'o', '\xFA', '\xFF', '\x00', '\x00' };
const char signatureV2[8] = { 'L', 'u', 'm', 'o', '\xFA', '\xFF', '\x00', '\x01' };
constexpr int signatureSize = 8;
constexpr int ivSize = 16;
constexpr int deviceTagOffset = 10;
constexpr int deviceTagSize = 6;
constexpr int crcDigits = 4;
constexpr int blockSize = 8;

// OpenSSL 3 keeps Blowfish in the legacy provider; loading any provider explicitly also turns off
// the implicit default one, so both are loaded, once per process. The cipher is fetched once too:
// fetching it for every call costs more than the cipher work on these short values.
const EVP_CIPHER* blowfishCbc()
{
    // C++ runs this initialiser once even when first calls race. A failed fetch is kept as null,
    // so every later call gets null and doSomeMagic returns an empty result.
    static const EVP_CIPHER* cipher = [] {
        if (!OSSL_PROVIDER_load(nullptr, "legacy"))
            qCDebug(lcPasswords) << "Crypto: cannot load the legacy cipher provider";
        if (!OSSL_PROVIDER_load(nullptr, "default"))
            qCDebug(lcPasswords) << "Crypto: cannot load the default cipher provider";
        EVP_CIPHER* fetched = EVP_CIPHER_fetch(nullptr, "BF-CBC", nullptr);
        if (!fetched)
            qCDebug(lcPasswords) << "Crypto: Blowfish is not available";
        return fetched;
    }();
    return cipher;
}

// Only the first 8 bytes decide the version, and the two signatures differ only in their last
// byte. An envelope shorter than 8 bytes, or any other prefix, gives -1.
int versionOfEnvelope(const QByteArray& envelope)
{
    if (envelope.size() >= signatureSize) {
        if (memcmp(envelope.constData(), signatureV1, signatureSize) == 0)
            return 1;
        if (memcmp(envelope.constData(), signatureV2, signatureSize) == 0)
            return 2;
    }
    qCDebug(lcPasswords) << "unknown signature";
    return -1;
}

// The CRC is written as lower-case hex, left-padded with zeros, so a CRC of 0x3a gives "003a". A
// 16-bit value never needs more than four digits, so this check text is always exactly crcDigits
// bytes.
QByteArray crcText(const QByteArray& text)
{
    return QByteArray::number(Crypto::crc(text), 16).rightJustified(crcDigits, '0');
}

} // namespace

quint16 Crypto::crc(const QByteArray& bytes)
{
    return qChecksum(bytes.constData(), uint(bytes.size()));
}

// Only the decoded signature is looked at, so a token cut short after its first 8 bytes still
// reports its version.
int Crypto::cryptoVersion(const QString& token)
{
    return versionOfEnvelope(QByteArray::fromBase64(token.toLocal8Bit()));
}

QString Crypto::encrypt(const QString& text) const
{
    // Local 8-bit is the encoding decrypt reads back with. The limit counts these bytes, not
    // characters, so a non-ASCII text of fewer than 255 characters can still be refused.
    const QByteArray textBytes = text.toLocal8Bit();
    if (textBytes.size() > maximumTextBytes) {
        // Its length byte would wrap and the token could never be read back.
        qCDebug(lcPasswords) << "Crypto::encrypt: text longer than" << maximumTextBytes
                             << "bytes, not enciphered";
        return QString();
    }

    const QByteArray key = makeKey(QByteArray(keyString));
    // Example: 5 text bytes plus 4 CRC digits make 9 bytes, and padding adds 7 bytes of value 7 to
    // reach 16. The cipher then adds its own padding block, so 24 bytes come out.
    QByteArray block = textBytes + crcText(textBytes);
    if (block.size() % blockSize != 0) {
        qCDebug(lcPasswords) << "need to add padding";
        block += padding(block);
    }

    // The tag is cut to the 6 bytes reserved for it. A shorter tag leaves the rest of those 6
    // bytes random.
    const QByteArray tag = DeviceTag::current().toLatin1().left(deviceTagSize);
    QByteArray iv(ivSize, '\0');
    // The random IV makes the same text give a different token each time. If no random bytes are
    // available, no token is made.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), ivSize) != 1) {
        qCDebug(lcPasswords) << "RAND_bytes";
        return QString();
    }
    // The replaced span has the tag's own length, so the IV stays 16 bytes long.
    iv.replace(deviceTagOffset, tag.size(), tag);

    const QByteArray cipherText = doSomeMagic(block, iv, key, 1);
    if (cipherText.isEmpty())
        return QString();

    // The layout is 8 signature bytes, 16 IV bytes, 1 length byte, then the cipher text. The
    // length byte lets decrypt find where the text ends; version 1 had to infer this from the last
    // padding byte.
    QByteArray envelope(signatureV2, signatureSize);
    envelope += iv;
    envelope += char(quint8(textBytes.size()));
    envelope += cipherText;
    return QString::fromLatin1(envelope.toBase64());
}

QString Crypto::decrypt(const QString& token) const
{
    const QByteArray envelope = QByteArray::fromBase64(token.toLocal8Bit());
    const int version = versionOfEnvelope(envelope);
    if (version < 0) {
        qCDebug(lcPasswords) << "bail out, incorrect signature: " << version;
        return QString();
    }
    // Version 1 has no length byte, so its cipher text starts at byte 24; version 2 cipher text
    // starts at byte 25.
    const int header = version == 1 ? signatureSize + ivSize : signatureSize + ivSize + 1;
    if (envelope.size() < header) {
        qCDebug(lcPasswords) << "bail out, token too short";
        return QString();
    }

    const QByteArray iv = envelope.mid(signatureSize, ivSize);
    // A version 2 token made on a device with another tag is refused before any deciphering.
    if (version == 2 && !iv.contains(DeviceTag::current().toLatin1())) {
        qCDebug(lcPasswords) << "not valid device!";
        return QString();
    }

    const QByteArray key = makeKey(QByteArray(keyString));
    const QByteArray block = doSomeMagic(envelope.mid(header), iv, key, 0);
    if (block.isEmpty())
        return QString();

    int length;
    if (version == 1) {
        // The last byte is taken as the alignment count: a 16-byte block ending in 7 gives 16 - 7
        // - 4 = 5 text bytes. A negative result wraps through quint8 to a large length, which the
        // size check below rejects.
        length = quint8(block.size() - quint8(block.back()) - crcDigits);
    } else {
        length = quint8(envelope.at(signatureSize + ivSize));
        // A version 2 block is exactly text, CRC and alignment; anything else is damage that
        // happened to pass the cipher's padding check.
        const QByteArray aligned = block.left(length + crcDigits);
        // Example: length 5 gives 9 aligned bytes whose padding is seven bytes of value 7. So the
        // block must be exactly 16 bytes ending in those seven 7s.
        if (block.size() != aligned.size() + padding(aligned).size()
            || block.mid(aligned.size()) != padding(aligned)) {
            qCDebug(lcPasswords) << "bail out, incorrect crc";
            return QString();
        }
    }
    if (block.size() < length + crcDigits) {
        qCDebug(lcPasswords) << "bail out, incorrect crc";
        return QString();
    }

    QByteArray text = block.left(length);
    bool ok = false;
    // CRC digits that do not parse become 0, which then matches only a text whose CRC is 0.
    quint16 storedCrc = block.mid(length, crcDigits).toUShort(&ok, 16);
    if (!ok)
        storedCrc = 0;
    if (storedCrc != crc(text)) {
        qCDebug(lcPasswords) << "bail out, incorrect crc";
        return QString();
    }
    // The text ends at its first NUL byte, if it has one.
    const int nul = text.indexOf('\0');
    if (nul >= 0)
        text.truncate(nul);
    // Read back with the encoding the text was written in, so non-ASCII values round-trip.
    return QString::fromLocal8Bit(text);
}

// The context is set up in three steps because Blowfish takes a key of variable length. The cipher
// is set first, then the key length is set to 16 (the MD5 digest size), then the key and IV. Every
// failure frees the context and returns empty.
QByteArray Crypto::doSomeMagic(const QByteArray& input, const QByteArray& iv, const QByteArray& key,
                               int direction) const
{
    const EVP_CIPHER* cipher = blowfishCbc();
    EVP_CIPHER_CTX* ctx = cipher ? EVP_CIPHER_CTX_new() : nullptr;
    if (!ctx)
        return QByteArray();
    const auto* ukey = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* uiv = reinterpret_cast<const unsigned char*>(iv.constData());
    if (!EVP_CipherInit_ex(ctx, cipher, nullptr, nullptr, nullptr, direction)
        || !EVP_CIPHER_CTX_set_key_length(ctx, 16)
        || !EVP_CipherInit_ex(ctx, nullptr, nullptr, ukey, uiv, direction)) {
        qCDebug(lcPasswords) << "EVP_CipherInit_ex";
        EVP_CIPHER_CTX_free(ctx);
        return QByteArray();
    }

    // Sized from the input (plus one block of padding) rather than a fixed buffer.
    QByteArray output(input.size() + 2 * blockSize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    int updateLength = 0;
    if (!EVP_CipherUpdate(ctx, out, &updateLength,
                          reinterpret_cast<const unsigned char*>(input.constData()),
                          input.size())) {
        qCDebug(lcPasswords) << "EVP_CipherUpdate";
        EVP_CIPHER_CTX_free(ctx);
        return QByteArray();
    }
    int finalLength = 0;
    // When deciphering, this step checks the cipher's own padding, so a wrong key, wrong IV or
    // damaged text fails here and gives empty.
    if (!EVP_CipherFinal_ex(ctx, out + updateLength, &finalLength)) {
        qCDebug(lcPasswords) << "EVP_CipherFinal_ex";
        EVP_CIPHER_CTX_free(ctx);
        return QByteArray();
    }
    EVP_CIPHER_CTX_free(ctx);
    // The buffer was sized with room for padding; only the bytes actually written are kept.
    output.truncate(updateLength + finalLength);
    return output;
}

// Each of the six rounds hashes the previous digest, so the key is always 16 bytes, matching the
// key length set in doSomeMagic.
QByteArray Crypto::makeKey(const QByteArray& keyString) const
{
    QByteArray digest = keyString;
    for (int round = 0; round < 6; ++round)
        digest = QCryptographicHash::hash(digest, QCryptographicHash::Md5);
    return digest;
}

QByteArray Crypto::padding(const QByteArray& block) const
{
    // The outer modulo gives an aligned block no padding: size 16 gives (8 - 0) % 8 = 0, and size
    // 9 gives 7. Every pad byte holds the count.
    const int count = (blockSize - block.size() % blockSize) % blockSize;
    return QByteArray(count, char(count));
}
