/*
 * Checks the password Crypto class: its CRC, the device tag it binds tokens to, and the version-2
 * envelope it writes as Base64. Each test runs between init, which pins the device tag to a fixed
 * value, and cleanup, which clears it, so no token depends on real hardware. The layout and damage
 * tests take tokens apart by hand. An envelope is 8 signature bytes, a 16-byte IV ending in the
 * device tag, one length byte, and then cipher text. The plain form of that cipher text is the
 * text, four CRC hex digits and alignment bytes.
 */
#include "lumoratest.h"

#include "passwords/crypto.h"
#include "platform/devicetag.h"

#include "legacytoken.h"

// Envelopes are deciphered and legacy ones built by the tests' own Blowfish code, so the key
// derivation and the byte layout are checked independently of Crypto's internals.
namespace {

// The first 8 bytes expected in a version-2 envelope; foreignTokensGiveNothing shows that
// cryptoVersion reads 2 from them and -1 once their last byte is changed.
const QByteArray signatureV2("Lumo\xFA\xFF\x00\x01", 8);

// Renders the CRC as the lower-case hex text the envelope carries, padded to four digits, so the
// empty text's CRC of 0 gives "0000".
QByteArray crcDigits(const QByteArray& text)
{
    return QByteArray::number(Crypto::crc(text), 16).rightJustified(4, '0');
}

// Decodes the token, toggles the lowest bit of the byte at offset and re-encodes it; offset must
// lie inside the decoded envelope.
QString withByteFlipped(const QString& token, int offset)
{
    QByteArray envelope = QByteArray::fromBase64(token.toLatin1());
    envelope[offset] = char(envelope.at(offset) ^ 0x01);
    return QString::fromLatin1(envelope.toBase64());
}

} // namespace

class TestCrypto : public QObject {
    Q_OBJECT
private slots:
    // Every test starts with this tag, which envelopeLayout expects in the last six IV bytes.
    void init() { DeviceTag::setOverride(QStringLiteral("4D5E6F")); }
    void cleanup() { DeviceTag::clearOverride(); }

    void deviceTagFromHardwareAddress_data();
    void deviceTagFromHardwareAddress();
    void crcCheckValues_data();
    void crcCheckValues();
    void roundTrip_data();
    void roundTrip();
    void envelopeLayout_data();
    void envelopeLayout();
    void refusesTextTooLongForItsLengthByte_data();
    void refusesTextTooLongForItsLengthByte();
    void foreignTokensGiveNothing_data();
    void foreignTokensGiveNothing();
    void tokensAreBoundToTheDevice_data();
    void tokensAreBoundToTheDevice();
    void anyDamagedByteGivesNothing();
};

// The tag is the last three octets of the address with the colons dropped and the letter case
// untouched; no address gives no tag.
void TestCrypto::deviceTagFromHardwareAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("tag");
    QTest::newRow("upper case") << "00:1A:2B:3C:4D:5E"
                                << "3C4D5E";
    QTest::newRow("case kept") << "aa:bb:cc:dd:ee:0f"
                               << "ddee0f";
    QTest::newRow("no interface") << ""
                                  << "";
}

void TestCrypto::deviceTagFromHardwareAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, tag);
    QCOMPARE(DeviceTag::fromHardwareAddress(address), tag);
}

void TestCrypto::crcCheckValues_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("crc");
    QTest::newRow("check value") << QByteArray("123456789") << 0x906E;
    // The empty input must give 0, which the empty envelope row relies on for its "0000" digits.
    QTest::newRow("empty") << QByteArray() << 0x0000;
}

void TestCrypto::crcCheckValues()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, crc);
    QCOMPARE(int(Crypto::crc(bytes)), crc);
}

void TestCrypto::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("one byte") << "a";
    QTest::newRow("aligned") << "abcd";
    QTest::newRow("password") << "s3cr3t pass;word=1&x";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Jürgen Ñandú €");
    // 255 is the largest length the single length byte can hold; 256 is refused below.
    QTest::newRow("255 bytes") << QString(255, QLatin1Char('x'));
}

void TestCrypto::roundTrip()
{
    QFETCH(QString, text);
    Crypto crypto;
    const QString first = crypto.encrypt(text);
    const QString second = crypto.encrypt(text);
    QVERIFY(!first.isEmpty());
    QVERIFY(first != second); // fresh random IV each time
    QCOMPARE(Crypto::cryptoVersion(first), Crypto::currentCryptoVersion());
    QCOMPARE(crypto.decrypt(first), text);
    QCOMPARE(crypto.decrypt(second), text);
}

void TestCrypto::envelopeLayout_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("cipherSize");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("tokenLength");
    // Worked sizes: empty text plus 4 CRC digits is 4 bytes, padded with four bytes of value 4 to
    // 8; 5 bytes plus 4 is 9, padded with seven bytes of value 7 to 16. The cipher text is 8 bytes
    // longer than that, and 8+16+1+16 = 41 envelope bytes encode to 56 Base64 characters, 49 to
    // 68.
    QTest::newRow("empty") << QByteArray() << 16 << 4 << 56;
    QTest::newRow("4 bytes") << QByteArray("abcd") << 16 << 0 << 56;
    QTest::newRow("5 bytes") << QByteArray("abcde") << 24 << 7 << 68;
}

void TestCrypto::envelopeLayout()
{
    QFETCH(QByteArray, text);
    QFETCH(int, cipherSize);
    QFETCH(int, alignment);
    QFETCH(int, tokenLength);

    const QString token = Crypto().encrypt(QString::fromLatin1(text));
    QCOMPARE(token.size(), tokenLength);
    const QByteArray envelope = QByteArray::fromBase64(token.toLatin1());
    QCOMPARE(envelope.left(8), signatureV2);
    const QByteArray iv = envelope.mid(8, 16);
    QCOMPARE(iv.mid(10), QByteArray("4D5E6F"));
    QCOMPARE(int(quint8(envelope.at(24))), text.size());
    const QByteArray cipherText = envelope.mid(25);
    QCOMPARE(cipherText.size(), cipherSize);

    // Deciphered by the tests' own Blowfish with the envelope's IV; the result must equal the
    // text, CRC digits and alignment bytes exactly.
    const QByteArray inner = LegacyToken::blowfish(cipherText, iv, false);
    QCOMPARE(inner, text + crcDigits(text) + QByteArray(alignment, char(alignment)));
    if (text.isEmpty())
        QCOMPARE(inner.left(4), QByteArray("0000"));
}

void TestCrypto::refusesTextTooLongForItsLengthByte_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("256 ASCII bytes") << QString(256, QLatin1Char('x'));
    // 128 characters, but 256 bytes in the local encoding.
    QTest::newRow("256 UTF-8 bytes") << QString(128, QChar(0x00E9));
}

void TestCrypto::refusesTextTooLongForItsLengthByte()
{
    QFETCH(QString, text);
    // The accented row reaches 256 bytes only when each é takes two bytes in the local encoding.
    if (text.toLocal8Bit().size() != 256)
        QSKIP("the local encoding is not UTF-8");
    // One byte past the length byte's range makes encrypt return an empty string rather than a
    // token.
    QCOMPARE(Crypto().encrypt(text), QString());
}

void TestCrypto::foreignTokensGiveNothing_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<int>("version");
    const QString good = Crypto().encrypt(QStringLiteral("user"));
    QByteArray otherSignature = QByteArray::fromBase64(good.toLatin1());
    otherSignature[7] = '\x02';
    QTest::newRow("other signature") << QString::fromLatin1(otherSignature.toBase64()) << -1;
    QTest::newRow("plain text") << "not a token at all" << -1;
    QTest::newRow("empty") << QString() << -1;
    // A known signature alone, or followed by an IV and length byte (16 + 1 bytes) with no cipher
    // text, still reports version 2, yet decrypt gives nothing.
    QTest::newRow("signature only") << QString::fromLatin1(signatureV2.toBase64()) << 2;
    QTest::newRow("no cipher text")
        << QString::fromLatin1(QByteArray(signatureV2 + QByteArray(17, 'x')).toBase64()) << 2;
}

void TestCrypto::foreignTokensGiveNothing()
{
    QFETCH(QString, token);
    QFETCH(int, version);
    QCOMPARE(Crypto::cryptoVersion(token), version);
    QCOMPARE(Crypto().decrypt(token), QString());
}

void TestCrypto::tokensAreBoundToTheDevice_data()
{
    QTest::addColumn<QString>("writerTag");
    QTest::addColumn<QString>("readerTag");
    QTest::addColumn<bool>("versionOne");
    QTest::addColumn<bool>("readable");
    QTest::newRow("same device") << "AAAAAA"
                                 << "AAAAAA" << false << true;
    QTest::newRow("other device") << "AAAAAA"
                                  << "BBBBBB" << false << false;
    // A reader whose tag is empty still opens the token, unlike a reader with a different tag.
    QTest::newRow("reader has no wlan0") << "AAAAAA"
                                         << "" << false << true;
    QTest::newRow("version 1, any device") << "AAAAAA"
                                           << "BBBBBB" << true << true;
}

void TestCrypto::tokensAreBoundToTheDevice()
{
    QFETCH(QString, writerTag);
    QFETCH(QString, readerTag);
    QFETCH(bool, versionOne);
    QFETCH(bool, readable);

    const QString text = QStringLiteral("mypassword");
    // The tag changes between writing and reading, so the token is made under writerTag and opened
    // under readerTag.
    DeviceTag::setOverride(writerTag);
    const QString token
        = versionOne ? LegacyToken::versionOne(text.toLatin1()) : Crypto().encrypt(text);
    QCOMPARE(Crypto::cryptoVersion(token), versionOne ? 1 : 2);
    DeviceTag::setOverride(readerTag);
    QCOMPARE(Crypto().decrypt(token), readable ? text : QString());
}

void TestCrypto::anyDamagedByteGivesNothing()
{
    // Several lengths so the damage lands in text, CRC, alignment and cipher padding blocks.
    for (const QByteArray& text : { QByteArray(), QByteArray("abcd"), QByteArray("hunter2!x") }) {
        const QString token = Crypto().encrypt(QString::fromLatin1(text));
        const int size = QByteArray::fromBase64(token.toLatin1()).size();
        // Starts at the length byte, offset 24, past the signature and IV, and flips each later
        // byte in turn; the three texts carry 4, 0 and 3 alignment bytes.
        for (int offset = 24; offset < size; ++offset) {
            QVERIFY2(
                Crypto().decrypt(withByteFlipped(token, offset)).isEmpty(),
                qPrintable(
                    QStringLiteral("text %1, byte %2").arg(QString::fromLatin1(text)).arg(offset)));
        }
    }
}

LUMORA_TEST_MAIN(TestCrypto)
#include "tst_crypto.moc"
