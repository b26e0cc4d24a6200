/*
 * Runs cookie scenarios against a local HTTP server whose routes set cookies and report them back.
 * Each test builds windows in nested scopes, so a window's destructor has run before the stored
 * file is read. namesInFile reads that file through CookieStorage. lastCookieHeader returns the
 * Cookie header of the most recent /check request the server recorded.
 */
#include "lumoratest.h"

#include "app/lumora.h"
#include "app/paths.h"
#include "browser/webview.h"
#include "cookieroutes.h"
#include "cookies/cookiejar.h"
#include "cookies/cookiestorage.h"
#include "passwords/passwordmanager.h"

#include <QWebSettings>

// Cookies through the real main window: its pages, its network access manager and its jar.
class TestCookieBrowsing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void persistentCookiesOutliveTheWindow();
    void privateBrowsingKeepsItsCookiesOutOfTheFile();

private:
    static void load(const QUrl& url);
    static QStringList namesInFile();
    QByteArray lastCookieHeader() const;

    // Started once for the whole class in initTestCase. Its recorded requests accumulate across
    // tests, which is why lastCookieHeader looks only at the last /check.
    LocalHttpServer server_;
};

void TestCookieBrowsing::initTestCase()
{
    QVERIFY(server_.start());
    serveCookieRoutes(server_);
}

void TestCookieBrowsing::init()
{
    TestEnvironment::current()->reset();
    // The switch is process-wide in the web engine; a test must not inherit it.
    QWebSettings::globalSettings()->setAttribute(QWebSettings::PrivateBrowsingEnabled, false);
}

void TestCookieBrowsing::load(const QUrl& url)
{
    WebView* view = Lumora::instance()->activeView();
    // Waiting for that first load to end keeps the loadFinished spy below from catching it instead
    // of the requested page.
    QTRY_VERIFY(!view->isLoadStarted()); // the help page of the first tab
    QSignalSpy finished(view, &QGraphicsWebView::loadFinished);
    view->loadUrl(url);
    QVERIFY(finished.wait(10000));
    // Fails if the view ended on a different page, for example after a redirect.
    QCOMPARE(view->url(), url);
}

QStringList TestCookieBrowsing::namesInFile()
{
    QStringList names;
    for (const QNetworkCookie& cookie : CookieStorage(Paths::dataDirectory()).load())
        names << QString::fromLatin1(cookie.name());
    return names;
}

QByteArray TestCookieBrowsing::lastCookieHeader() const
{
    const QList<LocalHttpServer::Request> requests = server_.requestsFor("/check");
    // The placeholder makes a comparison fail readably when no /check arrived, instead of looking
    // like an empty header.
    return requests.isEmpty() ? QByteArray("<no request>") : requests.last().header("cookie");
}

void TestCookieBrowsing::persistentCookiesOutliveTheWindow()
{
    {
        Lumora window;
        QVERIFY(Lumora::cookieJar());
        // The jar the window exposes must be the one installed on the shared network access
        // manager, or page requests would bypass it.
        QCOMPARE(Lumora::cookieJar(), Lumora::networkAccessManager()->cookieJar());
        load(server_.url("/set"));
        load(server_.url("/check"));
        QCOMPARE(lastCookieHeader(), QByteArray("persist=p1; session=s1"));
    }
    // The window is gone, so the file has been written: only the persistent cookie is in it, and
    // the session cookie is not.
    QCOMPARE(namesInFile(), QStringList { "persist" });

    Lumora window;
    load(server_.url("/check"));
    // A fresh window loads the persistent cookie from the file, while the session cookie died with
    // the first window.
    QCOMPARE(lastCookieHeader(), QByteArray("persist=p1"));
}

void TestCookieBrowsing::privateBrowsingKeepsItsCookiesOutOfTheFile()
{
    {
        Lumora window;
        load(server_.url("/set"));
        window.privateBrowsing(true);
        QVERIFY(Lumora::cookieJar()->isPrivateBrowsing());
        load(server_.url("/later"));
        load(server_.url("/check"));
        // A cookie received while private browsing is on is still sent within that window.
        QVERIFY(lastCookieHeader().contains("later=l1"));
    }
    // The window closed while private browsing was still on.
    QCOMPARE(namesInFile(), QStringList { "persist" });
}

LUMORA_TEST_MAIN(TestCookieBrowsing)
#include "tst_cookiebrowsing.moc"
