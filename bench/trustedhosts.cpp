// Prints the cost of the trusted hosts list: loading ".trusted.dga" of 10,000 and 100,000 hosts,
// and one isTrusted look-up in it (a trusted host and one that is not). Median of several runs;
// the 100k/10k ratio shows how the cost grows. Targets: a load of 10,000 under 50 ms, a look-up
// under 10 us. Figures are CPU time of the measuring thread, so builds running beside the
// benchmark on a shared machine do not inflate them.
#include "app/application.h"
#include "benchutil.h"
#include "security/trustedhostsmanager.h"
#include "testenvironment.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QLoggingCategory>
#include <QSaveFile>

#include <time.h>

#include <cstdio>
#include <functional>
#include <vector>

// Median CPU time of the calling thread for work over runs, in milliseconds.
static double medianCpuMs(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        timespec start, end;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        work();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
        times.push_back((end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6);
    }
    return median(times);
}

static QString hostName(int i)
{
    return QStringLiteral("www.host%1.example%2.org").arg(i * 7919 % 1000003).arg(i % 97);
}

static void writeHosts(int count)
{
    QSaveFile file(TrustedHostsManager::defaultFileName());
    file.open(QIODevice::WriteOnly);
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_4_6);
    for (int i = 0; i < count; ++i)
        out << hostName(i);
    file.commit();
}

struct Figures {
    double loadMs = 0;
    double lookUpUs = 0;
    int hosts = 0;
};

static Figures measure(int count, int runs)
{
    writeHosts(count);
    Figures figures;
    figures.loadMs = medianCpuMs(runs, [&] {
        TrustedHostsManager::shutdown(false);
        figures.hosts = TrustedHostsManager::instance()->count();
    });
    TrustedHostsManager* manager = TrustedHostsManager::instance();
    QVector<TrustedHost> probes;
    for (int i = 0; i < 1000; ++i)
        probes << TrustedHost(i % 2 ? hostName(i * 13 % count) : hostName(count + i));
    const int rounds = 100;
    int found = 0;
    figures.lookUpUs = medianCpuMs(runs,
                                   [&] {
                                       for (int r = 0; r < rounds; ++r) {
                                           for (const TrustedHost& probe : probes)
                                               found += manager->isTrusted(probe);
                                       }
                                   })
        * 1000.0 / (rounds * probes.size());
    if (found != runs * rounds * probes.size() / 2)
        std::printf("look-ups found %d hosts, expected %d\n", found,
                    int(runs * rounds * probes.size() / 2));
    TrustedHostsManager::shutdown(false);
    return figures;
}

int main(int argc, char** argv)
{
    TestEnvironment environment;
    initLumoraResources();
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    const int runs = 9;
    const Figures small = measure(10000, runs);
    const Figures large = measure(100000, runs);
    std::printf("trusted hosts load:    %7d hosts %8.2f ms   %7d hosts %8.2f ms   ratio %.1f\n",
                small.hosts, small.loadMs, large.hosts, large.loadMs, large.loadMs / small.loadMs);
    std::printf("isTrusted look-up:     %7d hosts %8.3f us   %7d hosts %8.3f us   ratio %.1f\n",
                small.hosts, small.lookUpUs, large.hosts, large.lookUpUs,
                large.lookUpUs / small.lookUpUs);
    return 0;
}
