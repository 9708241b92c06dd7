#pragma once

#include <atomic>

#include "evolution/run_link.h"

namespace varno {

// One run's progress as the run publishes it between generations and the
// status line reads it from another thread: plain atomics, no lock on the
// run's path.
struct RunProgress {
    enum Phase : int { waiting, running, done };

    std::atomic<int> phase{waiting};
    std::atomic<long> started_ms{0};
    std::atomic<long> finished_ms{0};
    std::atomic<int> level{0};
    std::atomic<double> temperature{0.0};
    std::atomic<int> best_cost{0};
    std::atomic<int> generations{0};
    std::atomic<int> stall{0};

    void start(long now_ms) {
        started_ms.store(now_ms, std::memory_order_relaxed);
        phase.store(running, std::memory_order_release);
    }
    void publish(const RunStatus& s) {
        level.store(s.level, std::memory_order_relaxed);
        temperature.store(s.temperature, std::memory_order_relaxed);
        best_cost.store(s.best_cost, std::memory_order_relaxed);
        generations.store(s.generations, std::memory_order_relaxed);
        stall.store(s.stall, std::memory_order_relaxed);
    }
    void finish(long now_ms) {
        finished_ms.store(now_ms, std::memory_order_relaxed);
        phase.store(done, std::memory_order_release);
    }
};

// A run's best at one of its moments (its initial generation, an
// improvement, a level end), for a caller that follows the runs.
struct RunUpdate {
    int seed = 0;
    RunEvent event;
};

// Called from the run's own thread at each of its moments; the run waits for
// the answer, so a run ends at the same moment however long it takes. True:
// the run ends there as a budget ends it.
class RunObserver {
public:
    virtual bool observe(const RunUpdate& update) = 0;

protected:
    ~RunObserver() = default;
};

}  // namespace varno
