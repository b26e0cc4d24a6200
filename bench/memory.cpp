// Resident memory of the browser against a bare QGraphicsWebView in a QGraphicsView, on real
// documentation pages served over local HTTP:
//  - reading: the home page, then 25 pages one after another in one tab (each page's "next"
//    link, as a reader of a manual goes on);
//  - tabs: the home page in the first tab, then a new tab at a time up to four, each with that
//    page; the cost of a tab is what the fourth tab costs above the first, over three.
// Each figure comes from fresh processes, browser and bare view taking turns; medians, spread
// and ratios are printed. The browser side is the program's own start (the application object,
// session registration, main window, event loop) in this process, driven through the main
// window's public slots once the loop runs.
//
//   bench_memory [--docs DIR] [--start PAGE] [--tab-page PAGE] [--runs N]
#include "app/application.h"
#include "app/lumora.h"
#include "browser/webview.h"
#include "handheld.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QtTest>

#include <cstdio>

using namespace handheld;

static const int readPages = 25;
static const int maxTabs = 4;

// The browser side: what the bare view prints, for the same loads.

static QStringList childAddresses;
static bool childTabs = false;
static int childStatus = 0;

static bool waitHomeLoaded(WebView* view)
{
    return QTest::qWaitFor(
        [view] { return !view->isLoadStarted() && view->url().scheme() == QLatin1String("http"); },
        60000);
}

static void report(int n)
{
    std::printf("loaded %d %ld\n", n, residentKb());
    std::fflush(stdout);
}

static void drive()
{
    Lumora* window = Lumora::instance();
    if (!window || !window->activeView()) {
        // Events may run while the window is still being built.
        QTimer::singleShot(20, qApp, drive);
        return;
    }
    if (!waitHomeLoaded(window->activeView())) {
        childStatus = 1;
        QCoreApplication::quit();
        return;
    }
    report(0);
    if (childTabs) {
        for (int tab = 1; tab < maxTabs; ++tab) {
            window->newTabPushed();
            if (!waitHomeLoaded(window->activeView())) {
                childStatus = 1;
                break;
            }
            report(tab);
        }
    } else {
        for (int i = 0; i < childAddresses.size(); ++i) {
            QSignalSpy finished(window->activeView(), &QGraphicsWebView::loadFinished);
            window->goToUrl(QUrl(childAddresses.at(i)));
            if (!finished.wait(60000)) {
                childStatus = 1;
                break;
            }
            report(i + 1);
        }
    }
    QTest::qWait(1000);
    std::printf("settled %ld\n", residentKb());
    std::fflush(stdout);
    QCoreApplication::quit();
}

static void scheduleDriver()
{
    // Runs once the main window is built and its event loop has started.
    QTimer::singleShot(0, qApp, drive);
}

static int runChild(int argc, char** argv)
{
    QStringList args;
    for (int i = 2; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    childTabs = QByteArray(argv[1]) == "--child-tabs";
    childAddresses = args;
    qAddPreRoutine(scheduleDriver);
    const int status = runLumora(1, argv);
    return status != 0 ? status : childStatus;
}

// The parent: serves the pages, runs both sides in turn and prints the figures.

struct Side {
    std::vector<Residency> runs;
    std::vector<double> figure(const std::function<double(const Residency&)>& f) const
    {
        std::vector<double> values;
        for (const Residency& r : runs)
            values.push_back(f(r));
        return values;
    }
};

static Residency runBrowserSide(const QString& self, const QString& mode, const QString& home,
                                const QStringList& addresses)
{
    auto user = freshUser(home);
    QProcess process;
    prepare(process, *user);
    const Residency r = parseResidency(runForOutput(process, self, QStringList(mode) + addresses));
    if (!r.valid()) {
        std::fprintf(stderr, "browser run failed, log kept in %s\n", qPrintable(user->path()));
        user->setAutoRemove(false);
    }
    return r;
}

static Residency runBareSide(const QStringList& args, const QString& home)
{
    auto user = freshUser(home);
    QProcess process;
    prepare(process, *user);
    const Residency r = parseResidency(runForOutput(process, bareViewBinary(), args));
    if (!r.valid()) {
        std::fprintf(stderr, "bare view run failed, log kept in %s\n", qPrintable(user->path()));
        user->setAutoRemove(false);
    }
    return r;
}

static void printFigure(const char* what, const std::vector<double>& lumora,
                        const std::vector<double>& bare)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < lumora.size() && i < bare.size(); ++i)
        ratios.push_back(lumora[i] / bare[i]);
    std::printf("  %-34s browser %7.1f MB (%.1f-%.1f)  bare %7.1f MB (%.1f-%.1f)  ratio %.3f "
                "(pairs %.3f-%.3f)\n",
                what, median(lumora) / 1024, minOf(lumora) / 1024, maxOf(lumora) / 1024,
                median(bare) / 1024, minOf(bare) / 1024, maxOf(bare) / 1024,
                median(lumora) / median(bare), minOf(ratios), maxOf(ratios));
}

int main(int argc, char** argv)
{
    if (argc >= 2
        && (QByteArray(argv[1]) == "--child-read" || QByteArray(argv[1]) == "--child-tabs"))
        return runChild(argc, argv);

    qputenv("QT_QPA_PLATFORM", platform().toLocal8Bit());
    initLumoraResources();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));

    const Options options = parseOptions(app.arguments(), 9);
    const QString& docs = options.docs;
    const QString& start = options.start;
    const QString& tabPage = options.tabPage;
    const int runs = options.runs;
    if (!checkDocs(docs, start) || !checkDocs(docs, tabPage))
        return 2;

    LocalHttpServer server;
    if (!server.start())
        return 1;
    const int files = serveDirectory(server, docs);
    const QStringList pages = readingOrder(docs, start, readPages);
    if (pages.size() != readPages + 1) {
        std::fprintf(stderr, "%s leads to only %d pages\n", qPrintable(start), int(pages.size()));
        return 2;
    }
    QStringList addresses;
    for (const QString& page : pages)
        addresses << server.url(QLatin1Char('/') + page).toString();
    const QString tabAddress = server.url(QLatin1Char('/') + tabPage).toString();

    std::printf("platform %s; %d files of %s served over HTTP on 127.0.0.1; %d runs each side, "
                "taking turns\n",
                qPrintable(platform()), files, qPrintable(docs), runs);
    std::printf("reading: %s and the %d pages after it (%lld kB of HTML): %s ... %s\n",
                qPrintable(start), readPages, totalBytes(docs, pages) / 1024,
                qPrintable(pages.at(1)), qPrintable(pages.last()));
    std::printf("tabs: %s (%lld kB of HTML) in 1 to %d tabs\n", qPrintable(tabPage),
                totalBytes(docs, { tabPage }) / 1024, maxTabs);
    std::fflush(stdout);

    const QString self = app.applicationFilePath();
    Side lumoraRead, bareRead, lumoraTabs, bareTabs;
    QStringList tabArgs { QStringLiteral("--tabs") };
    for (int tab = 0; tab < maxTabs; ++tab)
        tabArgs << tabAddress;
    for (int r = 0; r < runs; ++r) {
        // Turns alternate which side goes first, so a drift in the machine's load hits both.
        const bool lumoraFirst = r % 2 == 0;
        for (int side = 0; side < 2; ++side) {
            if ((side == 0) == lumoraFirst) {
                lumoraRead.runs.push_back(runBrowserSide(self, QStringLiteral("--child-read"),
                                                         addresses.first(), addresses.mid(1)));
                lumoraTabs.runs.push_back(
                    runBrowserSide(self, QStringLiteral("--child-tabs"), tabAddress, {}));
            } else {
                bareRead.runs.push_back(runBareSide(addresses, addresses.first()));
                bareTabs.runs.push_back(runBareSide(tabArgs, tabAddress));
            }
        }
        std::fprintf(stderr, "run %d of %d done\n", r + 1, runs);
    }
    for (Side* side : { &lumoraRead, &bareRead, &lumoraTabs, &bareTabs }) {
        for (const Residency& r : side->runs) {
            if (!r.valid()
                || int(r.loaded.size())
                    != (side == &lumoraRead || side == &bareRead ? readPages + 1 : maxTabs)) {
                std::fprintf(stderr, "a run failed; no figures\n");
                return 1;
            }
        }
    }

    std::printf("resident memory (median of %d processes, min-max; ratio browser/bare):\n", runs);
    const auto home = [](const Residency& r) { return double(r.loaded.front()); };
    printFigure("home page loaded", lumoraRead.figure(home), bareRead.figure(home));
    const auto last = [](const Residency& r) { return double(r.loaded.back()); };
    printFigure("after 25 pages in one tab", lumoraRead.figure(last), bareRead.figure(last));
    printFigure("after 25 pages, settled 1 s",
                lumoraRead.figure([](const Residency& r) { return double(r.settled); }),
                bareRead.figure([](const Residency& r) { return double(r.settled); }));
    // Both ends right after a load, so neither has had time to settle.
    const auto growth
        = [](const Residency& r) { return double(r.loaded.back() - r.loaded.front()); };
    printFigure("growth over the 25 pages", lumoraRead.figure(growth), bareRead.figure(growth));
    printFigure("one tab of the page", lumoraTabs.figure(home), bareTabs.figure(home));
    printFigure("four tabs of the page, settled 1 s",
                lumoraTabs.figure([](const Residency& r) { return double(r.settled); }),
                bareTabs.figure([](const Residency& r) { return double(r.settled); }));
    const auto perTab = [](const Residency& r) {
        return double(r.loaded.back() - r.loaded.front()) / (maxTabs - 1);
    };
    printFigure("each further tab", lumoraTabs.figure(perTab), bareTabs.figure(perTab));
    return 0;
}
