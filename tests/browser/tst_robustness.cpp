/*
 * Tests what hostile or stalled pages can do to WebView and the Lumora window: looping script
 * dialogs, markup in dialog text, taps behind an open dialog, and a load that never ends. Each
 * test serves its page from a route set on server_ just before loading it, and silent_ keeps one
 * load running for as long as a test needs. A script dialog holds up the page's script, so the
 * tests find and answer dialogs from timers that fire while a dialog is up, scanning the
 * application's top-level widgets.
 */
#include "lumoratest.h"

#include "addressbar/upperbar.h"
#include "app/lumora.h"
#include "app/paths.h"
#include "app/uibutton.h"
#include "browser/webmain.h"
#include "browser/webview.h"
#include "browsertest.h"
#include "localhttpserver.h"
#include "scenetap.h"

#include <QApplication>
#include <QDialog>
#include <QGraphicsScene>
#include <QLabel>
#include <QTcpServer>
#include <QTextDocument>
#include <QTimer>
#include <QWebFrame>

// Ordinary and hostile pages: what they must not be able to do to the browser.
class TestRobustness : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Port 0 lets the system pick a free port, which the loading test later reads back through
        // serverPort().
        QVERIFY(server_.start());
        QVERIFY(silent_.listen(QHostAddress::LocalHost, 0));
    }

    void scriptDialogsStayInSceneAndCannotLoop_data();
    void scriptDialogsStayInSceneAndCannotLoop();
    void scriptDialogTextIsNotMarkup();
    void scriptDialogKeepsTheSceneBehindIt_data();
    void scriptDialogKeepsTheSceneBehindIt();
    void stopButtonFollowsTheShownTab_data();
    void stopButtonFollowsTheShownTab();

private:
    LocalHttpServer server_;
    // Accepts connections and never answers: a load from it keeps running.
    QTcpServer silent_;
};

// The dialog now shown, in a scene or as a window of its own.
static QDialog* shownDialog()
{
    // Takes the first visible QDialog among the top-level widgets and returns nullptr when none is
    // shown; unlike its namesake in the dialog tests it does not require a graphics proxy.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Answers every dialog as it appears, noting whether it was inside a scene and what it said.
class DialogAnswerer : public QObject {
public:
    DialogAnswerer()
    {
        // On each tick every visible dialog is counted, marked as outside the scene when it has no
        // graphics proxy, has the text of its child named "label" recorded when there is one, and
        // is rejected so the page's script can go on.
        connect(&timer_, &QTimer::timeout, this, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QDialog*>(widget);
                if (!dialog || !dialog->isVisible())
                    continue;
                ++shown;
                if (!dialog->graphicsProxyWidget())
                    ++outsideScene;
                if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("label")))
                    texts.append(label->text());
                dialog->reject();
            }
        });
        timer_.start(10);
    }
    // Public so the tests can read and reset them; shown counts dialogs since construction or
    // since the last reset.
    int shown = 0;
    int outsideScene = 0;
    QStringList texts;

private:
    QTimer timer_;
};

void TestRobustness::scriptDialogsStayInSceneAndCannotLoop_data()
{
    QTest::addColumn<QString>("call");
    QTest::newRow("alert") << "alert('again ' + i)";
    QTest::newRow("confirm") << "confirm('again ' + i)";
    QTest::newRow("prompt") << "prompt('again ' + i, 'x')";
}

void TestRobustness::scriptDialogsStayInSceneAndCannotLoop()
{
    QFETCH(QString, call);
    const QByteArray path = QByteArray("/dialogs-") + QTest::currentDataTag();
    // The loop calls the dialog 40 times and only then sets the title, so a title of 'done' shows
    // the script got past every call instead of hanging in one.
    server_.setRoute(path,
                     "<html><body><script>for (var i = 0; i < 40; i++) " + call.toUtf8()
                         + ";document.title = 'done';</script></body></html>");

    QGraphicsScene scene(0, 0, 800, 480);
    auto* view = new WebView(&scene);
    scene.addItem(view);
    DialogAnswerer answerer;
    QVERIFY(BrowserTest::loadAndWait(view, server_.url(QString::fromLatin1(path))));
    QCOMPARE(view->title(), QStringLiteral("done"));
    QVERIFY(answerer.shown >= 1);
    // A page asking over and over is cut off after a few dialogs.
    QVERIFY2(answerer.shown <= 4, qPrintable(QString::number(answerer.shown)));
    // Zero means every counted dialog sat inside the scene through a proxy widget.
    QCOMPARE(answerer.outsideScene, 0);

    // The next load may ask again.
    answerer.shown = 0;
    QVERIFY(BrowserTest::loadAndWait(view, server_.url(QString::fromLatin1(path))));
    QVERIFY(answerer.shown >= 1);
}

void TestRobustness::scriptDialogTextIsNotMarkup()
{
    QGraphicsScene scene(0, 0, 800, 480);
    auto* view = new WebView(&scene);
    scene.addItem(view);
    DialogAnswerer answerer;
    // The message opens with HTML tags and runs past 5000 characters.
    view->setHtml(QStringLiteral("<html><body><script>alert('<b>bold</b> ' + 'x'.repeat(5000));"
                                 "</script></body></html>"));
    QTRY_COMPARE(answerer.shown, 1);
    // A rich-text label would render tags as formatting; parsing the recorded text as HTML keeps
    // the literal "<b>bold</b>" only if the dialog escaped it, and a plain length under 400 shows
    // the long message was shortened.
    QTextDocument shown;
    shown.setHtml(answerer.texts.value(0));
    const QString plain = shown.toPlainText();
    QVERIFY(plain.startsWith(QStringLiteral("<b>bold</b> xxx")));
    QVERIFY2(plain.size() < 400, qPrintable(QString::number(plain.size())));
}

void TestRobustness::scriptDialogKeepsTheSceneBehindIt_data()
{
    QTest::addColumn<QString>("call");
    QTest::newRow("alert") << "alert('wait')";
    QTest::newRow("confirm") << "confirm('wait')";
    QTest::newRow("prompt") << "prompt('wait', '')";
}

void TestRobustness::scriptDialogKeepsTheSceneBehindIt()
{
    QFETCH(QString, call);
    const QByteArray path = QByteArray("/asks-") + QTest::currentDataTag();
    // The 50 ms delay opens the dialog only after loadAndWait has returned.
    server_.setRoute(path,
                     "<html><body><script>setTimeout(function() { " + call.toUtf8()
                         + "; document.title = 'answered'; }, 50);</script></body></html>");
    Lumora window;
    WebView* view = window.activeView();
    // Waits out the window's own first load so it cannot overlap the test page's load.
    QVERIFY(QTest::qWaitFor([&] { return !view->isLoadStarted(); }));
    QVERIFY(BrowserTest::loadAndWait(view, server_.url(QString::fromLatin1(path))));
    QTRY_VERIFY(window.isShowButtonShown());

    // While the page waits for its answer, a tap on the show button behind the dialog must not
    // bring up the tabs, where a tap on the tile would close the waiting page.
    bool asked = false;
    // Starts true, so the last check fails unless the poll ran and saw the address bar still
    // hidden.
    bool controlsShown = true;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        QDialog* dialog = shownDialog();
        // asked is set before the 100 ms wait, whose event loop lets this timer fire again; those
        // nested ticks return here at once.
        if (!dialog || asked)
            return;
        asked = true;
        SceneTap::tap(window.view(), window.showButton());
        QTest::qWait(100);
        controlsShown = !window.upperBar()->addressBarHidden();
        dialog->reject();
    });
    poll.start(10);
    QTRY_COMPARE(view->title(), QStringLiteral("answered"));
    QVERIFY(asked);
    QVERIFY(!controlsShown);
}

void TestRobustness::stopButtonFollowsTheShownTab_data()
{
    QTest::addColumn<bool>("closeLoadingTab");
    QTest::newRow("loading tab closed") << true;
    QTest::newRow("idle tab shown") << false;
}

void TestRobustness::stopButtonFollowsTheShownTab()
{
    QFETCH(bool, closeLoadingTab);
    Lumora window;
    WebView* first = window.activeView();
    QVERIFY(QTest::qWaitFor([&] {
        return !first->isLoadStarted()
            && first->url() == QUrl::fromLocalFile(Paths::helpPageFile());
    }));

    // The second tab points at silent_, which accepts the connection and never replies, so the
    // load stays in progress.
    window.newTabPushed();
    WebView* loading = window.activeView();
    QVERIFY(QTest::qWaitFor([&] { return !loading->isLoadStarted(); }));
    loading->loadUrl(QUrl(QStringLiteral("http://127.0.0.1:%1/never").arg(silent_.serverPort())));
    QTRY_VERIFY(window.isLoading());

    // Both branches leave the idle first tab shown; isLoading must follow the shown tab, not the
    // loading one.
    if (closeLoadingTab)
        window.closeTabPushed();
    else
        window.setActiveTab(first);
    QCOMPARE(window.activeView(), first);
    QVERIFY(!window.isLoading());
    // Revealing the address line shows reload for the idle page, not a stop that does nothing.
    window.clickShowButton();
    QTRY_VERIFY(!window.upperBar()->addressBarHidden());
    QVERIFY(window.upperBar()->reloadButton()->isVisible());
    QVERIFY(!window.upperBar()->stopButton()->isVisible());

    // Going back to the tab that is still loading must report loading again.
    if (!closeLoadingTab) {
        window.setActiveTab(loading);
        QVERIFY(window.isLoading());
    }
}

LUMORA_TEST_MAIN(TestRobustness)
#include "tst_robustness.moc"
