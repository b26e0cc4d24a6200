/*
 * Builds legacy-format credential tokens for tests. key() derives a fixed key by hashing a
 * constant six times with MD5, and blowfish() runs Blowfish-CBC under that key through OpenSSL's
 * EVP interface. versionOne() appends the text's CRC digits and a padding, encrypts the result
 * under a random IV, and base64-encodes the signature, the IV and the cipher text.
 */
#include "legacytoken.h"

#include "passwords/crypto.h"

#include <QCryptographicHash>

#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

namespace LegacyToken {

// Each MD5 round yields 16 bytes, which matches the key length set on the cipher below.
static QByteArray key()
{
    QByteArray digest("Tq8%Lm2!Zx7&Rb4*Nc9=Pv5+Hd3^Jw6#");
    for (int i = 0; i < 6; ++i)
        digest = QCryptographicHash::hash(digest, QCryptographicHash::Md5);
    return digest;
}

QByteArray blowfish(const QByteArray& input, const QByteArray& iv, bool encipher)
{
    // OpenSSL 3 keeps Blowfish in the legacy provider, and loading one provider by name stops the
    // default one from loading automatically, so both are loaded. The static makes this happen
    // once per process.
    static const bool loaded
        = OSSL_PROVIDER_load(nullptr, "legacy") && OSSL_PROVIDER_load(nullptr, "default");
    Q_UNUSED(loaded);
    const QByteArray k = key();
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_bf_cbc(), nullptr, nullptr, nullptr, encipher);
    // The key length has to be set between the two init calls, before the key itself is given.
    EVP_CIPHER_CTX_set_key_length(ctx, 16);
    EVP_CipherInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(k.data()),
                      reinterpret_cast<const unsigned char*>(iv.data()), encipher);
    // Leaves room for the input plus the extra block that EVP's default padding adds in the final
    // call.
    QByteArray out(input.size() + 16, '\0');
    int n = 0, m = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    const bool ok
        = EVP_CipherUpdate(ctx, o, &n, reinterpret_cast<const unsigned char*>(input.data()),
                           input.size())
        && EVP_CipherFinal_ex(ctx, o + n, &m);
    EVP_CIPHER_CTX_free(ctx);
    // A failed update or final call returns an empty array rather than partial output.
    return ok ? out.left(n + m) : QByteArray();
}

QString versionOne(const QByteArray& text)
{
    QByteArray inner = text + QByteArray::number(Crypto::crc(text), 16).rightJustified(4, '0');
    // The count runs from 1 to 8. For example, 10 bytes of text plus 4 CRC digits make 14, so 2
    // bytes of value 2 bring inner to 16. With 16 bytes, a full block of eight 8s is added.
    const int count = 8 - inner.size() % 8;
    inner += QByteArray(count, char(count));
    QByteArray iv(16, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), iv.size());
    QByteArray envelope("Lumo\xFA\xFF\x00\x00", 8);
    envelope += iv;
    envelope += blowfish(inner, iv, true);
    return QString::fromLatin1(envelope.toBase64());
}

} // namespace LegacyToken
