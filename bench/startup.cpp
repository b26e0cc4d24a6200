// Cold start of the browser against a bare QGraphicsWebView in a QGraphicsView: the time from
// starting the process to the first request for the home page reaching a local HTTP server.
// The browser is its own binary, in a fresh home and working directory whose ".bookmarkdb"
// names that page as the home page; the bare view is given the same address. The two take
// turns, the order swapped every other pair; medians, spread and the ratio are printed.
// "Cold" is a new process; the files it reads are in the page cache, as on a second start.
//
//   bench_startup [--docs DIR] [--start PAGE] [--runs N] [--browser BINARY]
#include "app/application.h"
#include "handheld.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <cstdio>

using namespace handheld;

// A page of the size of a manual's front page, for when no manual is installed; only the
// first request is timed, so the page's content does not enter the figure.
static QByteArray builtInPage()
{
    QByteArray body;
    for (int i = 0; i < 100; ++i)
        body += "<h2>Section " + QByteArray::number(i)
            + "</h2><p>Lorem ipsum dolor sit amet, consectetur adipiscing elit.</p>";
    return "<html><head><title>Home</title></head><body>" + body + "</body></html>";
}

// The processor time the process's threads have had so far, in milliseconds: less disturbed by
// other work on the machine than the wall time. Threads that have ended are not counted.
static double processorMs(qint64 pid)
{
    double ns = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks + QLatin1Char('/') + task + QStringLiteral("/schedstat"));
        if (stat.open(QIODevice::ReadOnly))
            ns += stat.readAll().split(' ').value(0).toDouble();
    }
    return ns / 1e6;
}

struct Start {
    double wallMs = -1;
    double processorMs = -1;
};

// From start to the first request for path; negative times when none came.
static Start timeToFirstRequest(LocalHttpServer& server, const QByteArray& path,
                                const QString& program, const QStringList& args,
                                const QString& homePage)
{
    auto user = freshUser(homePage);
    QProcess process;
    prepare(process, *user);
    process.setStandardOutputFile(QProcess::nullDevice());

    QElapsedTimer timer;
    Start start;
    QEventLoop loop;
    const QMetaObject::Connection seen = QObject::connect(
        &server, &LocalHttpServer::requestReceived, &loop, [&](const QByteArray& requested) {
            if (requested == path && start.wallMs < 0) {
                start.wallMs = timer.nsecsElapsed() / 1e6;
                start.processorMs = processorMs(process.processId());
                loop.quit();
            }
        });
    QObject::connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
                     &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    timer.start();
    process.start(program, args);
    loop.exec();
    QObject::disconnect(seen);

    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
        }
    }
    if (start.wallMs < 0) {
        std::fprintf(stderr, "%s made no request for %s; log kept in %s\n", qPrintable(program),
                     path.constData(), qPrintable(user->path()));
        user->setAutoRemove(false);
    }
    return start;
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", platform().toLocal8Bit());
    initLumoraResources();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));

    const Options options = parseOptions(app.arguments(), 21);
    const QString& docs = options.docs;
    QString start = options.start;
    const int runs = options.runs;

    LocalHttpServer server;
    if (!server.start())
        return 1;
    QByteArray path;
    if (QFileInfo(docs + QLatin1Char('/') + start).isFile()) {
        serveDirectory(server, docs);
        path = '/' + start.toUtf8();
    } else {
        path = "/home.html";
        server.setRoute(path, builtInPage());
        start = QStringLiteral("a built-in page (no %1/%2; apt-get install python3-doc)")
                    .arg(docs, start);
    }
    const QString home = server.url(QString::fromUtf8(path)).toString();

    std::printf("%s against the bare view\n", qPrintable(options.browser));
    std::printf("platform %s; session bus %s; home page %s over HTTP on 127.0.0.1\n",
                qPrintable(platform()),
                qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ? "not set" : "set",
                qPrintable(start));
    std::printf("process start to the first request for the home page, %d runs each side after "
                "one warm-up, taking turns:\n",
                runs);
    std::fflush(stdout);

    const QString lumora = options.browser;
    const QString bare = bareViewBinary();
    auto runLumora = [&] { return timeToFirstRequest(server, path, lumora, {}, home); };
    auto runBare = [&] { return timeToFirstRequest(server, path, bare, { home }, home); };
    runLumora();
    runBare();

    std::vector<Start> lumoraRuns, bareRuns;
    for (int r = 0; r < runs; ++r) {
        Start a, b;
        if (r % 2 == 0) {
            a = runLumora();
            b = runBare();
        } else {
            b = runBare();
            a = runLumora();
        }
        if (a.wallMs < 0 || b.wallMs < 0)
            return 1;
        lumoraRuns.push_back(a);
        bareRuns.push_back(b);
    }
    const auto print = [&](const char* what, double Start::*figure) {
        std::vector<double> lumoraMs, bareMs, ratios;
        for (int r = 0; r < runs; ++r) {
            lumoraMs.push_back(lumoraRuns[r].*figure);
            bareMs.push_back(bareRuns[r].*figure);
            ratios.push_back(lumoraMs.back() / bareMs.back());
        }
        std::printf("  %s\n", what);
        std::printf("    browser   %7.1f ms median (%.1f-%.1f)\n", median(lumoraMs),
                    minOf(lumoraMs), maxOf(lumoraMs));
        std::printf("    bare view %7.1f ms median (%.1f-%.1f)\n", median(bareMs), minOf(bareMs),
                    maxOf(bareMs));
        std::printf("    ratio browser/bare: %.3f of the medians; %.3f median of the pairs "
                    "(%.3f-%.3f)\n",
                    median(lumoraMs) / median(bareMs), median(ratios), minOf(ratios),
                    maxOf(ratios));
    };
    print("wall time", &Start::wallMs);
    print("processor time of the process's threads by then", &Start::processorMs);
    return 0;
}
