// Prints the start-up cost of histories of 5,000 and 50,000 visits: reading the file into
// History, and the same with every address also going to the address line's completer, as at
// start-up; then the cost of one more word in a full completer, of a visited-link look-up and of
// the periodic save. Median of several runs; the 50k/5k ratio shows how the cost grows.
// Figures are CPU time of the measuring thread, so builds running beside the benchmark on a
// shared machine do not inflate them; wall-clock time is printed beside it.
#include "addressbar/addressbar.h"
#include "app/application.h"
#include "app/paths.h"
#include "history/history.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QTemporaryDir>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// A history as years of browsing leave it: visits spread over days, many pages of fewer sites,
// some pages visited again on later days.
static void writeHistory(int visits)
{
    QDir().mkpath(Paths::dataDirectory());
    QSaveFile file(Paths::historyFile());
    file.open(QIODevice::WriteOnly);
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_4_6);
    const QDate first = QDate::currentDate().addDays(-visits / 50);
    for (int i = 0; i < visits; ++i) {
        const int page = (i % 7 == 0) ? i / 7 : i;
        const QString url = QStringLiteral("http://www.site%1.example/articles/%2/index.html")
                                .arg(page % 1500)
                                .arg(page);
        out << QString() << url
            << QDateTime(first.addDays(i / 50), QTime(0, 0).addMSecs(i % 50 * 60000 + 1));
    }
    file.commit();
}

// CPU and wall-clock time since start(), in milliseconds.
class Stopwatch {
public:
    Stopwatch() { start(); }
    void start()
    {
        wall_.start();
        cpuStart_ = cpuNow();
    }
    double cpuMs() const { return (cpuNow() - cpuStart_) / 1e6; }
    double wallMs() const { return wall_.nsecsElapsed() / 1e6; }

private:
    static qint64 cpuNow()
    {
        timespec now;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }
    QElapsedTimer wall_;
    qint64 cpuStart_ = 0;
};

struct Timing {
    double cpu = 0;
    double wall = 0;
};

// Median of several runs, each returning its stopped watch.
static Timing median(int runs, const std::function<Timing()>& run)
{
    std::vector<double> cpu, wall;
    for (int r = 0; r < runs; ++r) {
        const Timing t = run();
        cpu.push_back(t.cpu);
        wall.push_back(t.wall);
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    return { cpu[cpu.size() / 2], wall[wall.size() / 2] };
}

struct Figures {
    Timing load;
    Timing startUp;
    int items = 0;
    int words = 0;
};

static Figures measure(int visits, int runs)
{
    writeHistory(visits);
    Figures figures;
    figures.load = median(runs, [&] {
        QObject owner;
        History* history = new History(&owner);
        Stopwatch watch;
        history->load();
        const Timing t { watch.cpuMs(), watch.wallMs() };
        figures.items = history->items().size();
        return t;
    });
    figures.startUp = median(runs, [&] {
        QObject owner;
        Stopwatch watch;
        History* history = new History(&owner);
        AddressBar bar(history->urls());
        QObject::connect(history, &History::HistoryChanged, &bar, &AddressBar::addWordToCompleter);
        history->load();
        const Timing t { watch.cpuMs(), watch.wallMs() };
        figures.words = bar.popup()->model()->rowCount();
        return t;
    });
    return figures;
}

int main(int argc, char** argv)
{
    // As the program itself does at start.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    initLumoraResources();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const int runs = 5;

    const Figures small = measure(5000, runs);
    const Figures large = measure(50000, runs);
    for (const auto& [visits, f] : { std::make_pair(5000, small), std::make_pair(50000, large) })
        std::printf("%5d visits (%d items, %d completion words): load %.1f ms CPU (%.1f wall), "
                    "load with completer fill %.1f ms CPU (%.1f wall), median of %d\n",
                    visits, f.items, f.words, f.load.cpu, f.load.wall, f.startUp.cpu,
                    f.startUp.wall, runs);
    std::printf("50k/5k ratio (CPU): load %.1fx, load with completer fill %.1fx\n",
                large.load.cpu / small.load.cpu, large.startUp.cpu / small.startUp.cpu);

    // The 50,000-visit history is on disk now: per-operation costs against it.
    QObject owner;
    History* history = new History(&owner);
    AddressBar bar(history->urls());
    QObject::connect(history, &History::HistoryChanged, &bar, &AddressBar::addWordToCompleter);
    history->load();

    const int extra = 1000;
    QStringList newWords;
    for (int i = 0; i < extra; ++i)
        newWords.append(QStringLiteral("http://new%1.example/page").arg(i));
    Stopwatch watch;
    for (const QString& word : qAsConst(newWords))
        bar.addWordToCompleter(word);
    std::printf("one word into a full completer (%d words): %.1f us CPU\n",
                bar.popup()->model()->rowCount() - extra, watch.cpuMs() * 1e3 / extra);

    const QStringList urls = history->urls();
    QStringList queries;
    for (int i = 0; i < 100000; ++i)
        queries.append(urls.at(i % urls.size()) + (i % 2 ? QString() : QStringLiteral("x")));
    int hits = 0;
    watch.start();
    for (const QString& query : qAsConst(queries))
        hits += history->historyContains(query);
    std::printf("historyContains: %.2f us CPU per look-up (%d of %d hit)\n",
                watch.cpuMs() * 1e3 / queries.size(), hits, int(queries.size()));

    const Timing save = median(runs, [&] {
        Stopwatch t;
        history->save();
        return Timing { t.cpuMs(), t.wallMs() };
    });
    std::printf("save of %d items: %.1f ms CPU (%.1f wall), median of %d\n", int(urls.size()),
                save.cpu, save.wall, runs);
    return 0;
}
