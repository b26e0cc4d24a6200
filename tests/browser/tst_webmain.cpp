/*
 * Tests WebMain, the workspace that holds a Lumora window's tabs: adding and removing views,
 * keeping the shown tab still while others load, layout after rotation, the scroller hooks that
 * turn document positions into screen positions and back, and finger input from taps, drags,
 * flicks and long presses. init builds a fresh Lumora for every test and gives the workspace a
 * scripted input clock reading now_, which the finger helpers advance by hand so scroller timing
 * repeats exactly; only flickSurvivesABusyGuiThread goes back to the real clock. Pages come from
 * routes on server_, and loadPage waits until the view has grown to its page's contents before a
 * test measures positions.
 */
#include "lumoratest.h"

#include "app/lumora.h"
#include "browser/webmain.h"
#include "browser/webview.h"
#include "browsertest.h"
#include "localhttpserver.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QScroller>
#include <QStyleHints>

using namespace BrowserTest;

// The tab workspace: tabs, orientation, the scroller hooks and finger scrolling.
class TestWebMain : public QObject {
    Q_OBJECT

private:
    // The tab now shown, so after setActiveTab it names a different view.
    WebView* view() const { return window_->activeView(); }
    WebMain* workspace() const { return window_->webMain(); }

    void loadPage(const QString& path)
    {
        QVERIFY(loadAndWait(view(), server_.url(path)));
        // The workspace scrolls by moving a view as big as its contents, so positions mean nothing
        // until the two sizes agree.
        QTRY_COMPARE(view()->size().toSize(), view()->page()->mainFrame()->contentsSize());
    }

    // One finger event at scenePos, stamped with the scripted clock.
    void finger(QEvent::Type type, const QPointF& scenePos)
    {
        // Sent straight to the scene, past the QGraphicsView, so no mapping from widget
        // coordinates takes place.
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(scenePos);
        event.setButton(Qt::LeftButton);
        // A release reports no buttons held; press and move report the left button.
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
        event.setButtonDownScenePos(Qt::LeftButton, scenePos);
        QApplication::sendEvent(window_->scene(), &event);
    }

    // Drags the finger by distance in steps, stepMs apart, then lifts it (after a pause when
    // holdMs is positive, so nothing is left to fling). heldAt gets the document position while
    // the finger still rests at the end of the drag.
    void drag(const QPointF& from, const QPointF& distance, int steps, int stepMs, int holdMs,
              QPoint* heldAt = nullptr)
    {
        finger(QEvent::GraphicsSceneMousePress, from);
        // Each move lands i/steps of the way: 20 steps over -200 px move the finger 10 px per
        // step, with now_ going up by stepMs each time.
        for (int i = 1; i <= steps; ++i) {
            now_ += stepMs;
            finger(QEvent::GraphicsSceneMouseMove, from + distance * i / steps);
        }
        if (heldAt) {
            // The page follows the finger on the scroller's next frame.
            (void)QTest::qWaitFor([&] { return workspace()->documentPosition() == *heldAt; }, 2000);
            *heldAt = workspace()->documentPosition();
        }
        // A 300 ms hold sends six moves on the same point, 50 ms of clock apart.
        for (int held = 0; held < holdMs; held += 50) {
            now_ += 50;
            finger(QEvent::GraphicsSceneMouseMove, from + distance);
        }
        now_ += 10;
        finger(QEvent::GraphicsSceneMouseRelease, from + distance);
    }

    // A finger event as the window system hands it to the graphics view: for its viewport, in
    // viewport coordinates, stamped with the time the finger was there.
    QMouseEvent* screenFinger(QEvent::Type type, const QPointF& scenePos, ulong time) const
    {
        // The caller owns the returned event.
        QWidget* viewport = window_->view()->viewport();
        const QPoint local = window_->view()->mapFromScene(scenePos);
        auto* event = new QMouseEvent(
            type, QPointF(local), QPointF(local), QPointF(viewport->mapToGlobal(local)),
            Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
            Qt::NoModifier);
        // The timestamp records when the finger was there, apart from when the event is handled.
        event->setTimestamp(time);
        return event;
    }

    // Flicks the page up from its top, the finger's events 10 ms apart, and returns how far it
    // went. With blockedMs the GUI thread is busy while the second half of the stroke and the
    // lift happen: those events wait in the queue and are handled all at once afterwards.
    int flickDistance(ulong start, int blockedMs)
    {
        workspace()->setScrollPosition(QPoint(0, 0));
        QWidget* viewport = window_->view()->viewport();
        const QPointF from(200, 420);
        const QPointF step(0, -30);
        const int steps = 10;
        // The press is freed by unique_ptr; sent moves are deleted right after, and posted ones
        // pass to Qt's event queue, which deletes them once delivered.
        std::unique_ptr<QMouseEvent> press(screenFinger(QEvent::MouseButtonPress, from, start));
        QApplication::sendEvent(viewport, press.get());
        // Ten moves of 30 px each, 300 px up in all, then the lift at the last point, where qMin
        // holds the position at step 10; timestamps run from start+10 to start+110.
        for (int i = 1; i <= steps + 1; ++i) {
            const bool lift = i > steps;
            QMouseEvent* event = screenFinger(lift ? QEvent::MouseButtonRelease : QEvent::MouseMove,
                                              from + step * qMin(i, steps), start + 10 * i);
            // With a stall, moves 6 to 10 and the lift are posted instead of sent.
            if (blockedMs > 0 && i > steps / 2) {
                QCoreApplication::postEvent(viewport, event);
                continue;
            }
            // The real wait keeps wall time in step with the timestamps while the GUI thread is
            // free.
            QTest::qWait(10);
            QApplication::sendEvent(viewport, event);
            delete event;
        }
        if (blockedMs > 0) {
            // What a page parsed in one go does to everything else on the GUI thread.
            QElapsedTimer busy;
            busy.start();
            // Spins without handling events, so the posted events pile up.
            while (busy.elapsed() < blockedMs) { }
            // Delivers the queued moves and the lift back to back.
            QCoreApplication::sendPostedEvents(viewport);
        }
        // -1 if the scroller is still moving after 30 s.
        if (!QTest::qWaitFor([this] { return !workspace()->isScrolling(); }, 30000))
            return -1;
        return workspace()->documentPosition().y();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(server_.start());
        // /tall is 5000 px high, /fluid wraps to the screen's width, /fixed is 1000 px wide and
        // /big is 2000x3000.
        server_.setRoute("/tall",
                         "<html><body style='margin:0'><div style='height:5000px'>"
                         "tall</div></body></html>");
        server_.setRoute("/fluid",
                         "<html><body><p>Some text that fills the line.</p></body></html>");
        server_.setRoute("/fixed",
                         "<html><body style='margin:0'><div style='width:1000px'>"
                         "fixed</div></body></html>");
        server_.setRoute("/big",
                         "<html><body style='margin:0'><div "
                         "style='width:2000px;height:3000px'>big</div></body></html>");
    }

    void init()
    {
        TestEnvironment::current()->reset();
        window_.reset(new Lumora);
        // The window's start page has to finish loading before a test loads its own.
        QTRY_VERIFY(!view()->isLoadStarted());
        now_ = 0;
        // From here on the workspace reads input time from now_, which only moves when a helper or
        // a test adds to it.
        workspace()->setInputClock([this] { return now_; });
    }

    // Dropping the window after each test lets init build a fresh one.
    void cleanup() { window_.reset(); }

    void closingTheMiddleTabActivatesTheLastAdded()
    {
        WebView* first = view();
        auto* second
            = workspace()->addSubWindow(new WebView(window_->scene(), workspace(), window_.get()));
        auto* third
            = workspace()->addSubWindow(new WebView(window_->scene(), workspace(), window_.get()));
        // New tabs go to the end of the list in the order added.
        QCOMPARE(workspace()->subWindowList(), QList<WebView*>() << first << second << third);
        // Adding twice or adding nothing changes nothing.
        QCOMPARE(workspace()->addSubWindow(second), second);
        QCOMPARE(workspace()->addSubWindow(nullptr), static_cast<WebView*>(nullptr));
        QCOMPARE(workspace()->subWindowList().size(), 3);

        window_->setActiveTab(second);
        QCOMPARE(workspace()->activeSubWindow(), second);
        QPointer<WebView> closed = second;
        // Closing the shown middle tab deletes it and returns the tab that becomes shown, the last
        // one added.
        QCOMPARE(workspace()->removeSubWindow(second), third);
        QVERIFY(!closed);
        QCOMPARE(workspace()->subWindowList(), QList<WebView*>() << first << third);

        // A view the workspace does not hold is handed back untouched.
        WebView stranger(window_->scene());
        QCOMPARE(workspace()->removeSubWindow(&stranger), &stranger);
        QCOMPARE(workspace()->subWindowList().size(), 2);
    }

    void backgroundTabDoesNotMoveTheShownOne()
    {
        loadPage(QStringLiteral("/tall"));
        WebView* shown = view();
        auto* other
            = workspace()->addSubWindow(new WebView(window_->scene(), workspace(), window_.get()));
        window_->setActiveTab(other);
        window_->setActiveTab(shown);
        // The shown tab is scrolled after the switches, so the check below sees only what the
        // background load does.
        workspace()->setScrollPosition(QPoint(0, 900));

        QVERIFY(loadAndWait(other, server_.url(QStringLiteral("/fluid"))));
        QCOMPARE(workspace()->documentPosition(), QPoint(0, 900));
        // Nor may the background load resize the shown view.
        QCOMPARE(shown->size().toSize(), shown->page()->mainFrame()->contentsSize());
    }

    void portraitLaysOutScreenWidePagesAgain_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("portraitWidth");
        // A page that fits the screen is laid out again at the portrait width, 480; a 1000 px page
        // keeps its width.
        QTest::newRow("screen wide") << "/fluid" << 480;
        QTest::newRow("fixed width") << "/fixed" << 1000;
    }

    void portraitLaysOutScreenWidePagesAgain()
    {
        QFETCH(QString, path);
        QFETCH(int, portraitWidth);
        loadPage(path);
        const int landscapeWidth = view()->page()->mainFrame()->contentsSize().width();
        QCOMPARE(landscapeWidth, path == QLatin1String("/fluid") ? 800 : 1000);

        window_->rotate(0);
        QCOMPARE(workspace()->size(), QSizeF(480, 800));
        QTRY_COMPARE(view()->page()->mainFrame()->contentsSize().width(), portraitWidth);
        QTRY_COMPARE(view()->size().width(), qreal(portraitWidth));

        window_->rotate(1);
        QTRY_COMPARE(view()->page()->mainFrame()->contentsSize().width(), landscapeWidth);
    }

    void hooksGiveBackTheScrollPosition_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<QPoint>("overshoot");
        // Orientation 1 is landscape and 0 is portrait; the overshoot row adds a scroller
        // overshoot that scrollPosition must not give back.
        for (int orientation : { 1, 0 }) {
            const char* name = orientation ? "landscape" : "portrait";
            QTest::addRow("%s origin", name) << orientation << QPoint(0, 0) << QPoint(0, 0);
            QTest::addRow("%s inside", name) << orientation << QPoint(300, 700) << QPoint(0, 0);
            QTest::addRow("%s overshoot", name) << orientation << QPoint(0, 40) << QPoint(-25, 30);
        }
    }

    void hooksGiveBackTheScrollPosition()
    {
        QFETCH(int, orientation);
        QFETCH(QPoint, position);
        QFETCH(QPoint, overshoot);
        window_->rotate(orientation);
        loadPage(QStringLiteral("/big"));

        const QSize area = workspace()->size().toSize();
        const QSize page = view()->size().toSize();
        // In portrait the scroller's viewport is the workspace turned on its side: 480x800 becomes
        // 800x480.
        const QSize expectedViewport = orientation ? area : area.transposed();
        QCOMPARE(workspace()->viewportSize(), expectedViewport);
        // The largest document position is page size minus area; in portrait, with the 2000x3000
        // page and a 480x800 area, that is (1520, 2200), handed to the scroller swapped as (2200,
        // 1520).
        const QPoint most(page.width() - area.width(), page.height() - area.height());
        QCOMPARE(workspace()->maximumScrollPosition(),
                 orientation ? most : QPoint(most.y(), most.x()));

        workspace()->setScrollPosition(position, overshoot);
        QCOMPARE(workspace()->scrollPosition(), position);
    }

    void portraitScrollsTheDocumentTopLeft()
    {
        window_->rotate(0);
        loadPage(QStringLiteral("/big"));
        // A new page and an anchor both count from the document's top-left corner, whatever
        // way the screen is turned.
        QCOMPARE(workspace()->documentPosition(), QPoint(0, 0));
        workspace()->setScrollPosition(QPoint(100, 600));
        QCOMPARE(workspace()->documentPosition(), QPoint(100, 600));
        QCOMPARE(view()->pos(), QPointF(-100, -600));
    }

    void dragMovesThePageByTheFingersDistance_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::newRow("landscape") << 1;
        QTest::newRow("portrait") << 0;
    }

    void dragMovesThePageByTheFingersDistance()
    {
        QFETCH(int, orientation);
        window_->rotate(orientation);
        loadPage(QStringLiteral("/tall"));
        // Finger positions are scene positions: up the page whichever way the screen is turned.
        QPoint held(0, 200);
        // Twenty moves of 10 px, 20 ms apart, then a 300 ms hold, so the page should rest exactly
        // 200 px down with no fling.
        drag(QPointF(200, 400), QPointF(0, -200), 20, 20, 300, &held);
        QCOMPARE(held, QPoint(0, 200));
        QTRY_VERIFY(!workspace()->isScrolling());
        QCOMPARE(workspace()->documentPosition(), QPoint(0, 200));

        // And back down, past the top: the edge gives while held and springs back after.
        held = QPoint(0, -50); // 100 pixels past the top, halved by the edge's resistance
        drag(QPointF(200, 100), QPointF(0, 300), 20, 20, 300, &held);
        QCOMPARE(held, QPoint(0, -50));
        QTRY_VERIFY(!workspace()->isScrolling());
        QCOMPARE(workspace()->documentPosition(), QPoint(0, 0));
    }

    void strokeHandledInOneGoMovesThePageAllTheWay()
    {
        loadPage(QStringLiteral("/tall"));
        // The moves and the lift reach the scroller together, as after a stall: no frame of the
        // scroller comes between them to move the page.
        drag(QPointF(200, 400), QPointF(0, -200), 20, 20, 300);
        QTRY_VERIFY(!workspace()->isScrolling());
        QCOMPARE(workspace()->documentPosition(), QPoint(0, 200));
    }

    void flickKeepsMovingAndStopsInside()
    {
        loadPage(QStringLiteral("/tall"));
        // Ten moves of 20 px only 5 ms apart and no hold: the lift comes with speed, so the page
        // flings.
        drag(QPointF(400, 400), QPointF(0, -200), 10, 5, 0);
        QVERIFY(workspace()->isScrolling());
        QTRY_VERIFY_WITH_TIMEOUT(!workspace()->isScrolling(), 10000);
        const QPoint rest = workspace()->documentPosition();
        // The fling carries the page past the 200 px the finger moved, but never past the last
        // position.
        QVERIFY2(rest.y() > 200, qPrintable(QString::number(rest.y())));
        QVERIFY(rest.y() <= workspace()->maximumScrollPosition().y());
        // At rest the scroller's and the document's positions agree.
        QCOMPARE(workspace()->scrollPosition(), rest);
    }

    void flickSurvivesABusyGuiThread()
    {
        // At 40000 px the page is long enough that neither flick reaches its end.
        server_.setRoute("/verylong",
                         "<html><body style='margin:0'><div style='height:40000px'>"
                         "long</div></body></html>");
        loadPage(QStringLiteral("/verylong"));
        // The real clock: the stall is real too.
        workspace()->setInputClock(nullptr);
        const int quiet = flickDistance(100000, 0);
        QVERIFY2(quiet > 1000, qPrintable(QString::number(quiet)));
        QTest::qWait(300); // past the bounce guard, so the next press is a press
        const int busy = flickDistance(200000, 300);
        // A 300 ms stall in the middle of the stroke may change the distance by at most a tenth,
        // e.g. 150 px for a 1500 px flick.
        QVERIFY2(qAbs(busy - quiet) <= quiet / 10,
                 qPrintable(QStringLiteral("quiet %1 px, busy %2 px").arg(quiet).arg(busy)));
    }

    void panIsNoTapForThePage_data()
    {
        QTest::addColumn<QPointF>("stroke");
        QTest::addColumn<int>("pageDowns");
        // The tap row sends press and lift at one point with no moves; the pan row moves 200 px up
        // in ten steps.
        QTest::newRow("tap") << QPointF(0, 0) << 1;
        QTest::newRow("pan") << QPointF(0, -200) << 0;
    }

    void panIsNoTapForThePage()
    {
        QFETCH(QPointF, stroke);
        QFETCH(int, pageDowns);
        server_.setRoute(
            "/downs",
            "<html><body style='margin:0'><table id='t' style='width:100%;height:3000px'>"
            "<tr><td>cell</td></tr></table><script>var downs = 0;"
            "document.addEventListener('mousedown', function() { ++downs; });"
            "</script></body></html>");
        loadPage(QStringLiteral("/downs"));
        QSignalSpy down(workspace(), &WebMain::mouseDown);
        // With a null stroke steps is 0, so the move loop never runs and the stroke is a plain
        // tap.
        drag(QPointF(300, 400), stroke, stroke.isNull() ? 0 : 10, 10, 0);
        QTRY_VERIFY(!workspace()->isScrolling());
        // The page counts its own mousedown events: one for the tap, none for the pan.
        QCOMPARE(view()->page()->mainFrame()->evaluateJavaScript(QStringLiteral("downs")).toInt(),
                 pageDowns);
        // Either way the finger on the page puts the chrome away; only a tap marks the block.
        QCOMPARE(down.count(), 1);
        QCOMPARE(view()->isOutlineOn(), pageDowns > 0);
    }

    void tapReachesThePage()
    {
        server_.setRoute("/count",
                         "<html><body style='margin:0'><div id='b' "
                         "style='height:2000px' onclick='++clicks'></div><script>"
                         "var clicks = 0;</script></body></html>");
        loadPage(QStringLiteral("/count"));
        // Press and lift at one point with no time between them make exactly one click on the
        // page.
        finger(QEvent::GraphicsSceneMousePress, QPointF(300, 300));
        finger(QEvent::GraphicsSceneMouseRelease, QPointF(300, 300));
        QCOMPARE(view()->page()->mainFrame()->evaluateJavaScript(QStringLiteral("clicks")).toInt(),
                 1);
    }

    void viewportHighPagesDoNotGrowWithTheView_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("blockZoom");
        QTest::newRow("landscape") << 1 << false;
        QTest::newRow("portrait") << 0 << false;
        // The block zoom row first zooms into a block by double tap, then makes the same checks.
        QTest::newRow("zoomed block") << 1 << true;
    }

    void viewportHighPagesDoNotGrowWithTheView()
    {
        QFETCH(int, orientation);
        QFETCH(bool, blockZoom);
        // A tab opened while the screen is turned.
        if (orientation == 0) {
            // Rotating before the tab exists lets the tab start out in portrait.
            window_->rotate(0);
            auto* tab = workspace()->addSubWindow(
                new WebView(window_->scene(), workspace(), window_.get()));
            window_->setActiveTab(tab);
        }
        // A page as high as the screen plus a bit: the view grows to it, the page must not grow
        // with the view in turn.
        server_.setRoute("/vh",
                         "<html><body style='margin:0'><div id='d' style='height:100vh'>"
                         "<div id='inner' style='height:100vh'>screen</div>"
                         "<div style='height:100px'>more</div></div></body></html>");
        loadPage(QStringLiteral("/vh"));
        if (blockZoom) {
            finger(QEvent::GraphicsSceneMouseDoubleClick, QPointF(10, 10));
            finger(QEvent::GraphicsSceneMouseRelease, QPointF(10, 10));
            QVERIFY(view()->isBlockZoomShown());
        }
        const QSize first = view()->page()->mainFrame()->contentsSize();
        QSignalSpy grew(view()->page()->mainFrame(), &QWebFrame::contentsSizeChanged);
        (void)grew.wait(500); // a growing page changes size again within a few layouts
        QCOMPARE(view()->page()->mainFrame()->contentsSize(), first);
        // A page that grew along with its view would soon pass 2000 px.
        QVERIFY2(first.height() < 2000, qPrintable(QString::number(first.height())));
        QCOMPARE(view()->size().toSize(), first);
    }

    void textSelectionModeSelectsInsteadOfPanning()
    {
        server_.setRoute("/text",
                         "<html><body style='margin:0'><p id='p' style='font-size:30px'>"
                         "Select these words with a finger</p>"
                         "<div style='height:3000px'></div></body></html>");
        loadPage(QStringLiteral("/text"));
        const QRect words
            = view()->page()->mainFrame()->findFirstElement(QStringLiteral("#p")).geometry();
        // Starts 2 px inside the left edge of the words, at their middle height, mapped to scene
        // coordinates.
        const QPointF from = view()->mapToScene(QPointF(words.left() + 2, words.center().y()));

        // In select mode the drag extends a text selection and the page does not move.
        view()->selectModeToggle();
        drag(from, QPointF(300, 0), 10, 20, 0);
        QVERIFY(!workspace()->isScrolling());
        QCOMPARE(workspace()->documentPosition(), QPoint(0, 0));
        QVERIFY2(view()->page()->selectedText().startsWith(QLatin1String("Select")),
                 qPrintable(view()->page()->selectedText()));

        // Back in panning mode the same stroke pans and selects nothing new.
        view()->selectModeToggle();
        // Clearing the earlier selection lets the last check see only what the pan selects.
        view()->page()->triggerAction(QWebPage::Unselect);
        QPoint held(0, 200);
        drag(from + QPointF(0, 200), QPointF(0, -200), 20, 20, 300, &held);
        QTRY_VERIFY(!workspace()->isScrolling());
        QCOMPARE(workspace()->documentPosition(), QPoint(0, 200));
        QVERIFY(view()->page()->selectedText().isEmpty());
    }

    void holdingTheFingerStillOpensTheContextMenu_data()
    {
        QTest::addColumn<QPointF>("wander");
        QTest::addColumn<bool>("selectMode");
        QTest::addColumn<bool>("opens");
        // A 2 px wander counts as holding still; 60 px counts as panning and cancels the menu.
        QTest::newRow("held still") << QPointF(2, 1) << false << true;
        QTest::newRow("panning") << QPointF(0, -60) << false << false;
        // The menu is the only way out of text selection mode by finger.
        QTest::newRow("held still, selecting text") << QPointF(2, 1) << true << true;
    }

    void holdingTheFingerStillOpensTheContextMenu()
    {
        QFETCH(QPointF, wander);
        QFETCH(bool, selectMode);
        QFETCH(bool, opens);
        server_.setRoute("/holdcount",
                         "<html><body style='margin:0'><div style='height:2000px' "
                         "onclick='++clicks'></div><script>var clicks = 0;"
                         "</script></body></html>");
        loadPage(QStringLiteral("/holdcount"));
        if (selectMode)
            view()->selectModeToggle();
        bool menuShown = false;
        QTimer closer;
        // Every 50 ms notes whether the context menu proxy is visible and closes its widget, so
        // the later checks find no menu left open.
        connect(&closer, &QTimer::timeout, this, [&] {
            if (QGraphicsProxyWidget* proxy = view()->contextMenuProxy()) {
                menuShown = proxy->isVisible();
                proxy->widget()->close();
            }
        });
        closer.start(50);

        finger(QEvent::GraphicsSceneMousePress, QPointF(300, 300));
        now_ += 20;
        finger(QEvent::GraphicsSceneMouseMove, QPointF(300, 300) + wander);
        // The wait is based on the style hints' press-and-hold interval.
        const int hold = QGuiApplication::styleHints()->mousePressAndHoldInterval();
        if (opens)
            (void)QTest::qWaitFor([&] { return menuShown; }, hold + 5000);
        else
            QTest::qWait(hold + 300); // long enough for a menu that should not come
        finger(QEvent::GraphicsSceneMouseRelease, QPointF(300, 300) + wander);
        QCOMPARE(menuShown, opens);
        // Closing the menu also removed its proxy.
        QVERIFY(!view()->contextMenuProxy());
        // Lifting the finger afterwards is no tap.
        QCOMPARE(view()->page()->mainFrame()->evaluateJavaScript(QStringLiteral("clicks")).toInt(),
                 0);
    }

    void holdEndsWithAPopupOrAReleaseElsewhere_data()
    {
        QTest::addColumn<bool>("dropDown");
        QTest::newRow("the page opens a drop-down") << true;
        QTest::newRow("the release goes to another widget") << false;
    }

    void holdEndsWithAPopupOrAReleaseElsewhere()
    {
        QFETCH(bool, dropDown);
        server_.setRoute("/select",
                         "<html><body style='margin:0'><select id='s' style='font-size:30px'>"
                         "<option>one</option><option>two</option></select>"
                         "<div style='height:2000px'></div></body></html>");
        loadPage(QStringLiteral("/select"));
        const QPointF at = view()->mapToScene(QPointF(view()
                                                          ->page()
                                                          ->mainFrame()
                                                          ->findFirstElement(QStringLiteral("#s"))
                                                          .geometry()
                                                          .center()));
        // The press lands on the centre of the select element.
        finger(QEvent::GraphicsSceneMousePress, at);
        QWidget other;
        auto openPopup = [] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget->isVisible() && widget->windowType() == Qt::Popup)
                    return widget;
            }
            return static_cast<QWidget*>(nullptr);
        };
        if (dropDown) {
            // The page's own drop-down opens as a popup window while the finger is still down.
            QTRY_VERIFY(openPopup());
        } else {
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            // The release goes to an unrelated widget instead of the page, so the page never sees
            // the finger lift.
            QApplication::sendEvent(&other, &release);
        }
        const int hold = QGuiApplication::styleHints()->mousePressAndHoldInterval();
        QTest::qWait(hold + 300); // long enough for a menu that should not come
        QVERIFY(!view()->contextMenuProxy());
        // Closes the drop-down so it does not stay open after the test.
        if (QWidget* popup = openPopup())
            popup->close();
    }

    void shorterDocumentKeepsThePositionInside_data()
    {
        QTest::addColumn<bool>("turn");
        QTest::newRow("zoomed out") << false;
        QTest::newRow("turned from portrait to landscape") << true;
    }

    void shorterDocumentKeepsThePositionInside()
    {
        QFETCH(bool, turn);
        // Text that wraps: narrower screens and larger zoom make it longer.
        QByteArray words;
        // 1500 numbered words make one long paragraph whose height follows width and zoom.
        for (int i = 0; i < 1500; ++i)
            words += "word" + QByteArray::number(i) + ' ';
        server_.setRoute("/wrapping", "<html><body><p>" + words + "</p></body></html>");
        if (turn)
            window_->rotate(0);
        loadPage(QStringLiteral("/wrapping"));
        if (!turn)
            view()->setZoomFactor(2.0);
        QTRY_COMPARE(view()->size().toSize(), view()->page()->mainFrame()->contentsSize());
        const int before = view()->size().toSize().height();
        // Asking for the full height scrolls as far down as the document allows.
        workspace()->setScrollPosition(QPoint(0, before));
        QVERIFY(workspace()->documentPosition().y() > 0);

        if (turn)
            window_->rotate(1);
        else
            view()->setZoomFactor(0.5);
        QTRY_COMPARE(view()->size().toSize(), view()->page()->mainFrame()->contentsSize());
        const int after = view()->size().toSize().height();
        // The document shrinks by more than a screen, so the old position now lies below its end.
        QVERIFY2(after + workspace()->size().height() < before,
                 qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
        // Part of the document is on screen, not the empty space below it, and the reader was
        // not sent back to the top.
        const int bottom = qMax(0, after - int(workspace()->size().height()));
        QTRY_VERIFY(workspace()->documentPosition().y() <= bottom);
        QVERIFY(workspace()->documentPosition().y() > 0);
    }

private:
    LocalHttpServer server_;
    std::unique_ptr<Lumora> window_;
    // The scripted input time in ms, read by the workspace through setInputClock.
    qint64 now_ = 0;
};

LUMORA_TEST_MAIN(TestWebMain)
#include "tst_webmain.moc"
