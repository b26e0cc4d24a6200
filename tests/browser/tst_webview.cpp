/*
 * Drives a full Lumora window against a local server to check how the page view behaves for a
 * user: link taps, anchor scrolling, scroll reset on new loads, block zoom in and out, the press
 * outline, filtering of quick repeated taps, the context menu, keyboard scrolling and the show
 * button. A fresh window is built in init after the test environment is reset, and destroyed in
 * cleanup, while the server and its routes live for the whole class. The helpers read the active
 * view, graphics view and workspace from the current window, so they are only usable between init
 * and cleanup. Mouse input is either built as scene events sent straight to the scene or delivered
 * through the shared tap helper.
 */
#include "lumoratest.h"

#include "app/buttonbar.h"
#include "app/lumora.h"
#include "app/paths.h"
#include "app/uibutton.h"
#include "browser/webmain.h"
#include "browser/webview.h"
#include "browsertest.h"
#include "localhttpserver.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsProxyWidget>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMenu>
#include <QWebHistory>
#include <QWebSettings>

using namespace BrowserTest;

// A long page: a link to an anchor far down, a table to zoom, plain background elsewhere.
static const QByteArray longPage
    = "<html><body style='margin:0'>"
      "<p><a id='down' href='#target'>down</a> <a id='other' href='/other'>other</a></p>"
      "<table id='t' style='margin-top:200px' border='1'><tr><td>cell one</td>"
      "<td>cell two</td></tr></table>"
      "<div style='height:1500px'></div>"
      "<a name='target'>target</a><div style='height:1500px'></div>"
      "<script>var downs = 0; document.addEventListener('mousedown', function() { ++downs; });"
      "</script></body></html>";

// The page view as a user meets it: in the main window, loading from a local server.
class TestWebView : public QObject {
    Q_OBJECT

private:
    // Returns whichever view the current window has active; the pointer is only valid while
    // window_ holds that window.
    WebView* view() const { return window_->activeView(); }
    QGraphicsView* graphicsView() const { return window_->view(); }
    WebMain* workspace() const { return window_->webMain(); }

    void loadPage(const QString& path)
    {
        QVERIFY(loadAndWait(view(), server_.url(path)));
        // Loading counts as done once the view has been resized to the frame's contents, which the
        // position checks in the tests depend on.
        QTRY_COMPARE(view()->size().toSize(), view()->page()->mainFrame()->contentsSize());
    }

    int pageMouseDowns() const
    {
        // Reads the mousedown counter kept by the script at the end of longPage.
        return view()->page()->mainFrame()->evaluateJavaScript(QStringLiteral("downs")).toInt();
    }

    void sendSceneMouse(QEvent::Type type, const QPointF& scenePos,
                        Qt::MouseButton button = Qt::LeftButton)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(scenePos);
        event.setScreenPos(graphicsView()->mapToGlobal(graphicsView()->mapFromScene(scenePos)));
        event.setButton(button);
        // A release reports no buttons still held; press and double click report the button
        // itself.
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : button);
        // The button-down position equals the event position, so the scene sees no movement
        // between press and release.
        event.setButtonDownScenePos(button, scenePos);
        // Sent straight to the scene, the event bypasses the graphics view's own input handling
        // and is delivered synchronously.
        QApplication::sendEvent(window_->scene(), &event);
    }

    void doubleTap(const QPointF& scenePos)
    {
        // What the graphics view sends for a second tap within the double-click interval.
        sendSceneMouse(QEvent::GraphicsSceneMouseDoubleClick, scenePos);
        sendSceneMouse(QEvent::GraphicsSceneMouseRelease, scenePos);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(server_.start());
        // longPage's script counts mousedown events, which pageMouseDowns reads back.
        server_.setRoute("/long", longPage);
        server_.setRoute("/other", "<html><body>other page</body></html>");
        server_.setRoute("/wide",
                         "<html><body style='margin:0'><div id='box' "
                         "style='width:1600px;height:1600px'>wide</div></body></html>");
    }

    void init()
    {
        // Reset before the window is built, so each test starts from the same environment.
        TestEnvironment::current()->reset();
        // Each test gets a new window, which cleanup destroys.
        window_.reset(new Lumora);
        // Waits until the new window's view is no longer loading, so the test's own loads start
        // from an idle view.
        QTRY_VERIFY(!view()->isLoadStarted());
    }

    void cleanup() { window_.reset(); }

    void unguessableAddressShowsHelp()
    {
        loadPage(QStringLiteral("/other"));
        // A single word that cannot be turned into an address resolves to the local help page
        // file.
        view()->loadUrl(WebView::guessUrlFromString(QStringLiteral("example")));
        QTRY_COMPARE(view()->url(), QUrl::fromLocalFile(Paths::helpPageFile()));
    }

    void tapOnLinkLoadsItsPage()
    {
        loadPage(QStringLiteral("/long"));
        QSignalSpy finished(view(), &QGraphicsWebView::loadFinished);
        // Tapping through the graphics view takes the same input path as a finger.
        tap(graphicsView(), sceneCentreOf(view(), QStringLiteral("#other")));
        QVERIFY(finished.wait());
        QCOMPARE(view()->url(), server_.url(QStringLiteral("/other")));
        // Once the page has finished loading, the button shows the reload state.
        QCOMPARE(view()->buttonState(), int(WebView::ReloadState));
    }

    void anchorLinkScrollsTheWorkspaceToTheAnchor_data()
    {
        QTest::addColumn<bool>("sameDocument");
        QTest::newRow("same page") << true;
        QTest::newRow("from another page") << false;
    }

    void anchorLinkScrollsTheWorkspaceToTheAnchor()
    {
        QFETCH(bool, sameDocument);
        // Same document: only the fragment changes on the loaded page. Other page: the link sits
        // on a setHtml page, so the fragment arrives with a full load of /long.
        if (sameDocument) {
            loadPage(QStringLiteral("/long"));
            tap(graphicsView(), sceneCentreOf(view(), QStringLiteral("#down")));
        } else {
            view()->setHtml(QStringLiteral("<html><body><a id='go' href='%1'>go</a></body></html>")
                                .arg(server_.url(QStringLiteral("/long#target")).toString()));
            // Waits for setHtml to finish before locating the link.
            QTRY_VERIFY(!view()->isLoadStarted());
            tap(graphicsView(), sceneCentreOf(view(), QStringLiteral("#go")));
            QTRY_COMPARE(view()->url(), server_.url(QStringLiteral("/long#target")));
            QTRY_VERIFY(!view()->isLoadStarted());
        }
        const int top = view()
                            ->page()
                            ->mainFrame()
                            ->findFirstElement(QStringLiteral("a[name=\"target\"]"))
                            .geometry()
                            .top();
        // The anchor lies below a 1500-pixel spacer, so its top is past 1500 and the expected
        // scroll is a real move away from the start.
        QVERIFY(top > 1500);
        // The workspace scrolls so that the anchor's top sits at the top of the screen, at
        // horizontal position 0.
        QTRY_COMPARE(workspace()->documentPosition(), QPoint(0, top));
    }

    void newLoadResetsTheScrollPosition()
    {
        loadPage(QStringLiteral("/wide"));
        // The /wide box is 1600 by 1600, so this position lies within the page.
        workspace()->setScrollPosition(QPoint(300, 700));
        QCOMPARE(workspace()->documentPosition(), QPoint(300, 700));

        // The impossible initial value makes the comparison fail if loadStarted never fires.
        QPoint atStart(-1, -1);
        connect(view(), &QGraphicsWebView::loadStarted, this,
                [&] { atStart = workspace()->scrollPosition(); });
        view()->loadUrl(server_.url(QStringLiteral("/long")));
        // The scroll must already be at the origin when the load starts, not only after it ends.
        QTRY_COMPARE(atStart, QPoint(0, 0));
        QTRY_VERIFY(!view()->isLoadStarted());
        // After the load, the document position is at the origin as well.
        QCOMPARE(workspace()->documentPosition(), QPoint(0, 0));
    }

    void blockZoomShowsTheTableAloneAndReturns_data()
    {
        QTest::addColumn<qreal>("pageZoom");
        QTest::addColumn<qreal>("blockZoom");
        // Each row gives the page zoom set before the double tap and the zoom the block page must
        // show: 1.0 gives 1.5, and 1.5 gives 2.0.
        QTest::newRow("natural size") << 1.0 << 1.5;
        QTest::newRow("capped") << 1.5 << 2.0;
    }

    void blockZoomShowsTheTableAloneAndReturns()
    {
        QFETCH(qreal, pageZoom);
        QFETCH(qreal, blockZoom);
        loadPage(QStringLiteral("/long"));
        view()->setZoomFactor(pageZoom);
        QTRY_COMPARE(view()->size().toSize(), view()->page()->mainFrame()->contentsSize());
        QWebPage* own = view()->page();
        // Scrolled away from the origin, so the test can show that the position is restored on
        // return.
        workspace()->setScrollPosition(QPoint(0, 120));
        const QPoint before = workspace()->scrollPosition();

        // The page background is no block.
        QSignalSpy changed(view(), &WebView::pageChanged);
        // Five pixels in from the view's bottom-left corner lies longPage's plain spacer, not a
        // block.
        doubleTap(view()->mapToScene(QPointF(5, view()->size().height() - 5)));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(view()->page(), own);

        // Double tapping a cell zooms its table: a new page replaces the view's own, and
        // pageChanged fires once.
        doubleTap(sceneCentreOf(view(), QStringLiteral("#t td")));
        QCOMPARE(changed.count(), 1);
        QVERIFY(view()->isBlockZoomShown());
        QVERIFY(view()->page() != own);
        QWebFrame* block = view()->page()->mainFrame();
        QCOMPARE(block->zoomFactor(), blockZoom);
        QCOMPARE(block->findAllElements(QStringLiteral("table")).count(), 1);
        // Only the table's content is carried into the block page.
        QCOMPARE(block->toPlainText().simplified(), QStringLiteral("cell one cell two"));
        QVERIFY(workspace()->isZoomed());
        // The workspace shows the block from its origin.
        QCOMPARE(workspace()->scrollPosition(), QPoint(0, 0));

        // Any double tap while the block is shown returns to the page; here it lands at a fixed
        // scene point.
        doubleTap(QPointF(200, 50));
        QCOMPARE(changed.count(), 2);
        QVERIFY(!view()->isBlockZoomShown());
        // The original page object comes back with its zoom, scroll position and content size as
        // they were.
        QCOMPARE(view()->page(), own);
        QCOMPARE(view()->zoomFactor(), pageZoom);
        QCOMPARE(workspace()->scrollPosition(), before);
        QCOMPARE(view()->size().toSize(), own->mainFrame()->contentsSize());
    }

    void blockZoomKeepsThePagesLook()
    {
        // The colour rule needs the .article ancestor, which lies outside the table, so the block
        // page must keep the page's styles and their context, not just the table markup.
        server_.setRoute("/look.css", ".article table td { color: rgb(1, 2, 3); }", "text/css");
        server_.setRoute("/look",
                         "<html><head><link rel='stylesheet' href='/look.css'>"
                         "<style>#t { font-family: monospace; } body { width: 1400px; }</style>"
                         "</head><body><div class='article'><table id='t' style='width:100%'>"
                         "<tr><td>one two three four five six seven eight nine ten eleven</td>"
                         "</tr></table></div><div style='height:1000px'></div></body></html>");
        loadPage(QStringLiteral("/look"));
        // The colour is read from the original page first, to show that the stylesheet applied
        // there.
        const QString ownColour
            = view()
                  ->page()
                  ->mainFrame()
                  ->findFirstElement(QStringLiteral("#t td"))
                  .styleProperty(QStringLiteral("color"), QWebElement::ComputedStyle);
        QCOMPARE(ownColour, QStringLiteral("rgb(1, 2, 3)"));
        doubleTap(sceneCentreOf(view(), QStringLiteral("#t td")));
        QVERIFY(view()->isBlockZoomShown());
        QWebFrame* block = view()->page()->mainFrame();
        // Polled, since the stylesheet may apply after the block appears.
        QTRY_COMPARE(block->findFirstElement(QStringLiteral("#t td"))
                         .styleProperty(QStringLiteral("color"), QWebElement::ComputedStyle),
                     ownColour);
        // The page's own style block also reaches the table.
        QCOMPARE(block->findFirstElement(QStringLiteral("#t"))
                     .styleProperty(QStringLiteral("font-family"), QWebElement::ComputedStyle),
                 QStringLiteral("monospace"));
        // Laid out at the screen's width, not the page's 1400 pixels.
        QTRY_VERIFY(block->contentsSize().width() <= int(workspace()->size().width()));
        // The block page resolves relative references against the original page's address.
        QCOMPARE(block->baseUrl(), server_.url(QStringLiteral("/look")));
    }

    void pressOutlinesTheBlockUnderTheFinger()
    {
        loadPage(QStringLiteral("/long"));
        sendSceneMouse(QEvent::GraphicsSceneMousePress,
                       sceneCentreOf(view(), QStringLiteral("#t td")));
        sendSceneMouse(QEvent::GraphicsSceneMouseRelease,
                       sceneCentreOf(view(), QStringLiteral("#t td")));
        // The outline goes to the table that holds the cell, not to the cell itself.
        QVERIFY(view()->isOutlineOn());
        QCOMPARE(view()->outlinedElement().attribute(QStringLiteral("id")), QStringLiteral("t"));

        // The page itself is no block.
        QTest::qWait(300); // past the bounce guard
        // This point is on longPage's top line, far to the right of the two links, and is no
        // block, so the outline turns off.
        sendSceneMouse(QEvent::GraphicsSceneMousePress, view()->mapToScene(QPointF(700, 20)));
        sendSceneMouse(QEvent::GraphicsSceneMouseRelease, view()->mapToScene(QPointF(700, 20)));
        QVERIFY(!view()->isOutlineOn());
    }

    void turningTheScreenDuringBlockZoomKeepsThePageInView()
    {
        loadPage(QStringLiteral("/long"));
        workspace()->setScrollPosition(QPoint(0, 120));
        doubleTap(sceneCentreOf(view(), QStringLiteral("#t td")));
        QVERIFY(view()->isBlockZoomShown());

        // Rotated while the block is shown; the return below then lays the page out for the new
        // orientation.
        window_->rotate(0);
        doubleTap(QPointF(200, 50));
        QVERIFY(!view()->isBlockZoomShown());
        // Laid out for portrait, at the same place of the document, left edge on screen.
        QTRY_COMPARE(view()->page()->mainFrame()->contentsSize().width(), 480);
        QTRY_COMPARE(view()->size().toSize(), view()->page()->mainFrame()->contentsSize());
        // The scroll position of 120, set before zooming, is kept across the rotation and the
        // return.
        QCOMPARE(workspace()->documentPosition(), QPoint(0, 120));
    }

    void linkInsideZoomedBlockLoadsOnTheTabsOwnPage()
    {
        // The link sits inside a div, so double tapping it zooms that block.
        server_.setRoute("/blocklink",
                         "<html><body><div id='d' style='margin-top:100px'>"
                         "<a id='l' href='/other'>other</a></div></body></html>");
        loadPage(QStringLiteral("/blocklink"));
        QWebPage* own = view()->page();
        doubleTap(sceneCentreOf(view(), QStringLiteral("#l")));
        QVERIFY(view()->isBlockZoomShown());

        QTest::qWait(300); // a tap this soon after the double tap would be taken for a bounce
        tap(graphicsView(), sceneCentreOf(view(), QStringLiteral("#l")));
        QTRY_COMPARE(view()->url(), server_.url(QStringLiteral("/other")));
        // The load happens on the tab's own page, which replaces the block and gains a history
        // entry.
        QCOMPARE(view()->page(), own);
        QVERIFY(!view()->isBlockZoomShown());
        QVERIFY(view()->history()->canGoBack());
    }

    void pressSoonAfterReleaseDoesNotReachThePage()
    {
        loadPage(QStringLiteral("/long"));
        // Far apart, so the second tap is no double click.
        const QPointF first = sceneCentreOf(view(), QStringLiteral("#t"));
        // The points are 150 pixels apart, too far for the second tap to count as a double click.
        const QPointF second = first + QPointF(0, 150);
        QElapsedTimer clock;
        clock.start();
        tap(graphicsView(), first);
        tap(graphicsView(), second);
        // The guard can only be tested when both taps land within 250 ms; a slower run skips
        // instead of failing.
        if (clock.elapsed() >= 250)
            QSKIP("the machine was too slow to tap twice within a quarter second");
        // Only the first tap's press reached the page's mousedown listener, because the second
        // came too soon after a release.
        QCOMPARE(pageMouseDowns(), 1);

        QTest::qWait(300);
        tap(graphicsView(), second);
        // After 300 ms, a tap reaches the page again.
        QCOMPARE(pageMouseDowns(), 2);
    }

    void contextMenuOffersTheActionsAndPrivateBrowsing()
    {
        loadPage(QStringLiteral("/other"));
        // Records each private-browsing change that the window announces.
        QSignalSpy privateMode(window_.get(), &Lumora::privateBrowsingMode);
        QStringList entries;
        // Queued with zero delay, so it runs from the event loop after the context-menu event is
        // sent and inspects the menu while it is shown.
        QTimer::singleShot(0, this, [&] {
            auto* menu = qobject_cast<QMenu*>(view()->contextMenuProxy()->widget());
            QVERIFY(menu);
            QVERIFY(menu->isVisible());
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator())
                    entries << action->text();
            }
            // The menu is placed inside the scene.
            QVERIFY(window_->scene()->sceneRect().contains(
                view()->contextMenuProxy()->sceneBoundingRect()));
            // Triggering the action turns private browsing on; closing the menu then removes the
            // proxy.
            view()->privateBrowsingAction()->trigger();
            menu->close();
        });
        // Near the corner: the menu must still fit inside the scene.
        const QPoint corner = graphicsView()->mapFromScene(QPointF(780, 460));
        QContextMenuEvent event(QContextMenuEvent::Mouse, corner,
                                graphicsView()->viewport()->mapToGlobal(corner));
        QApplication::sendEvent(graphicsView()->viewport(), &event);
        QTRY_VERIFY(!view()->contextMenuProxy());
        // Separators were skipped when collecting, so only the action texts are compared, in menu
        // order.
        QCOMPARE(entries,
                 QStringList() << "Full screen"
                               << "Settings"
                               << "Text selection mode"
                               << "Private browsing"
                               << "Help"
                               << "Exit application");
        // The action emitted the mode signal once, with true, and switched on the engine's global
        // private-browsing setting.
        QCOMPARE(privateMode.count(), 1);
        QCOMPARE(privateMode.at(0).at(0).toBool(), true);
        QVERIFY(
            QWebSettings::globalSettings()->testAttribute(QWebSettings::PrivateBrowsingEnabled));
        // Leaving private browsing through the window unchecks the menu action.
        window_->privateBrowsing(false);
        QVERIFY(!view()->privateBrowsingAction()->isChecked());
    }

    void arrowKeysScrollByATenthOfThePage()
    {
        loadPage(QStringLiteral("/wide"));
        // For a 1600 by 1600 document, a tenth is 160 pixels in each direction.
        const QSize contents = view()->page()->mainFrame()->contentsSize();
        view()->setFocus();
        QTest::keyClick(graphicsView()->viewport(), Qt::Key_Down);
        QTest::keyClick(graphicsView()->viewport(), Qt::Key_Right);
        // Down and Right each move one tenth, to (160, 160) for that size.
        QCOMPARE(workspace()->documentPosition(),
                 QPoint(contents.width() / 10, contents.height() / 10));
        QTest::keyClick(graphicsView()->viewport(), Qt::Key_Up);
        // Up moves one tenth back, to the top.
        QCOMPARE(workspace()->documentPosition(), QPoint(contents.width() / 10, 0));
        // Never past the document.
        QTest::keyClick(graphicsView()->viewport(), Qt::Key_Up);
        // A second Up stays at 0 instead of scrolling above the document.
        QCOMPARE(workspace()->documentPosition(), QPoint(contents.width() / 10, 0));
    }

    void keysScrollAtMostAScreenLessALine_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("moved"); // down the document, in pixels
        // Each row gives the expected move down the document: 440 pixels, 480 less 40, and the
        // negative of that for shift space and up.
        QTest::newRow("down") << int(Qt::Key_Down) << int(Qt::NoModifier) << 480 - 40;
        QTest::newRow("space") << int(Qt::Key_Space) << int(Qt::NoModifier) << 480 - 40;
        QTest::newRow("shift space") << int(Qt::Key_Space) << int(Qt::ShiftModifier) << -(480 - 40);
        QTest::newRow("up") << int(Qt::Key_Up) << int(Qt::NoModifier) << -(480 - 40);
    }

    void keysScrollAtMostAScreenLessALine()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, moved);
        // On a 40000-pixel page a tenth would be 4000 pixels, so these rows show the move held to
        // 440.
        server_.setRoute("/tall", "<html><body><div style='height:40000px'></div></body></html>");
        loadPage(QStringLiteral("/tall"));
        // Starting at 5000 leaves room in both directions: down ends at 5440, up at 4560.
        const QPoint start(0, 5000);
        workspace()->setScrollPosition(start);
        view()->setFocus();
        QTest::keyClick(graphicsView()->viewport(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The key goes to the viewport while the view has focus, as in the arrow-key test.
        QCOMPARE(workspace()->documentPosition(), start + QPoint(0, moved));
    }

    void pressBesideTheShowButtonShowsTheControls()
    {
        loadPage(QStringLiteral("/long"));
        // After a load, only the show button is visible; the address bar stays hidden.
        QTRY_VERIFY(window_->isShowButtonShown());
        QVERIFY(!window_->isAddressBarShown());
        // Below-left of the handle, on the page.
        const QRectF handle = window_->showButton()->sceneBoundingRect();
        // Twenty pixels left of the handle, at scene height 470, lies on the page.
        const QPointF beside(handle.left() - 20, 470);
        QVERIFY(!handle.contains(beside));
        sendSceneMouse(QEvent::GraphicsSceneMousePress, beside);
        sendSceneMouse(QEvent::GraphicsSceneMouseRelease, beside);
        // A press there shows the controls: the address bar at once and the button bar once shown,
        // while the show button disappears.
        QVERIFY(window_->isAddressBarShown());
        QTRY_VERIFY(window_->buttonBar()->isShown());
        QVERIFY(!window_->isShowButtonShown());
    }

    void arrowKeysMoveTheCaretInATextField()
    {
        server_.setRoute("/field",
                         "<html><body><input id='f' value='abc'>"
                         "<div style='height:3000px'></div></body></html>");
        loadPage(QStringLiteral("/field"));
        QWebFrame* frame = view()->page()->mainFrame();
        // Focuses the field with the caret at its start.
        frame->evaluateJavaScript(QStringLiteral(
            "var f = document.getElementById('f'); f.focus(); f.setSelectionRange(0, 0);"));
        view()->setFocus();
        QTest::keyClick(graphicsView()->viewport(), Qt::Key_Right);
        // With a text field focused, Right moves the caret by one position instead of scrolling.
        QCOMPARE(frame->evaluateJavaScript(QStringLiteral("f.selectionStart")).toInt(), 1);
        QTest::keyClick(graphicsView()->viewport(), Qt::Key_Down);
        // Down does not scroll the document either while the field has focus.
        QCOMPARE(workspace()->documentPosition(), QPoint(0, 0));
    }

private:
    // Started once in initTestCase; routes that one test adds stay for later tests.
    LocalHttpServer server_;
    // Recreated in init and destroyed in cleanup, so no window state carries from one test to the
    // next.
    std::unique_ptr<Lumora> window_;
};

LUMORA_TEST_MAIN(TestWebView)
#include "tst_webview.moc"
