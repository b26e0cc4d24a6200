/*
 * Tests WebView against a StubViewHost: which network manager its page uses, which requests it
 * passes to its host, and how it treats arrow keys while the host reports the address bar as
 * shown, plus the static WebView::guessUrlFromString, which needs no host. The tests read what the
 * view asked for from the stub's public fields, and set active and addressBarShown on it to steer
 * the view.
 */
#include "lumoratest.h"

#include "browser/webpage.h"
#include "browser/webview.h"
#include "stubviewhost.h"

#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QNetworkAccessManager>
#include <QSignalSpy>

// A page view on its own, with a stand-in window: what it asks of its window, and its address
// guesser, which needs no window at all.
class TestViewHost : public QObject {
    Q_OBJECT

private slots:
    void guessUrlFromString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QUrl>("url"); // "file:" stands for notes.txt in the working directory
        // A bare "help" stays a relative URL, not an http address.
        QTest::newRow("help") << "help" << QUrl(QStringLiteral("help"));
        QTest::newRow("scheme") << "http://example.org/a?b=c"
                                << QUrl(QStringLiteral("http://example.org/a?b=c"));
        QTest::newRow("other scheme")
            << "mailto:someone@example.org" << QUrl(QStringLiteral("mailto:someone@example.org"));
        QTest::newRow("existing file") << "notes.txt" << QUrl(QStringLiteral("file:"));
        QTest::newRow("dotted host")
            << "example.org/page" << QUrl(QStringLiteral("http://example.org/page"));
        // An uppercase FTP first label still picks the ftp scheme; the same word later in the host
        // does not.
        QTest::newRow("ftp host") << "FTP.example.org"
                                  << QUrl(QStringLiteral("ftp://FTP.example.org"));
        QTest::newRow("ftp not first label")
            << "www.ftp.example.org" << QUrl(QStringLiteral("http://www.ftp.example.org"));
        // A word without a dot or a scheme gives an invalid QUrl, as does empty text.
        QTest::newRow("single word") << "example" << QUrl();
        QTest::newRow("empty") << "" << QUrl();
        QTest::newRow("blanks around")
            << "  example.org \t" << QUrl(QStringLiteral("http://example.org"));
        // Half a character is no file name: "/" and U+DD31 named the root directory.
        QTest::newRow("lone surrogate after a slash") << QStringLiteral("/\xdd31") << QUrl();
    }

    void guessUrlFromString()
    {
        QFETCH(QString, text);
        QFETCH(QUrl, url);
        // notes.txt is created afresh in the working directory for every row, so the "existing
        // file" row can find it.
        QFile file(QStringLiteral("notes.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The row's "file:" expectation becomes the absolute file URL of notes.txt.
        if (url == QUrl(QStringLiteral("file:")))
            url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());

        const QUrl guessed = WebView::guessUrlFromString(text);
        QCOMPARE(guessed, url);
        QCOMPARE(guessed.isValid(), url.isValid());
    }

    void pagesLoadThroughTheHostsManager()
    {
        QNetworkAccessManager manager;
        StubViewHost host(&manager);
        QGraphicsScene scene(0, 0, 800, 480);
        WebView view(&scene, nullptr, &host);
        // With a host, the page uses the manager passed to StubViewHost.
        QCOMPARE(view.page()->networkAccessManager(), &manager);

        // Without a window the engine's own manager serves the page.
        WebView alone(&scene);
        QVERIFY(alone.page()->networkAccessManager() != &manager);
        QVERIFY(alone.page()->networkAccessManager());
    }

    void requestsGoToTheHost()
    {
        StubViewHost host;
        QGraphicsScene scene(0, 0, 800, 480);
        auto* view = new WebView(&scene, nullptr, &host);
        auto* other = new WebView(&scene, nullptr, &host);
        scene.addItem(view);
        scene.addItem(other);

        QKeyEvent ctrlS(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, QStringLiteral("s"));
        // Ctrl+S on the view asks the host to open settings, once.
        scene.sendEvent(view, &ctrlS);
        QCOMPARE(host.settingsOpened, 1);

        // One toggle sends one request, here for false.
        view->toggleFullScreen();
        QCOMPARE(host.fullScreenRequests, QList<bool>({ false }));

        // Triggering the menu action asks the host to turn private browsing on.
        view->privateBrowsingAction()->trigger();
        QCOMPARE(host.privateBrowsingRequests, QList<bool>({ true }));
        // The browser-wide state reaches the menu without asking the host again.
        view->showPrivateBrowsing(false);
        QVERIFY(!view->privateBrowsingAction()->isChecked());
        QCOMPARE(host.privateBrowsingRequests.size(), 1);

        view->loadHelp();
        QCOMPARE(host.helpShownIn, QList<WebView*>({ view }));

        // A tile tap shows a hidden tab; on the shown tab's own tile it asks for the close.
        host.active = other;
        QSignalSpy close(view, &WebView::closeTabSelected);
        // First tap: another view is the host's active one, so the host is asked to activate this
        // view and no close is signalled.
        view->thumbNailClicked();
        QCOMPARE(host.activated, QList<WebView*>({ view }));
        QCOMPARE(close.size(), 0);
        // The second tap sees this view as shown: it emits closeTabSelected and asks for no new
        // activation.
        view->thumbNailClicked();
        QCOMPARE(close.size(), 1);
        QCOMPARE(host.activated.size(), 1);
    }

    void arrowsBelongToTheCompletionListWhileTheAddressBarIsUp()
    {
        StubViewHost host;
        QGraphicsScene scene(0, 0, 800, 480);
        auto* view = new WebView(&scene, nullptr, &host);
        scene.addItem(view);
        QSignalSpy scrolled(view, &WebView::ChangeScrollPosition);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);

        // While the host says the address bar is shown, Down goes to the completion list and never
        // scrolls the page.
        host.addressBarShown = true;
        scene.sendEvent(view, &down);
        QCOMPARE(scrolled.size(), 0);
        host.addressBarShown = false;
        scene.sendEvent(view, &down);
        QCOMPARE(scrolled.size(), 1);
    }
};

LUMORA_TEST_MAIN(TestViewHost)
#include "tst_viewhost.moc"
