// The status line: its text, its estimate, and that it shows on a terminal's
// standard error only, erased at the end, never on standard output.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "app/sample_runs.h"
#include "app/scratch.h"
#include "runs/status_line.h"

namespace varno {
namespace {

using testing::sample_args;
using testing::Scratch;

StatusView two_runs() {
    StatusView v;
    v.run_count = 10;
    v.stall_limit = 100;
    v.elapsed_seconds = 72;
    v.active = {{3, true, 41, 0.1285, 784, 7, 231.4}, {4, false, 0, 0.0, 0, 0, 0.0}};
    return v;
}

TEST(StatusText, WordsWhenTheyFitShortFormOtherwiseNeverWider) {
    StatusView v = two_runs();
    EXPECT_EQ(status_text(v, 200),
              "runs 3,4 of 10, 1:12 elapsed | 3: level 41, T 0.1285, best 784, stalled 7 of 100, 231 gen/s | 4: "
              "starting");
    v.left_seconds = 3725;
    EXPECT_EQ(status_text(v, 80), "runs 3,4 of 10, 1:12, ~1:02:05 left | 3: L41 T0.129 best 784 stall 7/100 231/s ");
    EXPECT_EQ(status_text(v, 80).size(), 79u);
    v.active.resize(1);
    v.left_seconds.reset();
    EXPECT_EQ(status_text(v, 200).rfind("run 3 of 10, 1:12 elapsed | 3: level 41", 0), 0u);
    v.active.clear();
    EXPECT_EQ(status_text(v, 200), "runs - of 10, 1:12 elapsed");
}

// With a budget, each begun run shows how much of it is spent, first, so
// that a line cut at the terminal's width keeps it.
TEST(StatusText, ShowsTheBudgetSpent) {
    StatusView v = two_runs();
    v.active[0].generations = 40;
    v.active[0].seconds = 36.9;
    v.budget = {100, 0};
    EXPECT_EQ(status_text(v, 200),
              "runs 3,4 of 10, 1:12 elapsed | 3: G 40/100, level 41, T 0.1285, best 784, stalled 7 of 100, 231 gen/s "
              "| 4: starting");
    v.budget = {0, 60};
    EXPECT_EQ(status_text(v, 200).substr(0, 48), "runs 3,4 of 10, 1:12 elapsed | 3: L 61%, level 4");
    v.budget = {100, 60};
    EXPECT_EQ(status_text(v, 80), "runs 3,4 of 10, 1:12 | 3: G 40/100 L 61% L41 T0.129 best 784 stall 7/100 231/s ");
    // A fraction of a second as a budget: 0.2 s of 0.5.
    v.budget = {0, 0.5};
    v.active[0].seconds = 0.2;
    EXPECT_EQ(status_text(v, 200).substr(0, 48), "runs 3,4 of 10, 1:12 elapsed | 3: L 40%, level 4");
}

TEST(StatusText, TimeLeftOnlyOnceARunIsDone) {
    const struct {
        const char* name;
        std::vector<double> done;
        std::vector<double> active;
        int waiting;
        int parallel;
        std::optional<double> expected;
    } cases[] = {
        {"no run done yet", {}, {5, 6}, 8, 2, std::nullopt},
        {"two lanes, rest of two runs and four whole runs", {10, 20}, {5, 25}, 4, 2, (10.0 + 0.0 + 4 * 15.0) / 2},
        {"last run alone", {10, 10}, {4}, 0, 2, 6.0},
        {"one lane", {10}, {}, 3, 1, 30.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(estimate_left(c.done, c.active, c.waiting, c.parallel), c.expected);
    }
}

// With a budget the estimate needs no run done: the active runs go to their
// budget, the waiting ones take a whole budget, or as long as the runs done.
TEST(StatusText, TimeLeftFromTheBudget) {
    const struct {
        const char* name;
        RunBudget budget;
        std::vector<double> done;
        std::vector<RunPace> active;
        int waiting;
        int parallel;
        std::optional<double> expected;
    } cases[] = {
        {"-L, nothing done yet", {0, 60}, {}, {{20, 3}, {50, 9}}, 8, 2, (40.0 + 10.0 + 8 * 60.0) / 2},
        {"-L, a run past its budget and one still making its initial generation",
         {0, 60},
         {},
         {{61, 12}, {5, 0}},
         0,
         2,
         55.0 / 2},
        {"-L, waiting runs as long as the runs done", {0, 60}, {62, 64}, {{30, 4}}, 2, 1, 30.0 + 2 * 63.0},
        {"-G at each run's pace", {100, 0}, {}, {{10, 20}, {40, 40}}, 0, 2, (40.0 + 60.0) / 2},
        {"-G, a waiting run at the pace of the active ones",
         {100, 0},
         {},
         {{10, 20}, {30, 20}},
         1,
         3,
         (40.0 + 120.0 + 100.0) / 3},
        {"-G, a run not begun at the others' pace", {100, 0}, {}, {{5, 0}, {10, 10}}, 0, 2, (100.0 + 90.0) / 2},
        {"-G and -L, the nearer", {100, 60}, {}, {{10, 10}, {50, 90}}, 0, 2, (50.0 + 10.0 * 50.0 / 90.0) / 2},
        {"-G, no run begun", {100, 0}, {}, {{3, 0}}, 9, 2, std::nullopt},
        {"no budget: as without", {0, 0}, {10, 20}, {{5, 1}, {25, 1}}, 4, 2, (10.0 + 0.0 + 4 * 15.0) / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<double> left = estimate_left(c.budget, c.done, c.active, c.waiting, c.parallel);
        ASSERT_EQ(left.has_value(), c.expected.has_value());
        if (left) {
            EXPECT_NEAR(*left, *c.expected, 1e-9);
        }
    }
}

// The clock of the status lines drawn here: stands still where the test
// puts it.
std::atomic<long> test_now{0};
long test_clock() { return test_now.load(); }

// What a status line drawn into a pipe shows: its first frame (after the
// erasing of the line), then, once stopped, all it wrote.
struct Frames {
    std::string first;
    std::string all;
};

Frames drawn(const std::vector<RunProgress>& progress, const RunBudget& budget, long elapsed_ms) {
    int ends[2];
    if (::pipe(ends) != 0) return {};
    test_now = 1000;
    StatusLine line(ends[1], progress, 100, 2, budget, StatusTiming{std::chrono::milliseconds(1), test_clock});
    line.start();
    test_now = 1000 + elapsed_ms;
    // A frame drawn before the clock moved on may come first: the frames
    // from the second on are all alike.
    const std::string erase = "\r\033[K";
    std::string shown;
    char buffer[4096];
    std::size_t second = std::string::npos;
    while (second == std::string::npos || shown.find(erase, second + 1) == std::string::npos) {
        const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
        if (n <= 0) break;
        shown.append(buffer, static_cast<std::size_t>(n));
        const std::size_t first = shown.find(erase);
        second = first == std::string::npos ? first : shown.find(erase, first + 1);
    }
    line.stop();
    ::close(ends[1]);
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        shown.append(buffer, static_cast<std::size_t>(n));
    ::close(ends[0]);
    Frames f;
    f.all = shown;
    if (second != std::string::npos) {
        const std::size_t third = shown.find(erase, second + 1);
        f.first = shown.substr(second + erase.size(), third - second - erase.size());
    }
    return f;
}

// Ten runs: run 1 done in 10 s, runs 2 and 3 active, the rest waiting.
void ten_runs(std::vector<RunProgress>& progress) {
    progress[0].start(1000);
    progress[0].finish(11000);
    progress[1].start(3000);
    progress[1].publish(RunStatus{41, 0.1285, 784, 462, 7});
    progress[2].start(5000);
}

// The status line itself, on a clock and a redraw period the test sets: the
// runs as their progress says, in short and cut to a pipe's 80 columns,
// the time left estimated (with a budget, from the pace of the runs),
// redrawn in place (every frame begins by erasing the line, none ends one),
// and erased when stopped.
TEST(StatusLine, DrawsTheRunsProgressInPlaceAndErasesItWhenStopped) {
    const struct {
        const char* name;
        RunBudget budget;
        const char* frame;
    } cases[] = {
        {"no budget", {},
         "runs 2,3 of 10, 0:13, ~0:36 left | 2: L41 T0.129 best 784 stall 7/100 42/s | 3:"},
        {"a generation budget", {800, 0},
         "runs 2,3 of 10, 0:13, ~0:49 left | 2: G 462/800 L41 T0.129 best 784 stall 7/100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RunProgress> progress(10);
        ten_runs(progress);
        const Frames f = drawn(progress, c.budget, 13000);
        EXPECT_EQ(f.first, c.frame);
        EXPECT_EQ(f.all.find('\n'), std::string::npos);
        const std::string erase = "\r\033[K";
        ASSERT_GE(f.all.size(), erase.size());
        EXPECT_EQ(f.all.substr(f.all.size() - erase.size()), erase);
        EXPECT_EQ(f.all.rfind(erase, f.all.size() - erase.size() - 1) + erase.size() + f.first.size(),
                  f.all.size() - erase.size())
            << "the last frame, then its erasing";
    }
}

// Runs the program with standard error on a pseudo-terminal; returns all the
// terminal showed, and the exit code. The test holds the lock of the output
// file until the terminal has shown a status line: the program waits to
// write its first run out meanwhile, redrawing the line, however fast its
// runs are.
std::string on_terminal(Scratch& dir, const std::vector<std::string>& args, int& code) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return "<no terminal>";
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    int output = ::open((dir.path() / "output/P-n16-k8_output_file.csv").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (output < 0 || ::flock(output, LOCK_EX) != 0) return "<no lock>";
    const pid_t pid = dir.start(args, "console.out", slave);
    ::close(slave);
    std::string shown;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // the child's end is closed: it has ended
        shown.append(buffer, static_cast<std::size_t>(n));
        if (output >= 0 && shown.find(" of 10, ") != std::string::npos) {
            ::close(output);
            output = -1;
        }
    }
    if (output >= 0) ::close(output);
    code = Scratch::wait_for(pid);
    ::close(master);
    return shown;
}

TEST(StatusLine, ShownOnATerminalOnlyAndErasedAtTheEnd) {
    const std::vector<std::string> args = sample_args("P-n16-k8", "1", {"-I", "60", "-U", "3", "-j", "2"});
    Scratch dir;
    int code = -1;
    const std::string shown = on_terminal(dir, args, code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(std::regex_search(shown, std::regex("\r\033\\[Kruns? [-0-9,]+ of 10, [0-9:]+, ")))
        << shown.substr(0, 300);
    const std::string erase = "\r\033[K";
    ASSERT_GE(shown.size(), erase.size());
    EXPECT_EQ(shown.substr(shown.size() - erase.size()), erase);
    EXPECT_EQ(shown.find('\n'), std::string::npos);
    const std::string console = dir.read("console.out");
    EXPECT_EQ(console.find('\033'), std::string::npos);
    EXPECT_NE(console.find("every_time_cost[10]="), std::string::npos);

    // Standard error in a file: nothing at all.
    Scratch quiet;
    const int err = ::open((quiet.path() / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_EQ(Scratch::wait_for(quiet.start(args, "console.out", err)), 0);
    ::close(err);
    EXPECT_EQ(quiet.read("stderr.txt"), "");
}

}  // namespace
}  // namespace varno
