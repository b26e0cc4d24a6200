/*
 * Qt Test cases that drive a Lumora browser window through taps and key clicks on its graphics
 * view, against pages from a local HTTP server and a silent TCP listener that keeps a load
 * running. Each test builds its own window through openWindow, which waits until the first tab has
 * finished showing the help page, and init resets the test environment before every test. The
 * helpers tap scene items, bring back the hidden controls, type into the address field and wait
 * for loadFinished. The tests then check the address bar's button states, the tab limit, thumbnail
 * tiles, the history buttons, the zoom slider, and the layout after rotation and full-screen
 * switches.
 */
#include "addressbar/addressbar.h"
#include "addressbar/upperbar.h"
#include "app/buttonbar.h"
#include "app/lumora.h"
#include "app/paths.h"
#include "app/uibutton.h"
#include "bookmarks/treemodel.h"
#include "browser/thumbnail.h"
#include "browser/thumbnailpanel.h"
#include "browser/webmain.h"
#include "browser/webview.h"
#include "browser/zoomslider.h"
#include "localhttpserver.h"
#include "lumoratest.h"
#include "scenetap.h"

#include <QGraphicsProxyWidget>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTcpServer>
#include <QWebFrame>
#include <QWebHistory>

// The browser window against pages of a local server, driven by taps and keys in the scene.
class TestNavigation : public QObject {
    Q_OBJECT

private:
    // Serves the routes registered in initTestCase; tests also ask it how many requests reached a
    // route.
    LocalHttpServer server_;
    // Accepts connections and never answers: a load from it keeps running.
    QTcpServer silent_;

    // Title and heading both carry title, and body follows the heading; page("Third") gives a page
    // titled and headed Third with nothing else.
    static QByteArray page(const char* title, const QByteArray& body = QByteArray())
    {
        return "<html><head><title>" + QByteArray(title) + "</title></head><body><h1>"
            + QByteArray(title) + "</h1>" + body + "</body></html>";
    }

    // The help page has finished loading from its file (showing it starts with a plain setHtml).
    static bool helpShown(WebView* view)
    {
        // The url check rules out the moment just after the plain setHtml, when no load runs yet;
        // the load check rules out a file load that is still in progress.
        return !view->isLoadStarted() && view->url() == QUrl::fromLocalFile(Paths::helpPageFile());
    }

    // A window whose first tab has finished showing the help page.
    static std::unique_ptr<Lumora> openWindow()
    {
        auto window = std::make_unique<Lumora>();
        QGraphicsView* view = window->view();
        view->activateWindow();
        // A failure here only warns, so the test goes on and fails at its own checks.
        if (!QTest::qWaitForWindowActive(view))
            qWarning("window not active");
        // Waits up to 10000 ms for the first tab.
        const bool ready = QTest::qWaitFor([&] { return helpShown(window->activeView()); }, 10000);
        if (!ready)
            qWarning("the first tab did not finish loading");
        return window;
    }

    static void tap(Lumora& window, QGraphicsItem* item) { SceneTap::tap(window.view(), item); }

    // Taps the show button once it is back (the bar hides over a moment after a load) and
    // waits for the controls.
    static bool showControls(Lumora& window)
    {
        // qWaitFor uses its default timeout here; false at either wait lets the caller fail
        // through QVERIFY.
        if (!QTest::qWaitFor([&] { return window.showButton()->isVisible(); }))
            return false;
        tap(window, window.showButton());
        return QTest::qWaitFor([&] {
            return !window.upperBar()->addressBarHidden() && window.buttonBar()->isShown();
        });
    }

    // isVisibleTo asks whether the button would show with the bar, so it holds apart from whether
    // the bar itself is on screen.
    static bool visibleInBar(UIButton* button, UpperBar* bar) { return button->isVisibleTo(bar); }

    static void typeAddress(Lumora& window, const QString& text)
    {
        QWidget* viewport = window.view()->viewport();
        // Ctrl+A selects the whole field, so the typed text replaces the current address instead
        // of adding to it; the keys go to the viewport, which hands them to the scene's focused
        // item.
        QTest::keyClick(viewport, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(viewport, text);
    }

    // Loads url in the active tab and waits for its end.
    static bool load(Lumora& window, const QUrl& url)
    {
        // The spy exists before goToUrl, so a load that ends at once is still caught; any
        // loadFinished counts, whether it reports success or not.
        QSignalSpy finished(window.activeView(), &QGraphicsWebView::loadFinished);
        window.goToUrl(url);
        return finished.wait(10000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(server_.start());
        // Port 0 lets the system pick a free port; its number goes into the hanging page's image
        // address below.
        QVERIFY(silent_.listen(QHostAddress::LocalHost, 0));
        server_.setRoute("/page.html", page("First", "<a href='/second.html'>on</a>"));
        server_.setRoute("/second.html", page("Second"));
        server_.setRoute("/third.html", page("Third"));
        server_.setRoute("/red.html",
                         "<html><body style='margin:0;background:#ff0000'>"
                         "<div style='height:3000px'></div></body></html>");
        // The image comes from the listener that never answers, so this page's load stays running
        // until something stops it.
        server_.setRoute("/hanging.html",
                         page("Hanging",
                              "<img src='http://127.0.0.1:"
                                  + QByteArray::number(silent_.serverPort()) + "/never.png'>"));
    }

    // Runs before every test function, so each starts from the same settings.
    void init() { TestEnvironment::current()->reset(); }

    void typedAddressLoadsOnReturn()
    {
        auto window = openWindow();
        UpperBar* bar = window->upperBar();
        // Once the help page has loaded, the address bar starts hidden.
        QVERIFY(bar->addressBarHidden());
        tap(*window, window->showButton());
        QVERIFY(!bar->addressBarHidden());
        QTRY_VERIFY(window->buttonBar()->isShown() && window->buttonBar()->isVisible());
        QVERIFY(!window->showButton()->isVisible());

        QSignalSpy finished(window->activeView(), &QGraphicsWebView::loadFinished);
        // The address is typed without a scheme; the checks below expect the full URL that
        // server_.url builds.
        typeAddress(*window, QStringLiteral("127.0.0.1:%1/page.html").arg(server_.port()));
        QTest::keyClick(window->view()->viewport(), Qt::Key_Return);
        QVERIFY(finished.wait(10000));
        // The first argument of loadFinished is its success flag.
        QCOMPARE(finished.last().at(0).toBool(), true);
        // Exactly one request: typing and Return started a single load.
        QCOMPARE(server_.requestsFor("/page.html").size(), 1);

        const QString full = server_.url(QStringLiteral("/page.html")).toString();
        QCOMPARE(window->activeView()->url().toString(), full);
        QCOMPARE(bar->addressBar()->text(), full);
        QVERIFY(visibleInBar(bar->reloadButton(), bar));
        QVERIFY(!visibleInBar(bar->goButton(), bar));
        QVERIFY(!visibleInBar(bar->stopButton(), bar));
        // The view's button state has to agree with the button the bar shows.
        QCOMPARE(window->activeView()->buttonState(), int(WebView::ReloadState));
        // The load end put the controls away and brought back the button that shows them.
        QTRY_VERIFY(bar->addressBarHidden());
        QTRY_VERIFY(window->showButton()->isVisible());
        QTRY_VERIFY(!window->buttonBar()->isVisible());
    }

    void editingTheAddressOffersGoOrReload()
    {
        auto window = openWindow();
        QVERIFY(load(*window, server_.url(QStringLiteral("/page.html"))));
        UpperBar* bar = window->upperBar();
        QVERIFY(showControls(*window));
        QVERIFY(visibleInBar(bar->reloadButton(), bar));
        // End puts the cursor after the address, so X changes the text and the bar offers Go;
        // Backspace restores the loaded address and Reload returns.
        QTest::keyClick(window->view()->viewport(), Qt::Key_End);
        QTest::keyClick(window->view()->viewport(), Qt::Key_X);
        QVERIFY(visibleInBar(bar->goButton(), bar));
        QCOMPARE(window->activeView()->buttonState(), int(WebView::GoState));
        QTest::keyClick(window->view()->viewport(), Qt::Key_Backspace);
        QVERIFY(visibleInBar(bar->reloadButton(), bar));
        QCOMPARE(window->activeView()->buttonState(), int(WebView::ReloadState));
    }

    void typingStopsARunningLoad()
    {
        auto window = openWindow();
        WebView* view = window->activeView();
        UpperBar* bar = window->upperBar();
        QSignalSpy finished(view, &QGraphicsWebView::loadFinished);
        window->goToUrl(server_.url(QStringLiteral("/hanging.html")));
        QTRY_VERIFY(view->isLoadStarted());
        // A load in progress shows the address bar with the stop button.
        QTRY_VERIFY(!bar->addressBarHidden());
        QVERIFY(visibleInBar(bar->stopButton(), bar));
        QVERIFY(window->isLoading());
        // Waits until the page request has reached the server, so the stop below hits a load that
        // is really pending.
        QTRY_VERIFY(!server_.requestsFor("/hanging.html").isEmpty());

        // The tap gives the address field focus, so the following key goes into it.
        tap(*window, bar->addressProxy());
        QTest::keyClick(window->view()->viewport(), Qt::Key_H);
        QTRY_VERIFY(!view->isLoadStarted());
        // A load stopped this way still emits loadFinished.
        QVERIFY(!finished.isEmpty());
        QVERIFY(!window->isLoading());
    }

    void stopButtonStopsAndHides()
    {
        auto window = openWindow();
        WebView* view = window->activeView();
        UpperBar* bar = window->upperBar();
        window->goToUrl(server_.url(QStringLiteral("/hanging.html")));
        QTRY_VERIFY(view->isLoadStarted() && !bar->addressBarHidden());
        QTRY_VERIFY(!server_.requestsFor("/hanging.html").isEmpty());
        tap(*window, bar->stopButton());
        QTRY_VERIFY(!view->isLoadStarted());
        // Checked without waiting: the bar is already hidden once the load has stopped.
        QVERIFY(bar->addressBarHidden());
    }

    void atMostFourTabsAndNeverNone()
    {
        auto window = openWindow();
        UpperBar* bar = window->upperBar();
        QVERIFY(showControls(*window));
        QVERIFY(visibleInBar(bar->newTabButton(), bar));
        // Five taps against a limit of four tabs: the fifth must add nothing, as the counts of 4
        // below show.
        for (int i = 0; i < 5; ++i) {
            // Each new tab's help page load can put the bar away again, so the controls are
            // brought back first.
            if (bar->addressBarHidden())
                QVERIFY(showControls(*window));
            QVERIFY(visibleInBar(bar->newTabButton(), bar));
            tap(*window, bar->newTabButton());
            QTRY_VERIFY(helpShown(window->activeView()));
        }
        QCOMPARE(window->webMain()->subWindowList().size(), 4);
        QCOMPARE(bar->thumbNailPanel()->count(), 4);
        // New tabs show the help page while no start page is set.
        QCOMPARE(window->activeView()->url(), QUrl::fromLocalFile(Paths::helpPageFile()));

        // Closing goes through closeTabPushed directly, with no tap.
        while (window->webMain()->subWindowList().size() > 1)
            window->closeTabPushed();
        QCOMPARE(bar->thumbNailPanel()->count(), 1);
        // Closing the only tab leaves one tab that is still shown.
        window->closeTabPushed();
        QCOMPARE(window->webMain()->subWindowList().size(), 1);
        QVERIFY(window->activeView());
        QVERIFY(window->activeView()->isVisible());
    }

    void thumbnailsSwitchAndClose()
    {
        auto window = openWindow();
        UpperBar* bar = window->upperBar();
        QVERIFY(load(*window, server_.url(QStringLiteral("/page.html"))));
        WebView* first = window->activeView();
        window->newTabPushed();
        QVERIFY(load(*window, server_.url(QStringLiteral("/second.html"))));
        WebView* second = window->activeView();
        window->newTabPushed();
        QVERIFY(load(*window, server_.url(QStringLiteral("/third.html"))));
        WebView* third = window->activeView();
        QVERIFY(first != second && second != third);
        // Only the active tab's tile shows its delete mark.
        QVERIFY(third->thumbnail()->deleteMark()->isVisibleTo(third->thumbnail()));
        QVERIFY(!first->thumbnail()->deleteMark()->isVisibleTo(first->thumbnail()));

        // Another tab's tile switches to it and rewires the address bar to it.
        QVERIFY(showControls(*window));
        QVERIFY(bar->thumbNailPanel()->isVisible());
        // A tap on a tile that is not active switches to its tab instead of closing it.
        tap(*window, first->thumbnail());
        QCOMPARE(window->activeView(), first);
        QVERIFY(first->isVisible());
        QVERIFY(!third->isVisible());
        QCOMPARE(bar->addressBar()->text(), server_.url(QStringLiteral("/page.html")).toString());
        QVERIFY(first->thumbnail()->deleteMark()->isVisibleTo(first->thumbnail()));
        QVERIFY(!third->thumbnail()->deleteMark()->isVisibleTo(third->thumbnail()));

        // The active tab's tile closes it; the most recently added other tab comes up.
        QPointer<WebView> closed = first;
        // The same tile is active now, so this tap closes its tab; the QPointer goes null once the
        // view is deleted, and QTRY_VERIFY allows for that to come later.
        tap(*window, first->thumbnail());
        QTRY_VERIFY(!closed);
        QCOMPARE(window->webMain()->subWindowList().size(), 2);
        QCOMPARE(bar->thumbNailPanel()->count(), 2);
        // third was added after second, so it is the one that comes up.
        QCOMPARE(window->activeView(), third);
        QVERIFY(third->isVisible());
        QCOMPARE(bar->addressBar()->text(), server_.url(QStringLiteral("/third.html")).toString());

        // A background tab finishing a load does not hide the address bar in front.
        if (bar->addressBarHidden())
            QVERIFY(showControls(*window));
        QSignalSpy secondDone(second, &QGraphicsWebView::loadFinished);
        // second stays in the background while it loads.
        second->loadUrl(server_.url(QStringLiteral("/page.html")));
        QVERIFY(secondDone.wait(10000));
        QVERIFY(!bar->addressBarHidden());
        QCOMPARE(bar->addressBar()->text(), server_.url(QStringLiteral("/third.html")).toString());
    }

    void tileShowsThePage()
    {
        auto window = openWindow();
        ThumbNail* tile = window->activeView()->thumbnail();
        QVERIFY(load(*window, server_.url(QStringLiteral("/red.html"))));
        // The tile picture is 150 by 75, so (75, 37) lies near its middle; the all-red page must
        // give a strongly red, barely green pixel there.
        QCOMPARE(tile->pixmap().size(), QSize(150, 75));
        const QColor centre = tile->pixmap().toImage().pixelColor(75, 37);
        QVERIFY2(centre.red() > 200 && centre.green() < 60, qPrintable(centre.name()));
        // The tile stays the tile's size, the picture inside its frame.
        QCOMPARE(tile->size(), QSizeF(170, 95));
    }

    void backAndForwardFollowTheHistory()
    {
        auto window = openWindow();
        UIButton* back = window->backButton();
        UIButton* forward = window->forwardButton();
        QVERIFY(load(*window, server_.url(QStringLiteral("/page.html"))));
        QVERIFY(load(*window, server_.url(QStringLiteral("/second.html"))));
        // After two loads only back has somewhere to go.
        QVERIFY(back->isEnabled());
        QVERIFY(!forward->isEnabled());

        // The spy is made before the tap; false if the controls never show, the button never
        // accepts input, or no load ends within 10000 ms.
        auto tapBarButton = [&](UIButton* button) {
            QSignalSpy finished(window->activeView(), &QGraphicsWebView::loadFinished);
            if (!showControls(*window) || !QTest::qWaitFor([&] { return button->acceptsInput(); }))
                return false;
            tap(*window, button);
            return finished.wait(10000);
        };
        QVERIFY(tapBarButton(back));
        QCOMPARE(window->activeView()->url(), server_.url(QStringLiteral("/page.html")));
        QVERIFY(back->isEnabled());
        QVERIFY(forward->isEnabled());
        // The load end puts the button bar away again.
        QTRY_VERIFY(!window->buttonBar()->isVisible());

        QVERIFY(tapBarButton(forward));
        QCOMPARE(window->activeView()->url(), server_.url(QStringLiteral("/second.html")));
        QVERIFY(!forward->isEnabled());
        // The dimmed look is checked pixel for pixel against the resource image.
        QCOMPARE(forward->pixmap().toImage(),
                 QPixmap(QStringLiteral(":/buttons/data/png/forward_dimmed.png")).toImage());

        // The buttons follow the shown tab through an open, a switch and a close.
        WebView* first = window->activeView();
        // True when both buttons match the history of whichever tab is active at the call.
        auto followsShownTab = [&] {
            QWebHistory* history = window->activeView()->history();
            return back->isEnabled() == history->canGoBack()
                && forward->isEnabled() == history->canGoForward();
        };
        window->newTabPushed();
        WebView* second = window->activeView();
        QVERIFY(first != second);
        // The new tab's help page load has to end before its history is compared.
        QTRY_VERIFY(!second->isLoadStarted());
        QVERIFY(followsShownTab());
        QVERIFY(load(*window, server_.url(QStringLiteral("/page.html"))));
        QVERIFY(load(*window, server_.url(QStringLiteral("/third.html"))));
        QSignalSpy wentBack(second, &QGraphicsWebView::loadFinished);
        // second's history runs help page, page, third, so going back lands on page and leaves
        // somewhere to go forward.
        second->back();
        QVERIFY(wentBack.wait(10000));
        QVERIFY(forward->isEnabled());
        // first sits at the end of its history after the forward above, so forward is disabled for
        // it.
        window->setActiveTab(first);
        QVERIFY(followsShownTab());
        QVERIFY(!forward->isEnabled());
        window->setActiveTab(second);
        QVERIFY(forward->isEnabled());
        // Closes second, the active tab, which brings first back.
        window->closeTabPushed();
        QCOMPARE(window->activeView(), first);
        QVERIFY(followsShownTab());
        QVERIFY(back->isEnabled());
        QVERIFY(!forward->isEnabled());
    }

    void zoomSliderPreviewsThenSets()
    {
        auto window = openWindow();
        QVERIFY(load(*window, server_.url(QStringLiteral("/page.html"))));
        WebView* view = window->activeView();
        ZoomSlider* slider = window->zoomSlider();
        QVERIFY(!slider->isVisible());
        // The vertical show button brings up the slider and hides itself.
        tap(*window, window->verticalShowButton());
        QVERIFY(slider->isVisible());
        QVERIFY(!window->verticalShowButton()->isVisible());
        QCOMPARE(slider->value(), 100);

        // The style option mirrors the vertical slider, with upsideDown set so the maximum is at
        // the top; subControlRect then gives the handle's rectangle in slider coordinates, and its
        // centre is the press point.
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = Qt::Vertical;
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        option.upsideDown = true;
        const QPoint handle
            = slider->style()
                  ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
                  .center();
        QGraphicsProxyWidget* proxy = slider->graphicsProxyWidget();
        QVERIFY(proxy);
        // Maps a slider point through its proxy into the scene and then into view coordinates.
        auto onScreen = [&](const QPoint& p) {
            return window->view()->mapFromScene(proxy->mapToScene(QPointF(p)));
        };
        QWidget* viewport = window->view()->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, onScreen(handle));
        QPoint at = handle;
        // Moves up one pixel at a time until the position reaches 180 or the top is hit; each step
        // goes out twice, through QTest::mouseMove and as a MouseMove event carrying the held left
        // button.
        while (slider->sliderPosition() < 180 && at.y() > 0) {
            at.ry() -= 1;
            QTest::mouseMove(viewport, onScreen(at));
            QMouseEvent move(QEvent::MouseMove, onScreen(at), Qt::LeftButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
        }
        const int dragged = slider->sliderPosition();
        // The range 180 to 182 allows one pixel step to pass more than one value.
        QVERIFY2(dragged >= 180 && dragged <= 182, qPrintable(QString::number(dragged)));
        // While dragging only the picture is scaled; the page keeps its zoom.
        QCOMPARE(view->zoomFactor(), 1.0);
        // The preview is a plain scale: a drag to 181 gives a scale of 1.81.
        QCOMPARE(view->scale(), dragged / 100.0);

        QTest::mouseRelease(viewport, Qt::LeftButton, {}, onScreen(at));
        // The release turns the dragged value into the page zoom factor and resets the scale.
        QCOMPARE(qRound(view->zoomFactor() * 100), dragged);
        QCOMPARE(view->scale(), 1.0);
        QCOMPARE(slider->value(), dragged);

        // A tap on the page puts the slider away again.
        window->hideZoom();
        QVERIFY(!slider->isVisible());
        QVERIFY(window->verticalShowButton()->isVisible());
    }

    void zoomEvents()
    {
        auto window = openWindow();
        WebView* view = window->activeView();
        MovingZoomSliderEvent moving(150);
        // Sent straight to the window: moving to 150 only scales the view by 1.5, and the level
        // change to 120 below sets the zoom factor to 1.2 and resets the scale.
        QApplication::sendEvent(window.get(), &moving);
        QCOMPARE(view->scale(), 1.5);
        ZoomLevelChangedEvent changed(120);
        QApplication::sendEvent(window.get(), &changed);
        QCOMPARE(qRound(view->zoomFactor() * 100), 120);
        QCOMPARE(view->scale(), 1.0);

        // The engine keeps the factor as a float: switching tabs must not nudge the slider down.
        for (int percent : { 180, 110, 230 }) {
            ZoomLevelChangedEvent set(percent);
            QApplication::sendEvent(window.get(), &set);
            window->newTabPushed();
            WebView* extra = window->activeView();
            window->setActiveTab(view);
            QCOMPARE(window->zoomSlider()->value(), percent);
            window->setActiveTab(extra);
            window->closeTabPushed();
            QCOMPARE(window->activeView(), view);
        }
    }

    void homeShowsBlankPage()
    {
        // Without a home page: the help page is the home bookmark until bookmarks are cleared.
        TreeModel().clearAll();
        auto window = openWindow();
        QVERIFY(load(*window, server_.url(QStringLiteral("/page.html"))));
        QVERIFY(showControls(*window));
        QTRY_VERIFY(window->homeButton()->acceptsInput());
        tap(*window, window->homeButton());
        // Home shows a page with no text at all, and the previous page's content is gone.
        QTRY_VERIFY(window->activeView()->page()->mainFrame()->toPlainText().trimmed().isEmpty());
        QVERIFY(!window->activeView()->page()->mainFrame()->toHtml().contains("First"));
    }

    void relayoutFollowsTheScene_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSizeF>("scene");
        QTest::newRow("portrait") << 0 << QSizeF(480, 800);
        QTest::newRow("landscape") << 1 << QSizeF(800, 480);
    }

    void relayoutFollowsTheScene()
    {
        QFETCH(int, orientation);
        QFETCH(QSizeF, scene);
        auto window = openWindow();
        // The landscape row starts from portrait, so rotate(1) comes after rotate(0).
        if (orientation == 1)
            window->rotate(0);
        window->rotate(orientation);
        QCOMPARE(window->scene()->sceneRect().size(), scene);
        const qreal w = scene.width(), h = scene.height();
        // The button bar takes the bottom fifth: in portrait 480 by 800 that is y 640 and height
        // 160.
        QCOMPARE(window->buttonBar()->geometry(), QRectF(0, h - h / 5, w, h / 5));
        QCOMPARE(window->upperBar()->geometry().width(), w);
        QCOMPARE(window->showButton()->pos().x(), w / 2);
        QCOMPARE(window->verticalShowButton()->pos().y(), h / 2);
        const QRect slider = window->zoomSlider()->geometry();
        // QRect's right edge is inclusive, hence the +1: the slider ends 10 px from the scene's
        // right side, and its height is h / 1.5, so 533 in portrait.
        QCOMPARE(slider.right() + 1, int(w) - 10);
        QCOMPARE(slider.height(), int(h / 1.5));
        QVERIFY(slider.top() >= 0 && slider.bottom() < h);
        // The thumbnail panel uses two rows only in portrait.
        QCOMPARE(window->upperBar()->thumbNailPanel()->twoRows(), orientation == 0);
    }

    void fullScreenSwitchRefitsTheChrome_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSizeF>("windowed");
        QTest::addColumn<QSizeF>("full");
        // The windowed scene is 56 px smaller than full screen along one side: the height in
        // landscape, the width in portrait.
        QTest::newRow("landscape") << 1 << QSizeF(800, 424) << QSizeF(800, 480);
        QTest::newRow("portrait") << 0 << QSizeF(424, 800) << QSizeF(480, 800);
    }

    void fullScreenSwitchRefitsTheChrome()
    {
        QFETCH(int, orientation);
        QFETCH(QSizeF, windowed);
        QFETCH(QSizeF, full);
        auto window = openWindow();
        window->rotate(orientation);
        // Twice round: the switch keeps the orientation every time.
        for (int round = 0; round < 2; ++round) {
            window->setFullScreen(false);
            QCOMPARE(window->scene()->sceneRect(), QRectF(QPointF(0, 0), windowed));
            QCOMPARE(window->buttonBar()->geometry().bottom(), windowed.height());
            QCOMPARE(window->buttonBar()->geometry().width(), windowed.width());
            QCOMPARE(window->upperBar()->geometry().width(), windowed.width());
            QCOMPARE(window->webMain()->geometry(), QRectF(QPointF(0, 0), windowed));
            QCOMPARE(window->zoomSlider()->height(), int(windowed.height() / 1.5));
            // The show button's bottom edge sits on the scene's bottom edge.
            QCOMPARE(window->showButton()->pos().y() + window->showButton()->size().height(),
                     windowed.height());
            window->setFullScreen(true);
            QCOMPARE(window->scene()->sceneRect(), QRectF(QPointF(0, 0), full));
            QCOMPARE(window->buttonBar()->geometry().bottom(), full.height());
            QCOMPARE(window->buttonBar()->geometry().width(), full.width());
            QCOMPARE(window->zoomSlider()->height(), int(full.height() / 1.5));
        }

        // zoomToggle shows the slider the first time and hides it the second, with the vertical
        // show button the other way round.
        window->zoomToggle();
        QVERIFY(window->zoomSlider()->isVisible());
        QVERIFY(!window->verticalShowButton()->isVisible());
        window->zoomToggle();
        QVERIFY(!window->zoomSlider()->isVisible());
        QVERIFY(window->verticalShowButton()->isVisible());
    }
};

LUMORA_TEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
