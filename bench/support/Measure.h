#pragma once

// What the benchmarks share: timing a step over a few runs, peak memory,
// and a fresh copy of the delivered database.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace hvq::bench
{

// Runs `step` `runs` times and prints the median and the worst in
// milliseconds. With `settle`, pending events (deferred widget work) run
// inside the timing.
template <typename Step> void measure(const char *what, Step &&step, int runs, bool settle = false)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        step();
        if (settle)
            QCoreApplication::processEvents();
        ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-62s median %8.1f ms   worst %8.1f ms   (%d runs)\n", what, ms[ms.size() / 2],
                ms.back(), runs);
}

// Peak resident memory of the process so far, in kilobytes.
inline long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A copy of the delivered empty database in `dir`; stops the run when it
// cannot be made.
inline QString freshDatabase(const QTemporaryDir &dir)
{
    const QString file = dir.filePath(QStringLiteral("HVQBASE.fb"));
    if (!QFile::copy(QStringLiteral(HVQ_DELIVERED_DATABASE), file))
        qFatal("cannot copy the delivered database");
    return file;
}

} // namespace hvq::bench
