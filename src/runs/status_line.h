#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/output_file.h"
#include "evolution/annealing.h"
#include "runs/run_progress.h"

namespace varno {

// What the status line shows of one active run.
struct ActiveRun {
    int run = 0;
    bool begun = false;  // its initial generation is made
    int level = 0;
    double temperature = 0.0;
    int best_cost = 0;
    int stall = 0;
    double generations_per_second = 0.0;
    int generations = 0;   // made so far, the initial one included
    double seconds = 0.0;  // its run time so far, over every session
};

struct StatusView {
    std::vector<ActiveRun> active;
    int run_count = 0;
    int stall_limit = 0;
    RunBudget budget;  // what each run may spend: shown as spent so far
    double elapsed_seconds = 0.0;
    std::optional<double> left_seconds;  // only once an estimate can be made
};

// The time left, from the runs already done: each active run is taken to
// need as long as they took on average, each waiting run as well, shared out
// over the runs that go side by side. None before a run is done: a run's end
// depends on when its best stops improving, which its progress does not tell.
std::optional<double> estimate_left(const std::vector<double>& done_seconds, const std::vector<double>& active_seconds,
                                    int waiting, int parallel);

// An active run as the estimate sees it.
struct RunPace {
    double seconds = 0.0;  // its run time so far
    int generations = 0;   // made so far; 0 while its initial generation is made
};

// The time left with a budget (-G, -L; none: as estimate_left): each active
// run is taken to run to its budget (-L: its seconds left; -G: its
// generations left at the pace it has kept, or, before its first
// generation, at the pace of the others), each waiting run as long as the
// runs done took on average, or before any is done, a whole budget at that
// pace; shared out over the runs that go side by side. A run that the stall
// rule ends earlier makes the real time shorter. None when no run has a pace
// yet and -L gives no bound.
std::optional<double> estimate_left(const RunBudget& budget, const std::vector<double>& done_seconds,
                                    const std::vector<RunPace>& active, int waiting, int parallel);

// The status line's text in fewer than width characters: in words when
// they fit, else in short, cut at the end if need be.
std::string status_text(const StatusView& view, std::size_t width);

// When the status line is redrawn and what time it takes to be now: a
// quarter of a second and the wall clock, or what a test sets.
struct StatusTiming {
    std::chrono::milliseconds period{250};
    long (*now_ms)() = nullptr;  // null: clock_ms
};

// The status line on a terminal (standard error): rewritten in place once a
// period (four times a second) by a thread of its own from the runs' progress. It is
// the guard of the console's hand-overs, which erase it first, so that it never
// sits in the middle of the console's lines; stop() erases it for good.
class StatusLine final : public OutputFile::HandOverGuard {
public:
    StatusLine(int fd, const std::vector<RunProgress>& progress, int stall_limit, int parallel,
               const RunBudget& budget = {}, const StatusTiming& timing = {});
    ~StatusLine();
    StatusLine(const StatusLine&) = delete;
    StatusLine& operator=(const StatusLine&) = delete;

    void start();
    void stop();

    void lock() override;
    void unlock() override;

private:
    void loop();
    void draw();
    void erase();
    long clock_now() const;

    int fd_;
    const std::vector<RunProgress>& progress_;
    int stall_limit_;
    int parallel_;
    RunBudget budget_;
    StatusTiming timing_;
    long started_ms_ = 0;

    std::mutex terminal_;  // the terminal's line and shown_
    bool shown_ = false;

    std::mutex timer_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace varno
