#ifndef BENCHUTIL_H
#define BENCHUTIL_H

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

// The middle value, so one run disturbed by the machine does not move the figure.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Median wall time of work over runs, in milliseconds.
inline double medianMs(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return median(times);
}

#endif
