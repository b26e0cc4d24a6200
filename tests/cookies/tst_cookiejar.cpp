/*
 * Tests the cookie jar and its file storage. It covers the versioned QDataStream form of the
 * cookie list and the INI file, which must match what QSettings writes byte for byte. It also
 * covers jar behaviour across restarts, disabled cookies, expiry, private browsing, clearing, the
 * delayed write, and unreadable files that are set aside as cookies.ini.damaged. Session gives a
 * network access manager ownership of the jar, so ending a Session destroys the jar; tests read
 * the file only after that scope closes. init resets the environment and clears the server's
 * requests, so cookieHeaderOf sees only the current test's traffic.
 */
#include "lumoratest.h"

#include "app/paths.h"
#include "cookieroutes.h"
#include "cookies/cookiejar.h"
#include "cookies/cookiestorage.h"
#include "testfiles.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>

namespace {

// Version and count are written independently of the entries, so rows can make the count disagree
// with the data. Each entry is written the way QDataStream writes any QByteArray: a 32-bit length,
// then the bytes.
QByteArray streamBytes(quint32 version, quint32 count, const QList<QByteArray>& entries)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << version << count;
    for (const QByteArray& entry : entries)
        stream << entry;
    return bytes;
}

QStringList names(const QList<QNetworkCookie>& cookies)
{
    QStringList result;
    for (const QNetworkCookie& cookie : cookies)
        result << QString::fromLatin1(cookie.name());
    // Sorted, so comparisons do not depend on the order in which the jar returns cookies.
    result.sort();
    return result;
}

QNetworkCookie cookie(const QByteArray& name, const QDateTime& expires = QDateTime())
{
    QNetworkCookie c(name, "value-" + name);
    c.setDomain(QStringLiteral("127.0.0.1"));
    c.setPath(QStringLiteral("/"));
    c.setExpirationDate(expires);
    return c;
}

// Whole seconds: the raw cookie form keeps no milliseconds.
QDateTime nextYear()
{
    // Built in UTC from the current second, so a cookie saved and read back compares equal at the
    // QSettings check below.
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC).addYears(1);
}

QStringList namesInFile()
{
    return names(CookieStorage(Paths::dataDirectory()).load());
}

// A browser session in miniature: a network access manager that owns the jar, as in the app.
struct Session {
    QNetworkAccessManager manager;
    // The manager takes ownership through setCookieJar, so the jar is destroyed along with the
    // Session.
    CookieJar* jar = new CookieJar;
    Session() { manager.setCookieJar(jar); }

    void get(const QUrl& url)
    {
        QNetworkReply* reply = manager.get(QNetworkRequest(url));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // A failure here returns only from get; the test is still marked failed, but its remaining
        // lines run.
        QVERIFY(finished.wait(5000));
        // The manager would otherwise keep every reply until the Session ends.
        reply->deleteLater();
    }
};

} // namespace

class TestCookieJar : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void readsTheStreamForm_data();
    void readsTheStreamForm();
    void writesTheStreamBytes();
    void fileIsTheIniThatQSettingsWrites();

    void persistentCookiesSurviveARestart();
    void disabledCookiesAreNeitherStoredNorSent();
    void expiredCookiesAreDropped();
    void privateBrowsingLeavesNoCookiesBehind_data();
    void privateBrowsingLeavesNoCookiesBehind();
    void clearEmptiesTheFile_data();
    void clearEmptiesTheFile();
    void persistentCookieReachesTheFileWhileRunning();
    void unreadableFileIsKeptUntilThereIsSomethingToSave();
    void unreadableFileIsSetAsideBeforeItIsReplaced_data();
    void unreadableFileIsSetAsideBeforeItIsReplaced();
    void setAsideCopyOutlivesPrivateBrowsing();

private:
    QByteArray cookieHeaderOf(const QByteArray& path);

    // Created in initTestCase and shared by every test; init clears its recorded requests.
    std::unique_ptr<LocalHttpServer> server_;
};

void TestCookieJar::initTestCase()
{
    server_ = std::make_unique<LocalHttpServer>();
    QVERIFY(server_->start());
    serveCookieRoutes(*server_);
}

void TestCookieJar::init()
{
    TestEnvironment::current()->reset();
    server_->clearRequests();
}

// The cookies the last request for path carried, sorted: "a=1; b=2".
QByteArray TestCookieJar::cookieHeaderOf(const QByteArray& path)
{
    const QList<LocalHttpServer::Request> requests = server_->requestsFor(path);
    if (requests.isEmpty())
        return "<no request>";
    // A request without a Cookie header splits into one empty element and joins back to an empty
    // array, which is what the checks for "no cookies" compare against.
    QList<QByteArray> cookies = requests.last().header("cookie").split(';');
    for (QByteArray& cookie : cookies)
        cookie = cookie.trimmed();
    std::sort(cookies.begin(), cookies.end());
    return cookies.join("; ");
}

void TestCookieJar::readsTheStreamForm_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");
    const QByteArray a = "a=1; domain=example.com; path=/";
    const QByteArray b = "b=2; expires=Fri, 01-Jan-2100 00:00:00 GMT; domain=example.com; path=/";
    // Version 23 is the only one the rows accept; 22 yields nothing, and so does a zero count,
    // even when entries follow it.
    QTest::newRow("two cookies") << streamBytes(23, 2, { a, b }) << QStringList { "a", "b" };
    QTest::newRow("other version") << streamBytes(22, 2, { a, b }) << QStringList();
    QTest::newRow("count zero") << streamBytes(23, 0, { a, b }) << QStringList();
    // A count larger than the data reads what is there; a cut-off entry is dropped, while the
    // whole entries before it are kept.
    QTest::newRow("count past the data") << streamBytes(23, 1000000, { a }) << QStringList { "a" };
    QTest::newRow("truncated entry")
        << streamBytes(23, 2, { a, b }).chopped(10) << QStringList { "a" };
    QTest::newRow("empty entry skipped")
        << streamBytes(23, 2, { QByteArray(), b }) << QStringList { "b" };
    QTest::newRow("no data") << QByteArray() << QStringList();
}

void TestCookieJar::readsTheStreamForm()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    QDataStream stream(bytes);
    // The list starts with "stale", and no row expects it, so every row also checks that
    // readCookies replaces the list rather than appending to it.
    QList<QNetworkCookie> cookies { cookie("stale") };
    CookieStorage::readCookies(stream, cookies);
    QCOMPARE(names(cookies), expected);
}

void TestCookieJar::writesTheStreamBytes()
{
    QNetworkCookie c("a", "1");
    c.setDomain(QStringLiteral("example.com"));
    c.setPath(QStringLiteral("/"));
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    CookieStorage::writeCookies(stream, { c });
    const QByteArray raw = "a=1; domain=example.com; path=/";
    // 0x17 is version 23 and 0x1f is 31, the length of raw: "a=1;" is 4 characters, "
    // domain=example.com;" is 20, and " path=/" is 7.
    QCOMPARE(bytes.toHex(),
             QByteArray("00000017" // version
                        "00000001" // count
                        "0000001f") // byte array length
                 + raw.toHex());
}

void TestCookieJar::fileIsTheIniThatQSettingsWrites()
{
    const QList<QNetworkCookie> cookies { cookie("one", nextYear()), cookie("two", nextYear()) };
    CookieStorage storage(Paths::dataDirectory());
    QVERIFY(storage.save(cookies));
    // The second save covers overwriting a file that already exists.
    QVERIFY(storage.save(cookies)); // replacing an existing file

    // The same list written by QSettings itself gives the same bytes...
    const QString reference = TestEnvironment::current()->workingDirectory() + "/reference.ini";
    {
        QSettings settings(reference, QSettings::IniFormat);
        settings.setValue(QStringLiteral("cookies"), QVariant::fromValue(cookies));
    }
    QFile ours(Paths::cookiesFile());
    QFile theirs(reference);
    QVERIFY(ours.open(QIODevice::ReadOnly) && theirs.open(QIODevice::ReadOnly));
    const QByteArray bytes = ours.readAll();
    // Pins the start of the file independently of QSettings, so a change in both writers at once
    // is still caught.
    QVERIFY(bytes.startsWith(
        "[General]\ncookies=\"@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x16QList<QNetworkCookie>"));
    QCOMPARE(bytes, theirs.readAll());

    // ...QSettings reads ours back, and no temporary file is left beside it.
    QSettings reader(Paths::cookiesFile(), QSettings::IniFormat);
    QCOMPARE(reader.value(QStringLiteral("cookies")).value<QList<QNetworkCookie>>(), cookies);
    // The data directory holds only cookies.ini, so nothing written while the file was replaced is
    // left behind.
    QCOMPARE(QDir(Paths::dataDirectory()).entryList(QDir::Files), QStringList { "cookies.ini" });
}

void TestCookieJar::persistentCookiesSurviveARestart()
{
    {
        Session first;
        first.get(server_->url("/set"));
        first.get(server_->url("/check"));
        // /set gives one persistent and one session cookie; both travel while the first jar lives.
        QCOMPARE(cookieHeaderOf("/check"), QByteArray("persist=p1; session=s1"));
    }
    QCOMPARE(namesInFile(), QStringList { "persist" });

    Session second;
    second.get(server_->url("/check"));
    QCOMPARE(cookieHeaderOf("/check"), QByteArray("persist=p1"));
}

void TestCookieJar::disabledCookiesAreNeitherStoredNorSent()
{
    {
        // Written before the Session exists, so the jar reads the setting when it is built.
        QSettings settings(Paths::settingsFileName, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Cookies"), false);
    }
    CookieStorage(Paths::dataDirectory()).save({ cookie("old", nextYear()) });
    {
        Session session;
        QVERIFY(!session.jar->cookiesEnabled());
        session.get(server_->url("/set"));
        session.get(server_->url("/check"));
        QCOMPARE(cookieHeaderOf("/check"), QByteArray());
    }
    // A disabled jar leaves the existing file exactly as it was.
    QCOMPARE(namesInFile(), QStringList { "old" });

    // Switching the setting off later empties the jar.
    {
        QSettings settings(Paths::settingsFileName, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Cookies"), true);
    }
    Session session;
    session.get(server_->url("/set"));
    session.jar->setCookiesEnabled(false);
    session.jar->setCookiesEnabled(true);
    session.get(server_->url("/check"));
    // Turning cookies back on brings back neither the cookie from /set nor "old" from the file.
    QCOMPARE(cookieHeaderOf("/check"), QByteArray());
}

void TestCookieJar::expiredCookiesAreDropped()
{
    const QDateTime yesterday = QDateTime::currentDateTimeUtc().addDays(-1);
    CookieStorage(Paths::dataDirectory())
        .save({ cookie("stale", yesterday), cookie("fresh", nextYear()) });
    {
        Session session;
        session.get(server_->url("/check"));
        // The expired cookie from the file is not sent.
        QCOMPARE(cookieHeaderOf("/check"), QByteArray("fresh=value-fresh"));
    }
    // The file was rewritten without the expired cookie.
    QCOMPARE(namesInFile(), QStringList { "fresh" });
}

void TestCookieJar::privateBrowsingLeavesNoCookiesBehind_data()
{
    QTest::addColumn<bool>("leaveBeforeExit");
    QTest::newRow("left before exit") << true;
    QTest::newRow("exit while private") << false;
}

void TestCookieJar::privateBrowsingLeavesNoCookiesBehind()
{
    QFETCH(bool, leaveBeforeExit);
    {
        Session session;
        session.get(server_->url("/set"));
        session.jar->setPrivateBrowsing(true);
        // Entering writes what was there before.
        QCOMPARE(namesInFile(), QStringList { "persist" });

        session.get(server_->url("/later"));
        session.get(server_->url("/check"));
        // Cookies received while private, and the session cookie, are still sent within the
        // session.
        QCOMPARE(cookieHeaderOf("/check"), QByteArray("later=l1; persist=p1; session=s1"));
        // The wait outlasts the delay, so a write scheduled by /later would have happened by now.
        QTest::qWait(CookieJar::saveDelayMs + 500); // no delayed write may happen meanwhile
        QCOMPARE(namesInFile(), QStringList { "persist" });

        if (leaveBeforeExit) {
            session.jar->setPrivateBrowsing(false);
            session.get(server_->url("/check"));
            // Leaving private browsing reloads the file, so both the private cookie and the
            // session cookie are gone.
            QCOMPARE(cookieHeaderOf("/check"), QByteArray("persist=p1"));
        }
    }
    // Both rows end with the file as it was on entering private browsing.
    QCOMPARE(namesInFile(), QStringList { "persist" });
}

void TestCookieJar::clearEmptiesTheFile_data()
{
    QTest::addColumn<bool>("privately");
    QTest::newRow("normal") << false;
    QTest::newRow("during private browsing") << true;
}

void TestCookieJar::clearEmptiesTheFile()
{
    QFETCH(bool, privately);
    CookieStorage(Paths::dataDirectory()).save({ cookie("old", nextYear()) });
    {
        Session session;
        session.get(server_->url("/set"));
        session.jar->setPrivateBrowsing(privately);
        session.jar->clear();
        // Leaving private browsing reloads the file: the cleared cookies must not come back.
        session.jar->setPrivateBrowsing(false);
        session.get(server_->url("/check"));
        QCOMPARE(cookieHeaderOf("/check"), QByteArray());
    }
    QSettings file(Paths::cookiesFile(), QSettings::IniFormat);
    const QVariant stored = file.value(QStringLiteral("cookies"));
    // An empty stored list, not a missing key, shows that clearing wrote the file, so the earlier
    // "old" cannot be reloaded.
    QVERIFY(stored.isValid());
    QCOMPARE(stored.value<QList<QNetworkCookie>>(), QList<QNetworkCookie>());
}

void TestCookieJar::persistentCookieReachesTheFileWhileRunning()
{
    Session session;
    session.get(server_->url("/set"));
    // No orderly shutdown: the delayed write alone puts it on disk.
    QTRY_COMPARE_WITH_TIMEOUT(namesInFile(), QStringList { "persist" },
                              CookieJar::saveDelayMs + 3000);

    session.jar->setPrivateBrowsing(true);
    session.jar->setPrivateBrowsing(false);
    session.get(server_->url("/later"));
    // After a private browsing round trip, new cookies are again written by the delayed save.
    QTRY_COMPARE_WITH_TIMEOUT(namesInFile(), (QStringList { "later", "persist" }),
                              CookieJar::saveDelayMs + 3000);
}

void TestCookieJar::unreadableFileIsKeptUntilThereIsSomethingToSave()
{
    QDir().mkpath(Paths::dataDirectory());
    QFile file(Paths::cookiesFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[General]\ncookies=@Variant(garbage\n");
    file.close();
    {
        Session session;
        // Only /check is requested here, so the jar has nothing new to save.
        session.get(server_->url("/check"));
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The unreadable file survives byte for byte.
    QCOMPARE(file.readAll(), QByteArray("[General]\ncookies=@Variant(garbage\n"));
}

void TestCookieJar::unreadableFileIsSetAsideBeforeItIsReplaced_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("broken variant") << QByteArray("[General]\ncookies=@Variant(garbage\n");
    QTest::newRow("other stream version")
        << QByteArray("[General]\ncookies=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x16QList<"
                      "QNetworkCookie>\\0\\0\\0\\0\\x18\\0\\0\\0\\x1)\n");
    // The length is given explicitly because the data contains a NUL byte, which would otherwise
    // end the literal.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe[\x01\x02]\n\x7f=\x80", 12);
    QTest::newRow("no cookie key") << QByteArray("[General]\nsomething=else\n");
    // The file must not choose the type built from it: this one names a QPolygon of 0x7fffffff
    // points, and building it crashed every start.
    QTest::newRow("a polygon instead of the list")
        << TestFiles::fixture(QStringLiteral("cookies/polygon-variant.ini"));
    QTest::newRow("a plain string") << QByteArray("[General]\ncookies=persist=p1\n");
    // "abc" is no cookie to QNetworkCookie: it was dropped, and the file replaced without it.
    QTest::newRow("an entry that is no cookie")
        << QByteArray("[General]\ncookies=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x16QList<"
                      "QNetworkCookie>\\0\\0\\0\\0\\x17\\0\\0\\0\\x1\\0\\0\\0\\3abc)\n");
    QTest::newRow("more after the list")
        << QByteArray("[General]\ncookies=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x16QList<"
                      "QNetworkCookie>\\0\\0\\0\\0\\x17\\0\\0\\0\\0\\0)\n");
}

// A file this version cannot read may hold cookies a newer version wrote: the first new cookie
// must not silently replace it.
void TestCookieJar::unreadableFileIsSetAsideBeforeItIsReplaced()
{
    QFETCH(QByteArray, stored);
    QDir().mkpath(Paths::dataDirectory());
    QFile file(Paths::cookiesFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(stored);
    file.close();
    {
        Session session;
        session.get(server_->url("/later"));
    }
    // The new cookie replaced the unreadable file, and nothing was recovered from it.
    QCOMPARE(namesInFile(), QStringList { "later" });
    QFile aside(Paths::cookiesFile() + QStringLiteral(".damaged"));
    QVERIFY(aside.open(QIODevice::ReadOnly));
    // The set-aside copy is identical to what was stored.
    QCOMPARE(aside.readAll(), stored);
}

// Each load is judged afresh: the file the jar wrote itself when private browsing began reads
// whole when it ends, and the copy of the user's damaged file stays as it was.
void TestCookieJar::setAsideCopyOutlivesPrivateBrowsing()
{
    const QByteArray stored = TestFiles::fixture(QStringLiteral("cookies/line-without-equals.ini"));
    TestFiles::write(Paths::cookiesFile(), stored);
    const QString aside = Paths::cookiesFile() + QStringLiteral(".damaged");
    {
        Session session;
        // The copy already exists before any request, so it is made when the jar loads the file.
        QCOMPARE(TestFiles::read(aside), stored);
        session.get(server_->url("/later"));
        session.jar->setPrivateBrowsing(true);
        // The damaged file still yielded "kept". Entering private browsing writes it together with
        // "later".
        QCOMPARE(namesInFile(), (QStringList { "kept", "later" }));
        session.jar->setPrivateBrowsing(false);
        session.get(server_->url("/check"));
        // Leaving private browsing reloads the file the jar wrote itself, and both cookies come
        // back.
        QCOMPARE(cookieHeaderOf("/check"), QByteArray("kept=from-the-user; later=l1"));
    }
    QCOMPARE(TestFiles::read(aside), stored);
    // Exactly the two files remain: the rewritten one and the single set-aside copy.
    QCOMPARE(QDir(Paths::dataDirectory()).entryList(QDir::Files),
             (QStringList { "cookies.ini", "cookies.ini.damaged" }));
}

LUMORA_TEST_MAIN(TestCookieJar)
#include "tst_cookiejar.moc"
