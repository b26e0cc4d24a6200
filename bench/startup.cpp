// Cold start of the browser against a bare QGraphicsWebView in a QGraphicsView: the time from
// starting the process to the first request for the home page reaching a local HTTP server.
// The browser is its own binary, in a fresh home and working directory whose ".bookmarkdb"
// names that page as the home page; the bare view is given the same address. The two take
// turns, the order swapped every other pair; medians, spread and the ratio are printed.
// "Cold" is a new process; the files it reads are in the page cache, as on a second start.
//
//   bench_startup [--docs DIR] [--start PAGE] [--runs N]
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

// Milliseconds from start to the first request for path, or -1.
static double timeToFirstRequest(LocalHttpServer& server, const QByteArray& path,
                                 const QString& program, const QStringList& args,
                                 const QString& homePage)
{
    auto user = freshUser(homePage);
    QProcess process;
    prepare(process, *user);
    process.setStandardOutputFile(QProcess::nullDevice());

    QElapsedTimer timer;
    double elapsed = -1;
    QEventLoop loop;
    const QMetaObject::Connection seen = QObject::connect(
        &server, &LocalHttpServer::requestReceived, &loop, [&](const QByteArray& requested) {
            if (requested == path && elapsed < 0) {
                elapsed = timer.nsecsElapsed() / 1e6;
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
    if (elapsed < 0) {
        std::fprintf(stderr, "%s made no request for %s; log kept in %s\n", qPrintable(program),
                     path.constData(), qPrintable(user->path()));
        user->setAutoRemove(false);
    }
    return elapsed;
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", platform().toLocal8Bit());
    initLumoraResources();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));

    const Options options = parseOptions(app.arguments(), 11);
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

    std::printf("platform %s; session bus %s; home page %s over HTTP on 127.0.0.1\n",
                qPrintable(platform()),
                qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ? "not set" : "set",
                qPrintable(start));
    std::printf("process start to the first request for the home page, %d runs each side after "
                "one warm-up, taking turns:\n",
                runs);
    std::fflush(stdout);

    const QString lumora = lumoraBinary();
    const QString bare = bareViewBinary();
    auto runLumora = [&] { return timeToFirstRequest(server, path, lumora, {}, home); };
    auto runBare = [&] { return timeToFirstRequest(server, path, bare, { home }, home); };
    runLumora();
    runBare();

    std::vector<double> lumoraMs, bareMs, ratios;
    for (int r = 0; r < runs; ++r) {
        double a, b;
        if (r % 2 == 0) {
            a = runLumora();
            b = runBare();
        } else {
            b = runBare();
            a = runLumora();
        }
        if (a < 0 || b < 0)
            return 1;
        lumoraMs.push_back(a);
        bareMs.push_back(b);
        ratios.push_back(a / b);
    }
    std::printf("  browser   %7.1f ms median (%.1f-%.1f)\n", median(lumoraMs), minOf(lumoraMs),
                maxOf(lumoraMs));
    std::printf("  bare view %7.1f ms median (%.1f-%.1f)\n", median(bareMs), minOf(bareMs),
                maxOf(bareMs));
    std::printf("  ratio browser/bare: %.3f of the medians; %.3f median of the pairs (%.3f-%.3f)\n",
                median(lumoraMs) / median(bareMs), median(ratios), minOf(ratios), maxOf(ratios));
    return 0;
}
