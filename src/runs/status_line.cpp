/*
 * Keeps one line of progress up to date on a terminal while runs go on. A thread of its own wakes
 * once a period, reads the runs' atomic progress, sorts the runs into waiting, active and done,
 * estimates the time left and fits the text to the terminal's width. One mutex guards the stop
 * flag the thread sleeps on, the other the terminal's line and whether it is on screen; holding
 * the second from lock() to unlock() keeps redraws away.
 */
#include "runs/status_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "common/clock.h"
#include "common/thread_start.h"

namespace varno {

namespace {

constexpr const char* erase_line = "\r\033[K";

// Rounds to the nearest second before the form is chosen, so 3599.5 gives "1:00:00" and not
// "60:00".
std::string clock_text(double seconds) {
    const long s = static_cast<long>(seconds + 0.5);
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

void write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;  // a status line that cannot be shown is no error
        done += static_cast<std::size_t>(n);
    }
}

// A failed query or a reported width of zero falls back to 80 columns.
std::size_t terminal_width(int fd) {
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

}  // namespace

// For example, runs done in 10 and 20 s give a mean of 15. Active runs at 5 and 18 s add 10 and 0,
// since one past the mean counts as about to end, and three waiting add 45. With parallel 2 the 55
// s of work become 27.5 s.
std::optional<double> estimate_left(const std::vector<double>& done_seconds, const std::vector<double>& active_seconds,
                                    int waiting, int parallel) {
    if (done_seconds.empty() || parallel < 1) return std::nullopt;
    double mean = 0.0;
    for (double s : done_seconds) mean += s;
    mean /= static_cast<double>(done_seconds.size());
    double work = static_cast<double>(waiting) * mean;
    for (double s : active_seconds) work += s < mean ? mean - s : 0.0;
    // No more lanes than runs still to finish. The lower bound of 1 avoids a division by zero once
    // nothing is active or waiting.
    const int lanes = std::max(1, std::min(parallel, static_cast<int>(active_seconds.size()) + waiting));
    return work / lanes;
}

std::optional<double> estimate_left(const RunBudget& budget, const std::vector<double>& done_seconds,
                                    const std::vector<RunPace>& active, int waiting, int parallel) {
    const bool by_generations = budget.generations > 0;
    const bool by_time = budget.seconds > 0;
    if (!by_generations && !by_time) {
        std::vector<double> seconds;
        for (const RunPace& r : active) seconds.push_back(r.seconds);
        return estimate_left(done_seconds, seconds, waiting, parallel);
    }
    if (parallel < 1) return std::nullopt;
    // Seconds per generation over the active runs that have made one.
    double paced_seconds = 0.0;
    int paced_generations = 0;
    for (const RunPace& r : active) {
        if (r.generations <= 0) continue;
        paced_seconds += r.seconds;
        paced_generations += r.generations;
    }
    // Weighted by generations: 10 s for 10 and 30 s for 90 give 40 / 100 = 0.4 s each.
    const std::optional<double> common_pace =
        paced_generations > 0 ? std::optional<double>(paced_seconds / paced_generations) : std::nullopt;
    // What a run has left after `seconds` and `generations`, as far as its
    // budget tells.
    const auto left_of = [&](double seconds, int generations, std::optional<double> pace) -> std::optional<double> {
        std::optional<double> left;
        if (by_time) left = std::max(0.0, static_cast<double>(budget.seconds) - seconds);
        if (by_generations && pace) {
            const double more = std::max(0, budget.generations - generations) * *pace;
            // The limit reached first counts. With 100 generations and 60 s, a run at 40
            // generations after 20 s has 60 * 0.5 = 30 s left by generations and 40 by time, so
            // 30.
            left = left ? std::min(*left, more) : more;
        }
        return left;
    };
    double work = 0.0;
    for (const RunPace& r : active) {
        const std::optional<double> own =
            r.generations > 0 ? std::optional<double>(r.seconds / r.generations) : common_pace;
        const std::optional<double> left = left_of(r.seconds, r.generations, own);
        // One run without a figure voids the whole estimate; leaving it out would show too short a
        // time.
        if (!left) return std::nullopt;
        work += *left;
    }
    if (waiting > 0) {
        std::optional<double> whole;
        if (!done_seconds.empty()) {
            double mean = 0.0;
            for (double s : done_seconds) mean += s;
            whole = mean / static_cast<double>(done_seconds.size());
        } else {
            whole = left_of(0.0, 0, common_pace);
        }
        if (!whole) return std::nullopt;
        work += static_cast<double>(waiting) * *whole;
    }
    const int lanes = std::max(1, std::min(parallel, static_cast<int>(active.size()) + waiting));
    return work / lanes;
}

namespace {

// How much of its budget a run has spent: "G 40/100", "L 61%", both, or
// nothing without a budget.
std::string budget_spent_text(const RunBudget& budget, const ActiveRun& r) {
    std::string text;
    char part[64];
    if (budget.generations > 0) {
        std::snprintf(part, sizeof part, "G %d/%d", r.generations, budget.generations);
        text += part;
    }
    if (budget.seconds > 0) {
        const long percent = static_cast<long>(100.0 * r.seconds / static_cast<double>(budget.seconds));
        std::snprintf(part, sizeof part, "%sL %ld%%", text.empty() ? "" : " ", percent);
        text += part;
    }
    return text;
}

std::string status_text_in(const StatusView& view, bool compact) {
    std::string text = view.active.size() == 1 ? "run " : "runs ";
    if (view.active.empty()) text += "-";
    for (std::size_t i = 0; i < view.active.size(); ++i) {
        if (i > 0) text += ",";
        text += std::to_string(view.active[i].run);
    }
    text += " of " + std::to_string(view.run_count) + ", " + clock_text(view.elapsed_seconds);
    if (!compact) text += " elapsed";
    if (view.left_seconds) text += (compact ? ", ~" : ", about ") + clock_text(*view.left_seconds) + " left";
    char part[160];
    for (const ActiveRun& r : view.active) {
        // The budget first: a line cut at the terminal's width keeps it.
        std::string spent = budget_spent_text(view.budget, r);
        // The separator is added only behind a budget text, so the formats below need no case for
        // its absence.
        if (!spent.empty()) spent += compact ? " " : ", ";
        if (!r.begun)
            std::snprintf(part, sizeof part, " | %d: starting", r.run);
        else if (compact)
            std::snprintf(part, sizeof part, " | %d: %sL%d T%.3g best %d stall %d/%d %.0f/s", r.run, spent.c_str(),
                          r.level, r.temperature, r.best_cost, r.stall, view.stall_limit, r.generations_per_second);
        else
            std::snprintf(part, sizeof part, " | %d: %slevel %d, T %.4g, best %d, stalled %d of %d, %.0f gen/s", r.run,
                          spent.c_str(), r.level, r.temperature, r.best_cost, r.stall, view.stall_limit,
                          r.generations_per_second);
        text += part;
    }
    return text;
}

}  // namespace

std::string status_text(const StatusView& view, std::size_t width) {
    std::string text = status_text_in(view, false);
    // A line that wraps could no longer be rewritten in place.
    if (text.size() >= width) text = status_text_in(view, true);
    // At 80 columns this keeps 79 characters; the test for 0 stops width - 1 from wrapping round
    // to a huge size.
    if (text.size() >= width) text.resize(width > 0 ? width - 1 : 0);
    return text;
}

// Keeps progress by reference, so the vector must outlive this object and its thread.
StatusLine::StatusLine(int fd, const std::vector<RunProgress>& progress, int stall_limit, int parallel,
                       const RunBudget& budget, const StatusTiming& timing)
    : fd_(fd), progress_(progress), stall_limit_(stall_limit), parallel_(parallel), budget_(budget), timing_(timing) {}

long StatusLine::clock_now() const { return timing_.now_ms != nullptr ? timing_.now_ms() : clock_ms(); }

StatusLine::~StatusLine() { stop(); }

void StatusLine::start() {
    // Set before the thread exists, so draw() can read it without a lock.
    started_ms_ = clock_now();
    thread_ = start_thread([this] { loop(); });
}

void StatusLine::stop() {
    if (!thread_.joinable()) return;
    {
        // Without this mutex the notice could fall between the thread's check of the flag and its
        // sleep, and stop() would wait out a whole period.
        std::lock_guard<std::mutex> hold(timer_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Joined before terminal_ is taken, because a draw() under way needs that mutex to finish; the
    // other order could deadlock. After the join no redraw can follow the erase.
    thread_.join();
    std::lock_guard<std::mutex> hold(terminal_);
    erase();
}

// Returns with terminal_ held, so draw() blocks until unlock(). The line comes back with the
// thread's next write, not in unlock() itself.
void StatusLine::lock() {
    terminal_.lock();
    erase();
}

void StatusLine::unlock() { terminal_.unlock(); }

// The caller must hold terminal_. Writes nothing when no line is shown, which leaves other output
// on the current row alone.
void StatusLine::erase() {
    if (!shown_) return;
    write_all(fd_, erase_line);
    shown_ = false;
}

void StatusLine::loop() {
    std::unique_lock<std::mutex> hold(timer_);
    while (!wake_.wait_for(hold, timing_.period, [this] { return stopping_; })) {
        // Released while drawing so that stop() can set the flag meanwhile. The flag is checked
        // again before the next sleep, so a notice sent during draw() is not lost.
        hold.unlock();
        draw();
        hold.lock();
    }
}

void StatusLine::draw() {
    const long now = clock_now();
    StatusView view;
    view.run_count = static_cast<int>(progress_.size());
    view.stall_limit = stall_limit_;
    view.budget = budget_;
    view.elapsed_seconds = static_cast<double>(now - started_ms_) / 1000.0;
    std::vector<double> done;
    std::vector<RunPace> active;
    int waiting = 0;
    for (std::size_t i = 0; i < progress_.size(); ++i) {
        const RunProgress& p = progress_[i];
        // Read first and with acquire, so the relaxed loads below cannot move ahead of it.
        const int phase = p.phase.load(std::memory_order_acquire);
        const long started = p.started_ms.load(std::memory_order_relaxed);
        if (phase == RunProgress::waiting) {
            ++waiting;
        } else if (phase == RunProgress::done) {
            done.push_back(static_cast<double>(p.finished_ms.load(std::memory_order_relaxed) - started) / 1000.0);
        } else {
            const double seconds = static_cast<double>(now - started) / 1000.0;
            const int generations = p.generations.load(std::memory_order_relaxed);
            active.push_back(RunPace{seconds, generations});
            ActiveRun r;
            r.run = static_cast<int>(i) + 1;
            r.begun = generations > 0;
            r.level = p.level.load(std::memory_order_relaxed);
            r.temperature = p.temperature.load(std::memory_order_relaxed);
            r.best_cost = p.best_cost.load(std::memory_order_relaxed);
            r.stall = p.stall.load(std::memory_order_relaxed);
            r.generations_per_second = seconds > 0 ? generations / seconds : 0.0;
            r.generations = generations;
            r.seconds = seconds;
            view.active.push_back(r);
        }
    }
    view.left_seconds = estimate_left(budget_, done, active, waiting, parallel_);
    // The width is asked for at each redraw, so a resized terminal is followed. Putting the line
    // together before terminal_ is taken makes a hand-over wait for the write alone.
    const std::string line = erase_line + status_text(view, terminal_width(fd_));
    std::lock_guard<std::mutex> hold(terminal_);
    write_all(fd_, line);
    shown_ = true;
}

}  // namespace varno
