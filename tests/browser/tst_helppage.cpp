#include "lumoratest.h"

#include "app/lumora.h"
#include "app/paths.h"
#include "browser/webmain.h"
#include "browser/webview.h"

#include <QFile>
#include <QWebFrame>
#include <QWebPage>

// The first tab at start and the "help" address: the help file is written and shown whole.
class TestHelpPage : public QObject {
    Q_OBJECT

private:
    static bool everyImageShown(WebView* view)
    {
        const QVariant result = view->page()->mainFrame()->evaluateJavaScript(QStringLiteral(
            "(function() { var images = document.images; if (images.length === 0) return false;"
            " for (var i = 0; i < images.length; ++i)"
            "   if (!images[i].complete || images[i].naturalWidth === 0) return false;"
            " return true; })()"));
        return result.toBool();
    }

private slots:
    void init() { TestEnvironment::current()->reset(); }

    void firstTabShowsHelpFromTheDataDirectory()
    {
        Lumora window;
        WebView* view = window.activeView();
        QVERIFY(view);
        QCOMPARE(window.webMain()->subWindowList(), QList<WebView*>() << view);
        QCOMPARE(window.webMain()->activeSubWindow(), view);

        // The data directory did not exist before the window was built.
        const QString helpFile = Paths::helpPageFile();
        QVERIFY(QFile::exists(helpFile));
        QTRY_COMPARE(view->url(), QUrl::fromLocalFile(helpFile));
        QTRY_VERIFY(!view->isLoadStarted());
        QVERIFY(everyImageShown(view));
        QVERIFY(!view->page()->mainFrame()->toHtml().contains(QLatin1String("_DATA_HERE")));
        // The file says what the compiled-in page says, character for character (blanks aside).
        QWebPage direct;
        direct.mainFrame()->setHtml(window.helpHtml());
        QCOMPARE(view->page()->mainFrame()->toPlainText().simplified(),
                 direct.mainFrame()->toPlainText().simplified());
        // The view has grown to its document.
        QCOMPARE(view->size().toSize(), view->page()->mainFrame()->contentsSize());
    }

    void helpRewritesTheFileEachTime()
    {
        Lumora window;
        WebView* view = window.activeView();
        QTRY_VERIFY(!view->isLoadStarted());
        const QString helpFile = Paths::helpPageFile();
        QVERIFY(QFile::remove(helpFile));

        view->load(QUrl(QStringLiteral("about:blank")));
        QTRY_COMPARE(view->url(), QUrl(QStringLiteral("about:blank")));
        view->loadUrl(QUrl(QStringLiteral("help")));
        QVERIFY(QFile::exists(helpFile));
        QTRY_COMPARE(view->url(), QUrl::fromLocalFile(helpFile));
        QTRY_VERIFY(everyImageShown(view));
    }
};

LUMORA_TEST_MAIN(TestHelpPage)
#include "tst_helppage.moc"
