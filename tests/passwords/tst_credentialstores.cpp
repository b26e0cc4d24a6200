#include "lumoratest.h"

#include "passwords/authenticationmodel.h"
#include "passwords/crypto.h"
#include "passwords/exceptionsauthenticationmodel.h"
#include "passwords/loginstore.h"
#include "passwords/passwordmanager.h"
#include "passwords/sitekey.h"
#include "platform/devicetag.h"

#include "legacytoken.h"

#include <QSettings>

namespace {

const QString thisDevice = QStringLiteral("AAAAAA");
const QString otherDevice = QStringLiteral("BBBBBB");

QString tokenFrom(const QString& device, const QString& text)
{
    DeviceTag::setOverride(device);
    const QString token = Crypto().encrypt(text);
    DeviceTag::setOverride(thisDevice);
    return token;
}

void store(const QString& file, const QString& group, const QString& key, const QString& token)
{
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(QStringLiteral("Authentication/") + group + QLatin1Char('/') + key, token);
}

QString stored(const QString& file, const QString& group, const QString& key)
{
    QSettings settings(file, QSettings::IniFormat);
    return settings.value(QStringLiteral("Authentication/") + group + QLatin1Char('/') + key)
        .toString();
}

QStringList groupsIn(const QString& file)
{
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Authentication"));
    return settings.childGroups();
}

template<typename Model> QList<QStringList> rowsOf(const Model& model)
{
    QList<QStringList> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList values;
        for (int column = 0; column < model.columnCount(); ++column)
            values << model.data(model.index(row, column)).toString();
        rows << values;
    }
    return rows;
}

QString form(const QString& url)
{
    return SiteKey::lowered(QUrl(url));
}

QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(LUMORA_TEST_DATA_DIR "/data/passwords/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray readAll(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void append(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::Append));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

} // namespace

class TestCredentialStores : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void siteKey_data();
    void siteKey();
    void tableShowsReadableRecords();
    void maskShowsOneStarPerCharacterAndToggles();
    void removeEntryDeletesTheSiteFromTheFile_data();
    void removeEntryDeletesTheSiteFromTheFile();
    void exceptionsTableHasOneTitledColumn();
    void oldTokensAreRenewedOnStart();
    void valueThatIsNotTextLeavesTheStoreAlone_data();
    void valueThatIsNotTextLeavesTheStoreAlone();
    void emptyGroupNameIsNeitherRowNorRecord_data();
    void emptyGroupNameIsNeitherRowNorRecord();
    void textWithNulStaysReadableAfterRenewal();
    void lineQSettingsCannotReadKeepsTheFile_data();
    void lineQSettingsCannotReadKeepsTheFile();
};

void TestCredentialStores::init()
{
    TestEnvironment::current()->reset();
    DeviceTag::setOverride(thisDevice);
}

void TestCredentialStores::cleanup()
{
    DeviceTag::clearOverride();
}

void TestCredentialStores::siteKey_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("computed");
    QTest::addColumn<QString>("lowered");
    QTest::newRow("path, query and fragment dropped") << "http://example.com/login?next=/home#top"
                                                      << "http%3A%2F%2Fexample.com"
                                                      << "http%3a%2f%2fexample.com";
    QTest::newRow("user info dropped, port kept") << "https://alice:secret@Example.COM:8443/a/b/"
                                                  << "https%3A%2F%2Fexample.com%3A8443"
                                                  << "https%3a%2f%2fexample.com%3a8443";
    QTest::newRow("other scheme") << "ftp://example.com"
                                  << "ftp%3A%2F%2Fexample.com"
                                  << "ftp%3a%2f%2fexample.com";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestCredentialStores::siteKey()
{
    QFETCH(QString, url);
    QFETCH(QString, computed);
    QFETCH(QString, lowered);
    QCOMPARE(SiteKey::of(QUrl(url)), computed);
    QCOMPARE(SiteKey::lowered(QUrl(url)), lowered);
    QCOMPARE(SiteKey::siteOf(lowered), SiteKey::siteOf(computed));
}

void TestCredentialStores::tableShowsReadableRecords()
{
    const QString file = LoginStore::savedLoginsFile();
    // Fields in form order.
    store(file, form("http://a.example/login"), "email", tokenFrom(thisDevice, "1alice"));
    store(file, form("http://a.example/login"), "pwd", tokenFrom(thisDevice, "2pa55"));
    // "pass" sorts before "user": the role prefix decides.
    store(file, form("http://b.example"), "user", tokenFrom(thisDevice, "1bob"));
    store(file, form("http://b.example"), "pass", tokenFrom(thisDevice, "2hunter22"));
    // HTTP authentication: site key as computed, no prefix.
    store(file, SiteKey::of(QUrl("http://c.example")), "username", tokenFrom(thisDevice, "carol"));
    store(file, SiteKey::of(QUrl("http://c.example")), "password", tokenFrom(thisDevice, "c-pass"));
    // Made on another handset: left out of the table, kept in the file.
    store(file, form("http://d.example"), "user", tokenFrom(otherDevice, "1dave"));
    store(file, form("http://d.example"), "pass", tokenFrom(otherDevice, "2dave-pass"));
    // Incomplete record.
    store(file, form("http://e.example"), "user", tokenFrom(thisDevice, "1eve"));

    AuthenticationModel model;
    QVERIFY(model.isMasked());
    QCOMPARE(rowsOf(model),
             (QList<QStringList> { { "http://c.example", "carol", "******" },
                                   { "http://a.example", "alice", "****" },
                                   { "http://b.example", "bob", "********" } }));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Password"));
    QVERIFY(groupsIn(file).contains(form("http://d.example")));

    model.toggleMask();
    QCOMPARE(rowsOf(model).value(2), (QStringList { "http://b.example", "bob", "hunter22" }));
}

void TestCredentialStores::maskShowsOneStarPerCharacterAndToggles()
{
    const QString password = QString::fromUtf8("pässwörd"); // 8 characters, 10 bytes
    store(LoginStore::savedLoginsFile(), form("https://shop.example"), "login",
          tokenFrom(thisDevice, "1me"));
    store(LoginStore::savedLoginsFile(), form("https://shop.example"), "secret",
          tokenFrom(thisDevice, "2" + password));

    AuthenticationModel model;
    const QModelIndex cell = model.index(0, 2);
    QCOMPARE(model.data(cell).toString(), QStringLiteral("********"));
    model.toggleMask();
    QVERIFY(!model.isMasked());
    QCOMPARE(model.data(model.index(0, 2)).toString(), password);
    model.toggleMask();
    QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("********"));
    QCOMPARE(model.rowCount(), 1);
}

void TestCredentialStores::removeEntryDeletesTheSiteFromTheFile_data()
{
    QTest::addColumn<bool>("exceptions");
    QTest::newRow("saved logins") << false;
    QTest::newRow("exceptions") << true;
}

void TestCredentialStores::removeEntryDeletesTheSiteFromTheFile()
{
    QFETCH(bool, exceptions);
    const QString file = exceptions ? LoginStore::exceptionsFile() : LoginStore::savedLoginsFile();
    for (const QString& site :
         { QStringLiteral("http://one.example"), QStringLiteral("http://two.example") }) {
        store(file, form(site), "user", tokenFrom(thisDevice, "1someone"));
        store(file, form(site), "pass", tokenFrom(thisDevice, "2something"));
    }

    const auto removeFirstAndReopen = [](auto& model) {
        using Model = std::decay_t<decltype(model)>;
        QCOMPARE(model.rowCount(), 2);
        model.removeEntry(model.index(0, 0));
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("http://two.example"));
        Model reopened;
        QCOMPARE(rowsOf(reopened), rowsOf(model));
        QVERIFY(!model.removeRows(5, 1, QModelIndex()));
    };
    if (exceptions) {
        ExceptionsAuthenticationModel model;
        removeFirstAndReopen(model);
    } else {
        AuthenticationModel model;
        removeFirstAndReopen(model);
    }
    QCOMPARE(groupsIn(file), QStringList { form("http://two.example") });
}

void TestCredentialStores::exceptionsTableHasOneTitledColumn()
{
    // "Never" chosen twice for one site still files one group.
    store(LoginStore::exceptionsFile(), form("http://x.example/a"), "user",
          tokenFrom(thisDevice, "1a"));
    store(LoginStore::exceptionsFile(), form("http://x.example/b"), "login",
          tokenFrom(thisDevice, "1b"));

    ExceptionsAuthenticationModel model;
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(rowsOf(model), (QList<QStringList> { { "http://x.example", "", "" } }));
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Site"));
    QVERIFY(!model.headerData(1, Qt::Horizontal).isValid());
    QVERIFY(!model.data(model.index(0, 1)).isValid());
    QCOMPARE(model.flags(model.index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

void TestCredentialStores::oldTokensAreRenewedOnStart()
{
    const QString file = LoginStore::savedLoginsFile();
    const QString legacy = form("http://legacy.example");
    const QString foreign = form("http://foreign.example");
    const QString damaged = form("http://damaged.example");
    store(file, legacy, "user", LegacyToken::versionOne("1alice"));
    store(file, legacy, "pass", LegacyToken::versionOne("2s3cret"));
    const QString foreignUser = tokenFrom(otherDevice, "1bob");
    const QString foreignPass = tokenFrom(otherDevice, "2bob-pass");
    store(file, foreign, "user", foreignUser);
    store(file, foreign, "pass", foreignPass);
    store(file, damaged, "user", "bm90IGEgdG9rZW4=");
    store(file, damaged, "pass", tokenFrom(thisDevice, "2x"));

    PasswordManager manager; // renews them when it is made

    for (const char* key : { "user", "pass" })
        QCOMPARE(Crypto::cryptoVersion(stored(file, legacy, key)), 2);
    QCOMPARE(stored(file, foreign, "user"), foreignUser);
    QCOMPARE(stored(file, foreign, "pass"), foreignPass);
    QCOMPARE(stored(file, damaged, "user"), QStringLiteral("bm90IGEgdG9rZW4="));

    AuthenticationModel model;
    model.toggleMask();
    QCOMPARE(rowsOf(model),
             (QList<QStringList> { { "http://legacy.example", "alice", "s3cret" } }));
    // Now bound to this device.
    DeviceTag::setOverride(otherDevice);
    QCOMPARE(Crypto().decrypt(stored(file, legacy, "user")), QString());
}

void TestCredentialStores::valueThatIsNotTextLeavesTheStoreAlone_data()
{
    const QByteArray polygon = fixture("polygon-value.ini");
    QVERIFY(!polygon.isEmpty());
    // A readable record beside the damage: the store is still not used, as a whole.
    const QByteArray readable = "[Authentication]\nhttp%253a%252f%252fb.example\\user="
        + tokenFrom(thisDevice, "1bob").toLatin1()
        + "\nhttp%253a%252f%252fb.example\\pass=" + tokenFrom(thisDevice, "2pw").toLatin1() + "\n";
    const QByteArray site = "[Authentication]\nhttp%253a%252f%252fa.example\\user=";

    QTest::addColumn<bool>("exceptions");
    QTest::addColumn<QByteArray>("stored");
    for (bool exceptions : { false, true }) {
        const QByteArray store = exceptions ? "exceptions: " : "saved logins: ";
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::newRow(QByteArray(store + name).constData()) << exceptions;
        };
        row("a polygon of 2^31 points") << polygon;
        row("after a readable record") << readable + polygon;
        row("in a list") << site + "x, @Variant(\\0\\0\\0G\\x7f\\xff\\xff\\xff)\n";
        row("\"@\" written as an escape")
            << site + "\\x40Variant(\\0\\0\\0G\\x7f\\xff\\xff\\xff)\n";
        row("date and time") << site + "@DateTime(\\0\\0\\0G\\x7f\\xff\\xff\\xff)\n";
        row("byte array") << site + "@ByteArray(abc)\n";
    }
}

// A user file never chooses the type that is built from it: a value that is not plain text
// makes the store unusable, left byte for byte, and the browser goes on.
void TestCredentialStores::valueThatIsNotTextLeavesTheStoreAlone()
{
    QFETCH(bool, exceptions);
    QFETCH(QByteArray, stored);
    const QString file = exceptions ? LoginStore::exceptionsFile() : LoginStore::savedLoginsFile();
    append(file, stored);

    PasswordManager manager; // renews old tokens when it is made
    AuthenticationModel logins;
    ExceptionsAuthenticationModel sites;
    QCOMPARE(exceptions ? sites.rowCount() : logins.rowCount(), 0);
    LoginStore::removeSite(file, form("http://a.example"));
    LoginStore::removeSite(file, form("http://b.example"));
    QCOMPARE(readAll(file), stored);
}

void TestCredentialStores::emptyGroupNameIsNeitherRowNorRecord_data()
{
    QTest::addColumn<bool>("exceptions");
    QTest::newRow("saved logins") << false;
    QTest::newRow("exceptions") << true;
}

// "%2fx=damaged" names a group with an empty name under "Authentication"; entering it would
// address every site at once.
void TestCredentialStores::emptyGroupNameIsNeitherRowNorRecord()
{
    QFETCH(bool, exceptions);
    const QString file = exceptions ? LoginStore::exceptionsFile() : LoginStore::savedLoginsFile();
    for (const QString& site :
         { QStringLiteral("http://one.example"), QStringLiteral("http://two.example") }) {
        store(file, form(site), "user", LegacyToken::versionOne("1someone"));
        store(file, form(site), "pass", LegacyToken::versionOne("2something"));
    }
    append(file, fixture("empty-group.ini"));

    PasswordManager manager; // renews the two sites' tokens, and nothing else
    const QByteArray renewed = readAll(file);
    QVERIFY(renewed.contains("damaged"));

    LoginStore::removeSite(file, QString());
    QCOMPARE(readAll(file), renewed);

    const auto removeFirst = [](auto& model) {
        using Model = std::decay_t<decltype(model)>;
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("http://one.example"));
        model.removeEntry(model.index(0, 0));
        Model reopened;
        QCOMPARE(rowsOf(reopened), rowsOf(model));
        QCOMPARE(reopened.data(reopened.index(0, 0)).toString(),
                 QStringLiteral("http://two.example"));
    };
    if (exceptions) {
        ExceptionsAuthenticationModel model;
        removeFirst(model);
    } else {
        AuthenticationModel model;
        removeFirst(model);
    }
    QVERIFY(groupsIn(file).contains(form("http://two.example")));
}

// QSettings writes a text holding a NUL character as "@String(...)": renewing old tokens wrote
// that form, and the next start refused the whole store as if it named another type.
void TestCredentialStores::textWithNulStaysReadableAfterRenewal()
{
    const QString file = LoginStore::savedLoginsFile();
    store(file, form("http://a.example"), "user", tokenFrom(thisDevice, "1ann"));
    store(file, form("http://a.example"), "pass", tokenFrom(thisDevice, "2pw"));
    store(file, form("http://old.example"), "user", LegacyToken::versionOne("1bob"));
    store(file, form("http://old.example"), "pass", LegacyToken::versionOne("2hunter2"));
    append(file, fixture("nul-in-value.ini"));

    PasswordManager manager; // renews the old tokens
    QVERIFY(readAll(file).contains("@String("));
    AuthenticationModel model;
    model.toggleMask();
    QCOMPARE(rowsOf(model),
             (QList<QStringList> { { "http://a.example", "ann", "pw" },
                                   { "http://old.example", "bob", "hunter2" } }));
}

void TestCredentialStores::lineQSettingsCannotReadKeepsTheFile_data()
{
    QTest::addColumn<bool>("exceptions");
    QTest::newRow("saved logins") << false;
    QTest::newRow("exceptions") << true;
}

// QSettings drops a line it cannot read when it writes the file again: such a file is shown but
// never rewritten, and a row deleted from it stays, as it would come back at the next showing.
void TestCredentialStores::lineQSettingsCannotReadKeepsTheFile()
{
    QFETCH(bool, exceptions);
    const QString file = exceptions ? LoginStore::exceptionsFile() : LoginStore::savedLoginsFile();
    store(file, form("http://one.example"), "user", LegacyToken::versionOne("1someone"));
    store(file, form("http://one.example"), "pass", LegacyToken::versionOne("2something"));
    store(file, form("http://two.example"), "user", tokenFrom(thisDevice, "1other"));
    store(file, form("http://two.example"), "pass", tokenFrom(thisDevice, "2else"));
    append(file, fixture("line-without-equals.ini"));
    const QByteArray before = readAll(file);

    PasswordManager manager; // would renew the old tokens
    QCOMPARE(readAll(file), before);
    const auto removeFirst = [](auto& model) {
        QCOMPARE(model.rowCount(), 2);
        model.removeEntry(model.index(0, 0));
        QCOMPARE(model.rowCount(), 2);
    };
    if (exceptions) {
        ExceptionsAuthenticationModel model;
        removeFirst(model);
    } else {
        AuthenticationModel model;
        removeFirst(model);
    }
    QCOMPARE(readAll(file), before);
}

LUMORA_TEST_MAIN(TestCredentialStores)
#include "tst_credentialstores.moc"
