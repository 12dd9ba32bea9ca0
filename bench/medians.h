#pragma once
// Medians of repeated timings, as every benchmark reports them.

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace velumo::bench {

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median wall time of `runs` calls of `once`, in milliseconds.
inline double median_ms(int runs, const std::function<void()>& once) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        once();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return median(std::move(times));
}

}  // namespace velumo::bench
