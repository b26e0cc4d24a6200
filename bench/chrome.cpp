// Prints the browser's resident memory with 1 and with 4 tabs of the same local page (each
// figure from fresh processes, median of several), and the time from Return in the address
// line to the page's load end for a local page (median of several loads).
#include "addressbar/upperbar.h"
#include "app/application.h"
#include "app/lumora.h"
#include "benchutil.h"
#include "browser/webview.h"
#include "localhttpserver.h"
#include "testenvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <vector>

// Five samples per figure: five child processes for each memory figure, and 2 * 5 + 1 = 11 loads
// for the timing, an odd count so the median is one real sample.
static const int runs = 5;

// About 200 blocks of heading, paragraph and small table, so layout has real work; its byte size
// is printed beside the timing.
static QByteArray samplePage()
{
    QByteArray body;
    for (int i = 0; i < 200; ++i)
        body += "<div class='item'><h2>Story " + QByteArray::number(i)
            + "</h2><p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod "
              "tempor incididunt ut labore et dolore magna aliqua.</p>"
              "<table><tr><td>cell</td><td>cell</td></tr></table></div>";
    return "<html><head><title>Sample</title><style>.item{margin:8px;padding:8px;"
           "border:1px solid #ccc}</style></head><body>"
        + body + "</body></html>";
}

// Done once the view has stopped loading and has an address, or false after 20 s; used before each
// new tab loads the sample page.
static bool waitLoaded(WebView* view)
{
    return QTest::qWaitFor([view] { return !view->isLoadStarted() && !view->url().isEmpty(); },
                           20000);
}

static bool loadInActiveTab(Lumora& window, const QUrl& url)
{
    // The spy is made before goToUrl so a loadFinished that arrives during the call is still
    // counted.
    QSignalSpy finished(window.activeView(), &QGraphicsWebView::loadFinished);
    window.goToUrl(url);
    return finished.wait(20000);
}

// One process: open `tabs` tabs of the page and print the resident memory in kB.
static int measureMemory(int tabs, LocalHttpServer& server)
{
    // Runs only in a child process started with --memory; any timeout returns 1, and the parent
    // then drops that run.
    Lumora window;
    if (!waitLoaded(window.activeView()))
        return 1;
    const QUrl url = server.url(QStringLiteral("/page.html"));
    if (!loadInActiveTab(window, url))
        return 1;
    for (int i = 1; i < tabs; ++i) {
        window.newTabPushed();
        if (!waitLoaded(window.activeView()) || !loadInActiveTab(window, url))
            return 1;
    }
    // Half a second for pending work to settle before memory is read.
    QTest::qWait(500);
    // The figure is the last line of the child's output, which is where the parent reads it.
    std::printf("%ld\n", residentKb());
    return 0;
}

static double memoryMedianMb(const QString& self, int tabs)
{
    std::vector<double> values;
    for (int r = 0; r < runs; ++r) {
        QProcess child;
        // Starts this same executable in memory mode, so each figure comes from a fresh process.
        child.start(self, { QStringLiteral("--memory"), QString::number(tabs) });
        if (!child.waitForFinished(120000) || child.exitCode() != 0)
            continue;
        // Only the last line is read, since the child may print other text first. For example,
        // 153600 kB becomes 150.0 MB.
        const long kb = child.readAllStandardOutput().trimmed().split('\n').last().toLong();
        if (kb > 0)
            values.push_back(kb / 1024.0);
    }
    // -1 when no run gave a figure (timeout, non-zero exit or an unreadable memory value).
    return values.empty() ? -1 : median(values);
}

static double returnToLoadEndMs(LocalHttpServer& server)
{
    Lumora window;
    window.view()->activateWindow();
    // Key clicks only reach the viewport once the window is active.
    if (!QTest::qWaitForWindowActive(window.view()))
        return -1;
    if (!waitLoaded(window.activeView()))
        return -1;
    QWidget* viewport = window.view()->viewport();
    std::vector<double> times;
    for (int r = 0; r < 2 * runs + 1; ++r) {
        // Shows the address line, then Ctrl+A selects its text so the typed address replaces it.
        window.clickShowButton();
        QTest::qWait(50);
        QTest::keyClick(viewport, Qt::Key_A, Qt::ControlModifier);
        // A new query each time so nothing comes from a cache.
        QTest::keyClicks(viewport,
                         QStringLiteral("127.0.0.1:%1/page.html?%2").arg(server.port()).arg(r));
        // The spy and timer start just before Return, so the figure runs from the key press to
        // loadFinished.
        QSignalSpy finished(window.activeView(), &QGraphicsWebView::loadFinished);
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(viewport, Qt::Key_Return);
        if (!finished.wait(20000))
            return -1;
        times.push_back(timer.nsecsElapsed() / 1e6);
        QTest::qWait(100);
    }
    return median(times);
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // TestEnvironment and the local server come first, because each process, parent or child,
    // serves the page from its own server.
    TestEnvironment environment;
    initLumoraResources();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    LocalHttpServer server;
    if (!server.start())
        return 1;
    server.setRoute("/page.html", samplePage());

    const QStringList args = app.arguments();
    // Child mode: measure memory and exit without printing the other figures.
    if (args.size() == 3 && args.at(1) == QLatin1String("--memory"))
        return measureMemory(args.at(2).toInt(), server);

    const QString self = app.applicationFilePath();
    const double one = memoryMedianMb(self, 1);
    const double four = memoryMedianMb(self, 4);
    std::printf("resident memory, 1 tab of the page: %.1f MB (median of %d processes)\n", one,
                runs);
    std::printf("resident memory, 4 tabs of the page: %.1f MB (median of %d processes)\n", four,
                runs);
    // The extra three tabs' cost spread evenly: with 120 MB and 150 MB this prints 10.0 MB.
    std::printf("each further tab: %.1f MB\n", (four - one) / 3);
    std::printf("Return to load end, local page (%d bytes): %.1f ms (median of %d loads)\n",
                int(samplePage().size()), returnToLoadEndMs(server), 2 * runs + 1);
    return 0;
}
