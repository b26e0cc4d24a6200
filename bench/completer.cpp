// Prints how long adding completion words to the address line takes, for 10,000 and 100,000
// words, so growth with the history's size can be seen (median of several runs).
#include "addressbar/addressbar.h"
#include "app/application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdio>
#include <vector>

static QStringList makeWords(int count)
{
    QStringList words;
    words.reserve(count * 2);
    for (int i = 0; i < count; ++i) {
        // A full address and the host-plus-path fragment, as the history sends them.
        words << QStringLiteral("http://www.site%1.example/section/%2").arg(i % 997).arg(i)
              << QStringLiteral("www.site%1.example/section").arg(i % 997);
    }
    return words;
}

static double medianMs(int count, int runs)
{
    const QStringList words = makeWords(count);
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        AddressBar bar({});
        QElapsedTimer timer;
        timer.start();
        for (const QString& word : words)
            bar.addWordToCompleter(word);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    initLumoraResources();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const int runs = 5;
    const double small = medianMs(10000, runs);
    const double large = medianMs(100000, runs);
    std::printf("addWordToCompleter, 10000 addresses (20000 calls): %.1f ms (median of %d)\n",
                small, runs);
    std::printf("addWordToCompleter, 100000 addresses (200000 calls): %.1f ms (median of %d)\n",
                large, runs);
    std::printf("growth 1x -> 10x: %.1fx\n", large / small);
    return 0;
}
