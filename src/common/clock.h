#pragma once

#include <chrono>
#include <ctime>
#include <string>

namespace varno {

// Elapsed wall time in whole milliseconds from an arbitrary fixed origin; only
// differences of two readings mean anything. Wall time, not processor time, so
// that a run's time is what its user waited.
inline long clock_ms() {
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Seconds of a millisecond count as the run reports print them: the division
// is made in single precision (123456 ms reads 123.456001 s).
inline float seconds_of(long ms) { return static_cast<float>(ms) / 1000.0f; }

// The date and time now, in UTC, as the reports and the provenance write it
// ("2027-01-04 10:54:35 UTC").
inline std::string utc_now() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return text;
}

}  // namespace varno
