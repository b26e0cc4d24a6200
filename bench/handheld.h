#ifndef HANDHELD_H
#define HANDHELD_H

// What the start-up and memory benchmarks share: real documentation pages served over local
// HTTP, a fresh home and working directory per measured process with its home page set through
// the bookmark model, and the child processes they compare (the browser and the bare view).

#include "benchutil.h"
#include "bookmarks/treemodel.h"
#include "localhttpserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace handheld {

// The HTML manual of Debian's python3-doc package: many real pages with their style sheets,
// scripts and images, linked one to the next.
inline QString defaultDocs()
{
    return QStringLiteral("/usr/share/doc/python3/html");
}

// The browser's own binary, and the bare view built beside the benchmarks.
inline QString lumoraBinary()
{
    return QStringLiteral(LUMORA_BINARY);
}

inline QString bareViewBinary()
{
    return QStringLiteral(LUMORA_BENCH_BAREVIEW);
}

// The command line of both benchmarks: --docs DIR --start PAGE --tab-page PAGE --runs N, and
// --browser BINARY to time another build of the browser against the same bare view.
struct Options {
    QString browser = lumoraBinary();
    QString docs = defaultDocs();
    QString start = QStringLiteral("tutorial/index.html");
    QString tabPage = QStringLiteral("tutorial/controlflow.html");
    int runs = 0;
};

inline Options parseOptions(const QStringList& args, int defaultRuns)
{
    Options options;
    options.runs = defaultRuns;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--docs"))
            options.docs = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--start"))
            options.start = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--tab-page"))
            options.tabPage = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--browser"))
            options.browser = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--runs"))
            options.runs = qMax(1, args.at(i + 1).toInt());
    }
    return options;
}

inline bool checkDocs(const QString& docs, const QString& start)
{
    if (QFileInfo(docs + QLatin1Char('/') + start).isFile())
        return true;
    std::fprintf(stderr,
                 "No documentation page %s/%s.\n"
                 "Install the pages (apt-get install --no-install-recommends python3-doc) or give "
                 "another HTML manual with --docs DIR --start PAGE.\n",
                 qPrintable(docs), qPrintable(start));
    return false;
}

inline QByteArray contentType(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return "text/html; charset=utf-8";
    if (suffix == QLatin1String("css"))
        return "text/css";
    if (suffix == QLatin1String("js"))
        return "application/javascript";
    if (suffix == QLatin1String("png"))
        return "image/png";
    if (suffix == QLatin1String("svg"))
        return "image/svg+xml";
    if (suffix == QLatin1String("json"))
        return "application/json";
    return "application/octet-stream";
}

// Every file below dir at its relative path, read from disk when asked for.
inline int serveDirectory(LocalHttpServer& server, const QString& dir)
{
    int count = 0;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString path = QLatin1Char('/') + QDir(dir).relativeFilePath(file);
        server.setHandler(path.toUtf8(), [file](const LocalHttpServer::Request&) {
            LocalHttpServer::Response response;
            QFile f(file);
            if (f.open(QIODevice::ReadOnly)) {
                response.body = f.readAll();
                response.contentType = contentType(file);
            } else {
                response.status = 404;
            }
            return response;
        });
        ++count;
    }
    return count;
}

// The start page and the pages a reader reaches from it by "next" links, as paths below docs.
inline QStringList readingOrder(const QString& docs, const QString& start, int count)
{
    static const QRegularExpression next(
        QStringLiteral("<link rel=\"next\"[^>]*href=\"([^\"#?]+)\""));
    QStringList pages { QDir::cleanPath(start) };
    while (pages.size() <= count) {
        QFile file(docs + QLatin1Char('/') + pages.last());
        if (!file.open(QIODevice::ReadOnly))
            break;
        const QRegularExpressionMatch match = next.match(QString::fromUtf8(file.readAll()));
        if (!match.hasMatch())
            break;
        const QString dir = QFileInfo(pages.last()).path();
        pages.append(QDir::cleanPath(dir + QLatin1Char('/') + match.captured(1)));
    }
    return pages;
}

inline qint64 totalBytes(const QString& docs, const QStringList& pages)
{
    qint64 bytes = 0;
    for (const QString& page : pages)
        bytes += QFileInfo(docs + QLatin1Char('/') + page).size();
    return bytes;
}

// A fresh home and working directory whose ".bookmarkdb" names homePage as the home page,
// written by the browser's own bookmark model.
inline std::unique_ptr<QTemporaryDir> freshUser(const QString& homePage)
{
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath()
                                               + QStringLiteral("/lumora-bench-XXXXXX"));
    QDir(dir->path()).mkpath(QStringLiteral("home"));
    QDir(dir->path()).mkpath(QStringLiteral("work"));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir->path() + QStringLiteral("/work"));
    {
        TreeModel bookmarks;
        bookmarks.setHomePage(QStringLiteral("Home"), homePage);
    }
    QDir::setCurrent(previous);
    return dir;
}

inline QString platform()
{
    return qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen"));
}

// Both sides run with the same environment: the user's, with the throw-away home and the
// platform plug-in of this run.
inline void prepare(QProcess& process, const QTemporaryDir& user)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), user.path() + QStringLiteral("/home"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform());
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(user.path() + QStringLiteral("/work"));
    process.setStandardErrorFile(user.path() + QStringLiteral("/stderr.log"));
}

// Runs the child to its end and returns what it printed, or an empty list when it failed. The
// event loop runs meanwhile: the child loads its pages from the server in this process.
inline QList<QByteArray> runForOutput(QProcess& process, const QString& program,
                                      const QStringList& args, int timeoutMs = 300000)
{
    QEventLoop loop;
    QObject::connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
                     &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    process.start(program, args);
    loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        std::fprintf(stderr, "%s did not finish\n", qPrintable(program));
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed (exit %d)\n", qPrintable(program), process.exitCode());
        return {};
    }
    return process.readAllStandardOutput().split('\n');
}

// The resident kB after each load ("loaded <n> <kB>") and after settling ("settled <kB>").
struct Residency {
    std::vector<long> loaded;
    long settled = -1;
    bool valid() const { return !loaded.empty() && settled > 0; }
};

inline Residency parseResidency(const QList<QByteArray>& lines)
{
    Residency result;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (words.size() == 3 && words.at(0) == "loaded")
            result.loaded.push_back(words.at(2).toLong());
        else if (words.size() == 2 && words.at(0) == "settled")
            result.settled = words.at(1).toLong();
    }
    return result;
}

inline double minOf(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

inline double maxOf(const std::vector<double>& values)
{
    return *std::max_element(values.begin(), values.end());
}

} // namespace handheld

#endif
