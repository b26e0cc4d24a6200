// Flicks a long reference page in the real main window, with and without a heavy page loading in a
// second tab, beside a bare QGraphicsWebView built here and moved the same way, in one process.
// The finger is a thread that posts the graphics view's mouse events 10 ms apart, stamped with
// the time it made them, as the window system does: a busy GUI thread finds them queued.
// For each case it prints, as medians over the runs: the frames drawn in the 2 s after the
// release, the GUI time per frame (median and 95th percentile: painting the window and handing
// it to the display), the longest time the GUI thread was away from its event loop from press to
// 2 s after release, and the distance travelled (every run's figure too, for the browser).
// The bare view is moved along the path the browser's flick took, once as a document-sized item
// moved with setPos and once as a screen-sized view whose frame is scrolled.
// Run it on an 800 x 480 X display (Xvfb :1 -screen 0 800x480x24; DISPLAY=:1); the offscreen
// platform works too but draws into memory only.
//
//   bench_flick [--docs DIR] [--runs N]
#include "app/application.h"
#include "app/lumora.h"
#include "benchutil.h"
#include "browser/webmain.h"
#include "browser/webview.h"
#include "handheld.h"
#include "localhttpserver.h"
#include "testenvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGraphicsWebView>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QThread>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace {

const int settleMs = 2000;
const int defaultRuns = 5;

// One clock for the finger's stamps and the measurements.
QElapsedTimer& benchClock()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer;
}

double nowMs()
{
    return benchClock().nsecsElapsed() / 1e6;
}

// Times what the GUI thread does: every frame of the watched window (its update request paints
// the dirty widgets and hands the picture to the display) and the longest single dispatch.
class FrameMeter : public QApplication {
public:
    using QApplication::QApplication;

    void start(QWidget* window)
    {
        window_ = window;
        frames_.clear();
        longestMs_ = 0;
        recording_ = true;
    }
    void stop() { recording_ = false; }

    struct Frame {
        double at;
        double ms;
    };
    const std::vector<Frame>& frames() const { return frames_; }
    double longestMs() const { return longestMs_; }

    bool notify(QObject* receiver, QEvent* event) override
    {
        // Other threads (the orientation sampler, the network) dispatch their own events.
        if (!recording_ || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        const QEvent::Type type = event->type();
        const bool outer = depth_++ == 0;
        const double start = nowMs();
        const bool result = QApplication::notify(receiver, event);
        const double ms = nowMs() - start;
        --depth_;
        if (type == QEvent::UpdateRequest && receiver == window_)
            frames_.push_back({ start, ms });
        if (outer)
            longestMs_ = qMax(longestMs_, ms);
        return result;
    }

private:
    QPointer<QWidget> window_;
    bool recording_ = false;
    int depth_ = 0;
    std::vector<Frame> frames_;
    double longestMs_ = 0;
};

FrameMeter* meter()
{
    return static_cast<FrameMeter*>(QCoreApplication::instance());
}

// The finger: press, ten moves 30 px apart up the screen, release, each 10 ms after the last,
// posted to the viewport from its own thread with the time it was made.
class Finger : public QThread {
public:
    Finger(QWidget* viewport, const QPoint& from) : viewport_(viewport), from_(from)
    {
        origin_ = viewport->mapToGlobal(QPoint(0, 0));
    }
    double releasedAt() const { return releasedAt_; }

protected:
    void run() override
    {
        const int steps = 10;
        // A finger moves at its own pace: each event is stamped with the time it was due, even
        // when this thread is woken late on a busy machine.
        const double start = nowMs();
        for (int i = 0; i <= steps + 1; ++i) {
            const QEvent::Type type = i == 0 ? QEvent::MouseButtonPress
                : i > steps                  ? QEvent::MouseButtonRelease
                                             : QEvent::MouseMove;
            const QPoint at = from_ - QPoint(0, 30 * qMin(i, steps));
            auto* event = new QMouseEvent(
                type, QPointF(at), QPointF(at), QPointF(at + origin_), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            const double made = start + 10 * i;
            event->setTimestamp(ulong(made));
            if (type == QEvent::MouseButtonRelease)
                releasedAt_ = made;
            QCoreApplication::postEvent(viewport_, event);
            const double next = start + 10 * (i + 1) - nowMs();
            if (next > 0)
                QThread::usleep(ulong(next * 1000));
        }
    }

private:
    QWidget* viewport_;
    QPoint from_;
    QPoint origin_;
    double releasedAt_ = 0;
};

struct Figures {
    double frames = 0;
    double medianMs = 0;
    double p95Ms = 0;
    double longestMs = 0;
    double distance = 0;
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(std::ceil(p * values.size())) - 1)];
}

Figures figuresOf(const std::vector<FrameMeter::Frame>& frames, double releasedAt, double longestMs,
                  double distance)
{
    std::vector<double> times;
    for (const FrameMeter::Frame& frame : frames) {
        if (frame.at >= releasedAt && frame.at < releasedAt + settleMs)
            times.push_back(frame.ms);
    }
    Figures figures;
    figures.frames = times.size();
    figures.medianMs = times.empty() ? 0 : median(times);
    figures.p95Ms = percentile(times, 0.95);
    figures.longestMs = longestMs;
    figures.distance = distance;
    return figures;
}

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    return QTest::qWaitFor(done, timeoutMs);
}

// The document position over time, from the press: how the bare view is moved.
using Path = std::vector<std::pair<double, int>>;

int positionAt(const Path& path, double t)
{
    int y = path.empty() ? 0 : path.front().second;
    for (const auto& point : path) {
        if (point.first > t)
            break;
        y = point.second;
    }
    return y;
}

// The browser: one flick of the shown tab from the top, the other tab loading heavy if given.
Figures flickBrowser(Lumora& window, WebView* background, const QUrl& heavy, Path* path,
                     double* releasedAfter)
{
    WebMain* workspace = window.webMain();
    workspace->setScrollPosition(QPoint(0, 0));
    QTest::qWait(300);
    QWidget* viewport = window.view()->viewport();
    // Left of the show button's corner, low on the screen.
    const QPoint from = window.view()->mapFromScene(QPointF(200, 400));
    Finger finger(viewport, from);

    path->clear();
    meter()->start(window.view());
    const double pressedAt = nowMs();
    if (!heavy.isEmpty())
        background->load(heavy);
    finger.start();
    // Sampled on every pass of the event loop while the page moves.
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        path->push_back({ nowMs() - pressedAt, workspace->documentPosition().y() });
    });
    sampler.start(4);
    waitFor([&] { return finger.isFinished(); }, 10000);
    const double releasedAt = finger.releasedAt();
    *releasedAfter = releasedAt - pressedAt;
    waitFor([&] { return nowMs() > releasedAt + settleMs; }, settleMs + 10000);
    meter()->stop();
    waitFor([&] { return !workspace->isScrolling(); }, 20000);
    sampler.stop();
    path->push_back({ nowMs() - pressedAt, workspace->documentPosition().y() });
    const double distance = workspace->documentPosition().y();
    if (!heavy.isEmpty())
        waitFor([&] { return !background->isLoadStarted(); }, 30000);
    return figuresOf(meter()->frames(), releasedAt, meter()->longestMs(), distance);
}

// A bare page view in a graphics view of the screen's size, with nothing of ours.
struct BareView {
    QGraphicsScene scene { 0, 0, 800, 480 };
    QGraphicsView view { &scene };
    QGraphicsWebView* page = new QGraphicsWebView;
    QGraphicsWebView* background = new QGraphicsWebView;
    bool documentSized = true;

    BareView()
    {
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setGeometry(0, 0, 800, 480);
        page->setGeometry(QRectF(0, 0, 800, 480));
        page->page()->setPreferredContentsSize(QSize(800, 480));
        scene.addItem(page);
        background->setGeometry(QRectF(0, 0, 800, 480));
        background->hide();
        scene.addItem(background);
    }

    bool load(const QUrl& url)
    {
        QSignalSpy finished(page, &QGraphicsWebView::loadFinished);
        page->load(url);
        return finished.wait(30000) && finished.last().at(0).toBool();
    }

    void setDocumentSized(bool sized)
    {
        documentSized = sized;
        page->page()->mainFrame()->setScrollPosition(QPoint(0, 0));
        page->setPos(0, 0);
        const QSize contents = page->page()->mainFrame()->contentsSize();
        page->setGeometry(QRectF(QPointF(0, 0), sized ? QSizeF(contents) : QSizeF(800, 480)));
        page->page()->setPreferredContentsSize(QSize(800, 480));
    }

    void moveTo(int y)
    {
        if (documentSized)
            page->setPos(0, -y);
        else
            page->page()->mainFrame()->setScrollPosition(QPoint(0, y));
    }
};

// The bare view moved along path, the same way in time, with the same background load.
Figures flickBare(BareView& bare, const Path& path, double releasedAfter, const QUrl& heavy)
{
    bare.moveTo(0);
    QTest::qWait(300);
    QSignalSpy backgroundDone(bare.background, &QGraphicsWebView::loadFinished);
    meter()->start(&bare.view);
    const double pressedAt = nowMs();
    if (!heavy.isEmpty())
        bare.background->load(heavy);
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout,
                     [&] { bare.moveTo(positionAt(path, nowMs() - pressedAt)); });
    tick.start(16);
    const double releasedAt = pressedAt + releasedAfter;
    waitFor([&] { return nowMs() > releasedAt + settleMs; }, settleMs + 10000);
    meter()->stop();
    tick.stop();
    if (!heavy.isEmpty() && backgroundDone.isEmpty())
        (void)backgroundDone.wait(30000);
    return figuresOf(meter()->frames(), releasedAt, meter()->longestMs(), positionAt(path, 1e9));
}

struct Series {
    std::vector<Figures> runs;
    Figures medians() const
    {
        auto of = [this](double Figures::*field) {
            std::vector<double> values;
            for (const Figures& run : runs)
                values.push_back(run.*field);
            return median(values);
        };
        Figures m;
        m.frames = of(&Figures::frames);
        m.medianMs = of(&Figures::medianMs);
        m.p95Ms = of(&Figures::p95Ms);
        m.longestMs = of(&Figures::longestMs);
        m.distance = of(&Figures::distance);
        return m;
    }
};

void printRow(const char* what, const Series& series, bool everyDistance)
{
    if (series.runs.empty())
        return;
    const Figures m = series.medians();
    std::printf("  %-34s %7.0f %9.2f %9.2f %10.1f %9.0f", what, m.frames, m.medianMs, m.p95Ms,
                m.longestMs, m.distance);
    if (everyDistance) {
        std::printf("   (");
        for (size_t i = 0; i < series.runs.size(); ++i)
            std::printf("%s%.0f", i ? " " : "", series.runs[i].distance);
        std::printf(")");
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    TestEnvironment environment;
    initLumoraResources();
    FrameMeter app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    benchClock();

    QString docs = handheld::defaultDocs();
    int runs = defaultRuns;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--docs"))
            docs = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--runs"))
            runs = qMax(1, args.at(i + 1).toInt());
    }
    const QString heavyPage = QStringLiteral("genindex-all.html");
    if (!handheld::checkDocs(docs, QStringLiteral("library/stdtypes.html"))
        || !handheld::checkDocs(docs, heavyPage)) {
        std::printf("skipped: the reference pages are missing\n");
        return 0;
    }

    // The pages as they come, from a local server: Python's reference, and Qt's QString page
    // when Qt's documentation is installed.
    LocalHttpServer server;
    if (!server.start())
        return 1;
    handheld::serveDirectory(server, docs);
    struct Page {
        QString name;
        QUrl url;
    };
    std::vector<Page> pages { { QStringLiteral("stdtypes.html"),
                                server.url(QStringLiteral("/library/stdtypes.html")) } };
    const QString qtDocs = QStringLiteral("/usr/share/qt5/doc/qtcore");
    LocalHttpServer qtServer;
    if (QFileInfo(qtDocs + QStringLiteral("/qstring.html")).isFile() && qtServer.start()) {
        handheld::serveDirectory(qtServer, qtDocs);
        pages.push_back(
            { QStringLiteral("qstring.html"), qtServer.url(QStringLiteral("/qstring.html")) });
    } else {
        std::printf("qstring.html skipped: no Qt documentation in %s (apt-get install "
                    "qtbase5-doc-html)\n",
                    qPrintable(qtDocs));
    }

    Lumora window;
    window.view()->activateWindow();
    WebView* shown = window.activeView();
    (void)waitFor([shown] { return !shown->isLoadStarted(); }, 10000);
    window.newTabPushed();
    WebView* background = window.activeView();
    (void)waitFor([background] { return !background->isLoadStarted(); }, 10000);
    window.setActiveTab(shown);
    BareView bare;

    const QScreen* screen = QGuiApplication::primaryScreen();
    std::printf("platform %s, screen %dx%d, %d runs; medians over the runs\n",
                qPrintable(QGuiApplication::platformName()), screen->size().width(),
                screen->size().height(), runs);
    for (const Page& page : pages) {
        QSignalSpy finished(shown, &QGraphicsWebView::loadFinished);
        window.goToUrl(page.url);
        if (!finished.wait(30000)) {
            std::fprintf(stderr, "%s did not load\n", qPrintable(page.name));
            return 1;
        }
        (void)waitFor(
            [&] { return shown->size().toSize() == shown->page()->mainFrame()->contentsSize(); },
            5000);
        if (!bare.load(page.url))
            return 1;
        const int height = shown->page()->mainFrame()->contentsSize().height();

        Series browserQuiet, browserLoaded, bareItemQuiet, bareItemLoaded, bareScrolledQuiet,
            bareScrolledLoaded;
        for (int run = 0; run < runs; ++run) {
            const QUrl heavy = server.url(QStringLiteral("/%1?run=%2").arg(heavyPage).arg(run));
            const QUrl bareHeavy
                = server.url(QStringLiteral("/%1?bare=%2").arg(heavyPage).arg(run));
            for (bool loaded : { false, true }) {
                bare.view.hide();
                window.view()->showFullScreen();
                Path path;
                double releasedAfter = 0;
                const Figures browser = flickBrowser(window, background, loaded ? heavy : QUrl(),
                                                     &path, &releasedAfter);
                (loaded ? browserLoaded : browserQuiet).runs.push_back(browser);
                window.view()->hide();
                bare.view.show();
                for (bool sized : { true, false }) {
                    bare.setDocumentSized(sized);
                    const Figures figures
                        = flickBare(bare, path, releasedAfter, loaded ? bareHeavy : QUrl());
                    Series& series = sized ? (loaded ? bareItemLoaded : bareItemQuiet)
                                           : (loaded ? bareScrolledLoaded : bareScrolledQuiet);
                    series.runs.push_back(figures);
                }
            }
        }
        window.view()->showFullScreen();
        bare.view.hide();

        std::printf("\n%s, %d px high\n", qPrintable(page.name), height);
        std::printf("  %-34s %7s %9s %9s %10s %9s\n", "", "frames", "median ms", "p95 ms",
                    "stall ms", "px");
        printRow("Lumora", browserQuiet, true);
        printRow("Lumora, other tab loading", browserLoaded, true);
        printRow("bare item moved with setPos", bareItemQuiet, false);
        printRow("bare item, other view loading", bareItemLoaded, false);
        printRow("bare view scrolled", bareScrolledQuiet, false);
        printRow("bare view scrolled, other loading", bareScrolledLoaded, false);
        const double ratio = bareItemQuiet.medians().medianMs > 0
            ? browserQuiet.medians().medianMs / bareItemQuiet.medians().medianMs
            : 0;
        std::printf("  median frame, Lumora / bare item: %.2fx\n", ratio);
    }
    return 0;
}
