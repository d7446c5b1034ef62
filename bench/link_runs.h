// The two link measurements that the Linux and the Windows benchmark make
// alike, on a link that is open already, printed as the same table rows so
// that their figures stand side by side.
#pragma once

#include "control_status.h"
#include "device_link.h"
#include "upload_exchanges.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace tvx::bench {

inline double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())));
    return v[i];
}

// One row of the latency table: count status queries, each timed.
inline bool LatencyRow(DeviceLink& link, int pollMs, int count)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(count));
    int failures = 0;
    const auto begin = Clock::now();
    for (int i = 0; i < count; ++i) {
        const LinkFrame request = StatusQueryRequest();
        const auto t0 = Clock::now();
        if (link.Exchange(request).Result != LinkResult::Ok)
            ++failures;
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    const double total = std::chrono::duration<double>(Clock::now() - begin).count();
    std::printf("| %d ms | %d | %.0f | %.3f | %.3f | %.3f | %d |\n", pollMs, count, count / total, Percentile(ms, 0.5),
        Percentile(ms, 0.99), *std::max_element(ms.begin(), ms.end()), failures);
    return failures == 0;
}

// One row of the transfer table: the 512 exchanges of an Upload against the
// time the 57600-baud line itself needs for them.
inline bool TransferRow(DeviceLink& link)
{
    using Clock = std::chrono::steady_clock;
    int failures = 0;
    std::vector<double> ms;
    auto exchange = [&](const LinkFrame& request) {
        const auto e0 = Clock::now();
        if (link.Exchange(request).Result != LinkResult::Ok)
            ++failures;
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - e0).count());
    };
    const auto t0 = Clock::now();
    UploadExchanges(exchange);
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const double limit = 512.0 * 22 * 10 / 57600;
    std::printf("| 512 | %.3f s | %.3f s | %.3f | %.3f | %.3f | %.3f | %d |\n", seconds, limit, seconds / limit,
        *std::min_element(ms.begin(), ms.end()), Percentile(ms, 0.5), Percentile(ms, 0.99), failures);
    return failures == 0;
}

} // namespace tvx::bench
