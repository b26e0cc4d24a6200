/*
 * Checks WebPage and WebView against a LocalHttpServer that is started once for the class and
 * whose request log is cleared before each test. The tests cover several behaviours: the
 * User-Agent header on a page and its subresources, and the link and form navigations handed to
 * the password manager, with back and reload not counted. They also cover the error page end to
 * end, for a refused connection and for an unrouted path. Finally they call the ErrorPageExtension
 * directly, checking the heading for each error domain and code, the escaping of the address and
 * error text, and that a cancelled load yields no page.
 */
#include "lumoratest.h"

#include "app/lumora.h"
#include "browser/webpage.h"
#include "browsertest.h"
#include "localhttpserver.h"
#include "stubviewhost.h"
#include "passwords/passwordmanager.h"

#include <QNetworkReply>
#include <QTcpServer>
#include <QWebFrame>

// The engine's own page, to read its default user agent.
class EnginePage : public QWebPage {
public:
    using QWebPage::userAgentForUrl;
};

// The page: user agent on every request, the page handed to the password manager before a
// navigation, and the error page for failed loads.
class TestWebPage : public QObject {
    Q_OBJECT

private slots:
    // Started once for the whole class; each test adds its own routes to the same server.
    void initTestCase() { QVERIFY(server_.start()); }
    // Clearing before each test keeps request counts, such as the three expected below, limited to
    // the current test's loads.
    void init() { server_.clearRequests(); }

    void everyRequestCarriesTheProductUserAgent()
    {
        // The page pulls two subresources, an image and an iframe document, so three requests
        // reach the server in total.
        server_.setRoute("/ua",
                         "<html><body><img src='/pixel.png'>"
                         "<iframe src='/inner'></iframe></body></html>");
        // An empty body is enough, since only the request headers are examined, not the image.
        server_.setRoute("/pixel.png", QByteArray(), "image/png");
        server_.setRoute("/inner", "<html><body>inner</body></html>");

        StubViewHost host(Lumora::networkAccessManager());
        WebView view(nullptr, nullptr, &host);
        QVERIFY(BrowserTest::loadAndWait(&view, server_.url(QStringLiteral("/ua"))));
        // Waiting for all three covers an image or iframe request that is still in flight after
        // the main load has finished.
        QTRY_COMPARE(server_.requests().size(), 3);

        // The expected header is the engine's default agent for the same address with the product
        // suffix appended, so the test follows whatever the engine reports.
        const QString engineText = EnginePage().userAgentForUrl(server_.url(QStringLiteral("/ua")));
        const QByteArray expected = engineText.toLatin1() + " Lumora/VERSION";
        // Every request, subresources included, must carry the identical header.
        for (const LocalHttpServer::Request& request : server_.requests())
            QCOMPARE(request.header("User-Agent"), expected);
    }

    void linkAndFormHandTheirPageToThePasswordManager()
    {
        server_.setRoute("/login",
                         "<html><body><form id='f' action='/submit' method='post'>"
                         "<input name='user' value='u'></form></body></html>");
        server_.setRoute("/submit", "<html><body>done</body></html>");

        PasswordManager* manager = Lumora::networkAccessManager();
        StubViewHost host(Lumora::networkAccessManager());
        WebView view(nullptr, nullptr, &host);
        // The spy lets the test wait until setHtml has finished before clicking.
        QSignalSpy finished(&view, &QGraphicsWebView::loadFinished);
        // A page without an address of its own sends no Referer: the link's target is handed over.
        view.setHtml(QStringLiteral("<html><body><a id='go' href='%1'>login</a></body></html>")
                         .arg(server_.url(QStringLiteral("/login")).toString()));
        QTRY_VERIFY(!finished.isEmpty());
        // Counts are compared against this baseline, so earlier loads do not affect the result.
        int calls = manager->formCount();
        view.page()->mainFrame()->evaluateJavaScript(
            QStringLiteral("document.getElementById('go').click()"));
        // Both the address change and the end of loading are awaited before the manager's state is
        // read, so nothing is counted mid-navigation.
        QTRY_COMPARE(view.url(), server_.url(QStringLiteral("/login")));
        QTRY_VERIFY(!view.isLoadStarted());
        // One hand-over for the click; the recorded HTML is that of the page holding the link,
        // recognised by its id attribute.
        QCOMPARE(manager->formCount(), calls + 1);
        QCOMPARE(manager->lastFormUrl(), server_.url(QStringLiteral("/login")));
        QVERIFY(manager->lastFormHtml().contains(QLatin1String("id=\"go\"")));

        // A form on a served page: the referring address and the page holding the form.
        calls = manager->formCount();
        view.page()->mainFrame()->evaluateJavaScript(
            QStringLiteral("document.getElementById('f').submit()"));
        QTRY_COMPARE(view.url(), server_.url(QStringLiteral("/submit")));
        QTRY_VERIFY(!view.isLoadStarted());
        QCOMPARE(manager->formCount(), calls + 1);
        // For the form, the recorded address is the login page that held it, not the /submit
        // target.
        QCOMPARE(manager->lastFormUrl(), server_.url(QStringLiteral("/login")));
        QVERIFY(manager->lastFormHtml().contains(QLatin1String("id=\"f\"")));
        // value(0) gives a default Request if no /submit request arrived, so the comparison fails
        // instead of reading past the list.
        QCOMPARE(server_.requestsFor("/submit").value(0).method, QByteArray("POST"));

        // Going back and reloading are no submissions.
        calls = manager->formCount();
        view.back();
        QTRY_COMPARE(view.url(), server_.url(QStringLiteral("/login")));
        QTRY_VERIFY(!view.isLoadStarted());
        // Cleared so that wait() below catches the reload's own loadFinished, not one left over
        // from the back navigation.
        finished.clear();
        view.reload();
        QVERIFY(finished.wait());
        // Neither back nor reload changed the count.
        QCOMPARE(manager->formCount(), calls);
    }

    void failedLoadShowsTheErrorPage_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("heading");
        // An empty path selects the probe-port branch below instead of a server route.
        QTest::newRow("refused") << QString() << QStringLiteral("Connection refused");
        // No route is set for /missing anywhere in this test class.
        QTest::newRow("404 without body")
            << QStringLiteral("/missing") << QStringLiteral("Page not found");
    }

    void failedLoadShowsTheErrorPage()
    {
        QFETCH(QString, path);
        QFETCH(QString, heading);

        QUrl url;
        if (path.isEmpty()) {
            // A port that was just free: nobody listens there.
            QTcpServer probe;
            // The probe closes its port when it goes out of scope at the closing brace, before the
            // load begins, so the connection is refused.
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            url = QUrl(QStringLiteral("http://127.0.0.1:%1/page").arg(probe.serverPort()));
        } else {
            url = server_.url(path);
        }

        StubViewHost host(Lumora::networkAccessManager());
        WebView view(nullptr, nullptr, &host);
        // Stale content is loaded first, so the test can show that the error page replaces it.
        view.setHtml(QStringLiteral("<html><body>stale</body></html>"));
        // The result is not checked: this load fails, and the assertions below wait for the error
        // page instead.
        BrowserTest::loadAndWait(&view, url);
        QWebFrame* frame = view.page()->mainFrame();
        QTRY_VERIFY(frame->findFirstElement(QStringLiteral("h1")).toPlainText().contains(heading));
        QVERIFY(!frame->toHtml().contains(QLatin1String("stale")));
        // The failing address appears in the page text in its display form.
        QVERIFY(frame->toPlainText().contains(url.toDisplayString()));
        // The view reports the failing address, not the address of the stale page.
        QCOMPARE(view.url(), url);
    }

    void errorPageNamesTheFailure_data()
    {
        QTest::addColumn<int>("domain");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("heading");
        // Each row pairs an error domain and code, passed as ints and cast back in the test, with
        // text the page must contain.
        QTest::newRow("unknown host")
            << int(QWebPage::QtNetwork) << int(QNetworkReply::HostNotFoundError)
            << QStringLiteral("Server not found");
        QTest::newRow("refused") << int(QWebPage::QtNetwork)
                                 << int(QNetworkReply::ConnectionRefusedError)
                                 << QStringLiteral("Connection refused");
        QTest::newRow("http 404") << int(QWebPage::Http) << 404
                                  << QStringLiteral("Page not found (HTTP 404)");
        // For this HTTP status the expected text is only a generic phrase with the code.
        QTest::newRow("http 500") << int(QWebPage::Http) << 500 << QStringLiteral("error 500");
        // Other failures show the engine's text, which may quote the server.
        QTest::newRow("other") << int(QWebPage::QtNetwork) << int(QNetworkReply::ProtocolFailure)
                               << QStringLiteral("server replied: &lt;script&gt;x()");
    }

    void errorPageNamesTheFailure()
    {
        QFETCH(int, domain);
        QFETCH(int, code);
        QFETCH(QString, heading);

        WebPage page;
        QVERIFY(page.supportsExtension(QWebPage::ErrorPageExtension));
        QWebPage::ErrorPageExtensionOption option;
        option.domain = QWebPage::ErrorDomain(domain);
        option.error = code;
        // Address and error text are shown as text, never as markup.
        option.url = QUrl(QStringLiteral("http://bad.example/<script>x()</script>"));
        option.errorString = QStringLiteral("server replied: <script>x()</script>");
        option.frame = page.mainFrame();
        QWebPage::ErrorPageExtensionReturn output;
        QVERIFY(page.extension(QWebPage::ErrorPageExtension, &option, &output));

        // The content is UTF-8 bytes; decoding it lets the checks search the text.
        const QString html = QString::fromUtf8(output.content);
        QVERIFY2(html.contains(heading), qPrintable(html));
        // No raw script tag may survive from either the address or the error string; the "other"
        // row checks that the escaped form appears instead.
        QVERIFY(!html.contains(QLatin1String("<script>")));
        QVERIFY(html.contains(QLatin1String("bad.example")));
        // The base address is the failing address, so relative references in the error page
        // resolve against it.
        QCOMPARE(output.baseUrl, option.url);
    }

    void cancelledLoadIsNoError()
    {
        WebPage page;
        QWebPage::ErrorPageExtensionOption option;
        option.domain = QWebPage::QtNetwork;
        option.error = QNetworkReply::OperationCanceledError;
        option.url = QUrl(QStringLiteral("http://127.0.0.1/"));
        QWebPage::ErrorPageExtensionReturn output;
        // A cancelled load makes the extension return false, so no error page is produced for it.
        QVERIFY(!page.extension(QWebPage::ErrorPageExtension, &option, &output));
    }

private:
    // Shared by all tests in the class; started in initTestCase, with its request log cleared in
    // init.
    LocalHttpServer server_;
};

LUMORA_TEST_MAIN(TestWebPage)
#include "tst_webpage.moc"
