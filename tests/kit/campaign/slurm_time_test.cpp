// The time limit a Slurm campaign derives from varno's -L: Slurm's time
// forms read and written, the sbatch words and varno options it reads, and
// the rounds of runs side by side with their margin.

#include <gtest/gtest.h>

#include "kit/campaign/slurm_call.h"
#include "kit/campaign/slurm_time.h"

namespace varno {
namespace {

using kit::BudgetTask;
using kit::BudgetTimeLimit;

TEST(SlurmTime, ReadsEveryFormSbatchTakes) {
    const struct {
        const char* text;
        long long seconds;  // -1: unlimited, -2: not a time
    } cases[] = {
        {"90", 90 * 60},  // a bare number is minutes, not seconds
        {"5:30", 5 * 60 + 30},
        {"2:05:30", (2 * 60 + 5) * 60 + 30},
        {"3-4", (3 * 24 + 4) * 3600},
        {"3-4:05", ((3 * 24 + 4) * 60 + 5) * 60},
        {"3-04:05:06", ((3 * 24 + 4) * 60 + 5) * 60 + 6},
        {"0-0:0:59", 59},
        {"125:00:00", 125 * 3600},  // hours beyond a day
        {"0", -1},                  // zero asks for no limit
        {"00:00", -1},
        {"-1", -1},
        {"INFINITE", -1},
        {"unlimited", -1},
        {"", -2},
        {"1:2:3:4", -2},
        {"1-2:3:4:5", -2},
        {"1-2-3", -2},
        {"-5", -2},
        {"5-", -2},
        {":30", -2},
        {"30:", -2},
        {"1h", -2},
        {" 60", -2},
        {"infinity", -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const kit::SlurmTime time = kit::read_slurm_time(c.text);
        EXPECT_EQ(time.valid, c.seconds != -2);
        EXPECT_EQ(time.unlimited, c.seconds == -1);
        if (c.seconds >= 0) {
            EXPECT_EQ(time.seconds, c.seconds);
        }
    }
}

TEST(SlurmTime, WritesWholeMinutesSbatchReadsBack) {
    const struct {
        long long seconds;
        const char* text;
    } cases[] = {
        {1, "0:01:00"},        {60, "0:01:00"},         {61, "0:02:00"},
        {3599, "1:00:00"},     {18245, "5:05:00"},      {86399, "1-00:00:00"},
        {86400, "1-00:00:00"}, {864250, "10-00:05:00"}, {90061, "1-01:02:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(kit::slurm_time_text(c.seconds), c.text);
        const kit::SlurmTime back = kit::read_slurm_time(kit::slurm_time_text(c.seconds));
        ASSERT_TRUE(back.valid);
        EXPECT_EQ(back.seconds, (c.seconds + 59) / 60 * 60);
    }
}

TEST(SlurmTime, FindsTheLastValueOfAnSbatchOptionInEachSpelling) {
    const struct {
        std::vector<std::string> words;
        const char* value;  // nullptr: none
    } cases[] = {
        {{"--partition=long", "--mem=2G"}, nullptr},
        {{"--time=2-00:00:00"}, "2-00:00:00"},
        {{"--time", "90"}, "90"},
        {{"-t", "90"}, "90"},
        {{"-t90"}, "90"},
        {{"--time=10", "-p", "long", "-t", "20"}, "20"},  // sbatch keeps the last
        {{"-t20", "--time=30"}, "30"},
        {{"--time-min=10", "--timeout=3"}, nullptr},  // other options
        {{"--time"}, nullptr},                        // no value to take
        {{"--time="}, ""},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> value = kit::last_sbatch_value(c.words, "--time", 't');
        ASSERT_EQ(value.has_value(), c.value != nullptr) << c.words.front();
        if (c.value != nullptr) {
            EXPECT_EQ(*value, c.value);
        }
    }
}

TEST(SlurmTime, SignalLeadAsTheLastSignalAsksForIt) {
    EXPECT_EQ(kit::signal_lead({"--time=60"}), 0);
    EXPECT_EQ(kit::signal_lead({"--signal=B:TERM@300"}), 300);
    EXPECT_EQ(kit::signal_lead({"--signal=B:TERM@300", "--signal", "USR1@30"}), 30);
    EXPECT_EQ(kit::signal_lead({"--signal=USR1"}), 60);  // Slurm's default
    EXPECT_EQ(kit::signal_lead({"--signal=TERM@soon"}), 0);
    // -s is another option of sbatch's.
    EXPECT_EQ(kit::signal_lead({"-s", "--signalx=1@900"}), 0);
}

TEST(SlurmTime, ReadsVarnoOptionsAsVarnoDoes) {
    using Options = std::vector<std::string>;
    EXPECT_EQ(kit::varno_option_value(Options{"-U", "1"}, 'L'), std::nullopt);
    EXPECT_EQ(kit::varno_option_value(Options{"-L", "60", "-U", "1", "-L", "90"}, 'L'), "90");
    // By the letter after '-', as varno reads a word.
    EXPECT_EQ(kit::varno_option_value(Options{"-Lx", "60"}, 'L'), "60");
    // Up to the first word that is no option.
    EXPECT_EQ(kit::varno_option_value(Options{"-L", "60", "x", "-L", "90"}, 'L'), "60");
    EXPECT_EQ(kit::varno_option_value(Options{"-L"}, 'L'), std::nullopt);

    EXPECT_EQ(kit::runs_side_by_side(Options{"-U", "1"}), 1);
    EXPECT_EQ(kit::runs_side_by_side(Options{"-j", "4", "-jobs", "3"}), 3);
    for (const char* bad : {"0", "-2", "+2", "x", "2x", "", "99999999999"})
        EXPECT_EQ(kit::runs_side_by_side(Options{"-j", bad}), 0) << bad;

    EXPECT_EQ(kit::whole_number("0"), 0);
    EXPECT_EQ(kit::whole_number("2147483647"), 2147483647);
    for (const char* bad : {"2147483648", "-1", "+1", " 1", "1.5", ""}) EXPECT_EQ(kit::whole_number(bad), -1) << bad;
}

// The margin beyond the rounds of runs when the instance costs nothing: a
// minute for the task's own start and end, and Slurm's signal, two minutes
// before the limit and up to a minute early.
constexpr long long fixed_margin = 60 + 120 + 60;

TEST(SlurmTime, RunsGoInRoundsOfThoseSideBySide) {
    const struct {
        int side_by_side;
        int rounds;
    } cases[] = {{1, 10}, {2, 5}, {3, 4}, {4, 3}, {5, 2}, {6, 2}, {9, 2}, {10, 1}, {16, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side_by_side);
        BudgetTask task;
        task.budget_seconds = 600;
        task.runs_side_by_side = task.cpus = c.side_by_side;
        const BudgetTimeLimit limit = kit::budget_time_limit(task);
        EXPECT_EQ(limit.rounds, c.rounds);
        EXPECT_EQ(limit.run_seconds, 600);
        EXPECT_EQ(limit.margin_seconds, fixed_margin);
        // Never the plain ten runs' worth over those side by side: with three,
        // the tenth run starts after three rounds of them.
        EXPECT_EQ(limit.seconds, (c.rounds * 600 + fixed_margin + 59) / 60 * 60);
    }
}

// A fraction of a second rounds a run's time up, never down to less than
// its budget.
TEST(SlurmTime, AFractionalBudgetRoundsUp) {
    const struct {
        double budget;
        long long run_seconds;
    } cases[] = {{0.5, 1}, {0.001, 1}, {59.5, 60}, {600.25, 601}, {600.0, 600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.budget);
        BudgetTask task;
        task.budget_seconds = c.budget;
        task.runs_side_by_side = task.cpus = 10;
        const BudgetTimeLimit limit = kit::budget_time_limit(task);
        EXPECT_EQ(limit.run_seconds, c.run_seconds);
        EXPECT_EQ(limit.seconds, (c.run_seconds + fixed_margin + 59) / 60 * 60);
    }
}

TEST(SlurmTime, TheInstanceAndTheCoresAddWhatTheBudgetDoesNotBound) {
    BudgetTask task;
    task.budget_seconds = 3600;
    task.runs_side_by_side = task.cpus = 2;
    task.nodes = 1001;
    // One trial beyond the budget: 1 s on X-n1001-k43.
    BudgetTimeLimit limit = kit::budget_time_limit(task);
    EXPECT_EQ(limit.rounds, 5);
    EXPECT_EQ(limit.run_seconds, 3602);
    EXPECT_EQ(limit.seconds, 305 * 60);

    // A budget shorter than the initial generation: that generation is
    // never cut short (20 s on X-n1001-k43).
    task.budget_seconds = 5;
    EXPECT_EQ(kit::budget_time_limit(task).run_seconds, 22);
    // Two runs on one core take twice that.
    task.cpus = 1;
    EXPECT_EQ(kit::budget_time_limit(task).run_seconds, 43);

    // A signal asked for earlier than the campaign's own moves the limit.
    task = BudgetTask{};
    task.budget_seconds = 60;
    task.signal_lead = 600;
    limit = kit::budget_time_limit(task);
    EXPECT_EQ(limit.margin_seconds, 60 + 600 + 60);
    EXPECT_EQ(limit.seconds, 22 * 60);  // ten rounds of 60 s, and 720 s
    // A later one does not bring it closer than the campaign's.
    task.signal_lead = 30;
    EXPECT_EQ(kit::budget_time_limit(task).margin_seconds, fixed_margin);
}

}  // namespace
}  // namespace varno
