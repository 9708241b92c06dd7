// The status line: its text, its estimate, and that it shows on a terminal's
// standard error only, erased at the end, never on standard output.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <regex>
#include <string>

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

// Runs the program with standard error on a pseudo-terminal; returns all the
// terminal showed, and the exit code.
std::string on_terminal(Scratch& dir, const std::vector<std::string>& args, int& code) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return "<no terminal>";
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    const pid_t pid = dir.start(args, "console.out", slave);
    ::close(slave);
    std::string shown;
    char buffer[4096];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 200) == 0) continue;
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // the child's end is closed: it has ended
        shown.append(buffer, static_cast<std::size_t>(n));
    }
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
    // Which runs the first redraw finds active depends on the machine's load.
    EXPECT_TRUE(std::regex_search(shown, std::regex("\r\033\\[Kruns [0-9]+(,[0-9]+)? of 10, ")))
        << shown.substr(0, 300);
    EXPECT_TRUE(std::regex_search(shown, std::regex(" \\| [0-9]+: L[0-9]+ T")));
    const std::string erase = "\r\033[K";
    ASSERT_GE(shown.size(), erase.size());
    EXPECT_EQ(shown.substr(shown.size() - erase.size()), erase);
    EXPECT_EQ(shown.find('\n'), std::string::npos);
    const std::string console = dir.read("console.out");
    EXPECT_EQ(console.find('\033'), std::string::npos);
    EXPECT_NE(console.find("every_time_cost[10]="), std::string::npos);

    // With a budget, each run shows what it has spent of it, and the time
    // left is estimated before any run is done. The budget, not the stall
    // rule, ends these runs, and late enough for the line to be drawn a few
    // times on a fast machine.
    Scratch budgeted;
    const std::string with_budget =
        on_terminal(budgeted, sample_args("P-n16-k8", "1", {"-I", "60", "-U", "1000", "-j", "2", "-G", "800"}), code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(std::regex_search(with_budget, std::regex(" \\| [0-9]+: G [0-9]+/800 "))) << with_budget.substr(0, 300);
    EXPECT_TRUE(std::regex_search(with_budget, std::regex("\r\033\\[Kruns? [-0-9,]+ of 10, [0-9:]+, ~[0-9:]+ left")))
        << with_budget.substr(0, 300);

    // Standard error in a file: nothing at all.
    Scratch quiet;
    const int err = ::open((quiet.path() / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_EQ(Scratch::wait_for(quiet.start(args, "console.out", err)), 0);
    ::close(err);
    EXPECT_EQ(quiet.read("stderr.txt"), "");
}

}  // namespace
}  // namespace varno
