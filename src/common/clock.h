#pragma once

#include <chrono>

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

}  // namespace varno
