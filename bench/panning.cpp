// Prints what finger scrolling costs on a long page: the time from load start to a view grown to
// its document, the time to draw one screen at positions down the page, and a block zoom and its
// undo. Each figure is a median of several runs, for a page of 1x and of 10x the length.
#include "app/application.h"
#include "app/lumora.h"
#include "benchutil.h"
#include "browser/webmain.h"
#include "browser/webview.h"
#include "localhttpserver.h"
#include "testenvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QWebFrame>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <vector>

// Each figure is the median of five runs; the screen figure pools ten draws per run, so 50 values.
static const int runs = 5;

// Each item is a bordered block with a heading, a paragraph and a two-cell table; the 1x page has
// 200 items and the 10x page 2000.
static QByteArray longPage(int items)
{
    QByteArray body;
    for (int i = 0; i < items; ++i)
        body += "<div class='item'><h2>Story " + QByteArray::number(i)
            + "</h2><p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod "
              "tempor incididunt ut labore et dolore magna aliqua.</p>"
              "<table><tr><td>cell</td><td>cell</td></tr></table></div>";
    return "<html><head><style>.item{margin:8px;padding:8px;border:1px solid #ccc}</style>"
           "</head><body>"
        + body + "</body></html>";
}

// Sends a double-click and then a release to the window's scene at the scene point given, with
// sendEvent delivering each one before it returns.
static void doubleTap(Lumora& window, const QPointF& at)
{
    for (QEvent::Type type :
         { QEvent::GraphicsSceneMouseDoubleClick, QEvent::GraphicsSceneMouseRelease }) {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(at);
        event.setButton(Qt::LeftButton);
        // The double-click reports the left button held; the release reports none held.
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
        QApplication::sendEvent(window.scene(), &event);
    }
}

int main(int argc, char** argv)
{
    TestEnvironment environment;
    initLumoraResources();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));

    LocalHttpServer server;
    if (!server.start())
        return 1;
    // The window may begin loading a page of its own, so the wait below lets that finish, for up
    // to ten seconds, before any timing starts; its result is ignored.
    Lumora window;
    WebView* view = window.activeView();
    WebMain* workspace = window.webMain();
    (void)QTest::qWaitFor([view] { return !view->isLoadStarted(); }, 10000);

    // The columns match the row format printed after each scale.
    std::printf("%-6s %8s %10s %12s %10s %12s\n", "page", "items", "height px", "load+grow ms",
                "screen ms", "block zoom ms");
    for (int scale : { 1, 10 }) {
        const int items = 200 * scale;
        // Each scale gets a route of its own, "/page1" and "/page10".
        const QByteArray path = "/page" + QByteArray::number(scale);
        server.setRoute(path, longPage(items));

        std::vector<double> loads, screens, zooms;
        int height = 0;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer clock;
            clock.start();
            // The spy is made before the load starts so a quick loadFinished is not missed; a wait
            // that times out is not checked and would enter the figure as about 30 seconds.
            QSignalSpy finished(view, &QGraphicsWebView::loadFinished);
            view->loadUrl(server.url(QString::fromLatin1(path)));
            finished.wait(30000);
            loads.push_back(clock.nsecsElapsed() / 1e6);
            // The height kept and printed is the one from the last run.
            height = view->page()->mainFrame()->contentsSize().height();

            // One screen drawn at ten places down the page, as a flick passes them.
            for (int step = 0; step < 10; ++step) {
                // Positions are tenths of the height, product first: for a height of 10000, y is
                // 0, 1000, up to 9000.
                workspace->setScrollPosition(QPoint(0, height * step / 10));
                clock.restart();
                // Grabbing the viewport renders one screen to a pixmap, so the time is the cost of
                // drawing at that position.
                window.view()->viewport()->grab();
                screens.push_back(clock.nsecsElapsed() / 1e6);
            }

            // Scrolled to the middle, a point 60 pixels below the middle of the content is on the
            // screen; the element hit there gives the scene point at its centre.
            workspace->setScrollPosition(QPoint(0, height / 2));
            const QPointF cell
                = view->mapToScene(QPointF(view->page()
                                               ->mainFrame()
                                               ->hitTestContent(QPoint(60, height / 2 + 60))
                                               .boundingRect()
                                               .center()));
            // Both double taps together must emit pageChanged exactly twice; any other count ends
            // the benchmark with status 1.
            QSignalSpy changed(view, &WebView::pageChanged);
            clock.restart();
            doubleTap(window, cell);
            doubleTap(window, QPointF(400, 240));
            // The time covers the zoom and the second tap that undoes it.
            const double elapsed = clock.nsecsElapsed() / 1e6;
            if (changed.count() != 2) {
                std::fprintf(stderr, "the block zoom did not happen\n");
                return 1;
            }
            zooms.push_back(elapsed);
        }
        std::printf("%-6s %8d %10d %12.1f %10.2f %12.1f\n",
                    qPrintable(QStringLiteral("%1x").arg(scale)), items, height, median(loads),
                    median(screens), median(zooms));
    }
    return 0;
}
