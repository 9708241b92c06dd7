// A run saved at a generation boundary and resumed from the saved bytes, in a
// context of its own, writes what the run never stopped writes; budgets end
// a run after a generation, wherever it falls in its level, as the stall
// rule ends it.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "common/stop_request.h"
#include "evolution/annealing.h"
#include "golden/invocation.h"
#include "support/load_instance.h"
#include "support/text.h"

namespace varno {
namespace {

// What a run wrote to its console and its three files, times masked.
struct Texts {
    std::string console, output, report, solution;

    void append(const Texts& more) {
        console += more.console;
        output += more.output;
        report += more.report;
        solution += more.solution;
    }
};

// Saves the run at its boundary number `at` (0: the first) and asks it to stop.
struct SaveAt final : RunLink {
    SaveAt(int boundary, const Problem& run_problem) : at(boundary), problem(run_problem) {}
    void between_generations(const RunStatus&, const RunState& state, const Generation& current) override {
        if (seen++ != at) return;
        ByteWriter out(saved);
        save_run(out, state, current, problem);
        stop.set();
    }
    int at;
    const Problem& problem;
    int seen = 0;
    std::string saved;
    StopFlag stop;
};

struct Setting {
    const char* instance;
    Technique technique;
    int iterations;
    int stall_limit;
    RunBudget budget;
};

void PrintTo(const Setting& s, std::ostream* os) {
    *os << s.instance << " -c " << static_cast<int>(s.technique) + 1 << " -I " << s.iterations << " -U "
        << s.stall_limit << " -G " << s.budget.generations;
}

// One session of run 3: from its start, or resumed from saved bytes. A
// stopped session also says where it stood, saved as the program saves it.
struct Session {
    Texts texts;
    bool stopped = false;
    int total_generation = 0;
    std::string stood;
};

Session session(const testing::TestProblem& tp, const Setting& p, RunLink* link, const StopRequest* stop,
                const std::string* saved) {
    AnnealingParams params;
    params.maxIterations = p.iterations;
    RunContext ctx(tp.problem, 3, 1);
    ctx.link = link;
    ctx.set_stop(stop);
    std::optional<RunResume> resume;
    if (saved != nullptr) {
        ByteReader in(*saved);
        resume = load_run(in, ctx.pool, 3 * tp.problem.customers_num, tp.problem);
        EXPECT_TRUE(in.at_end());
    }
    OutputFile console = OutputFile::memory();
    OutputFile output = OutputFile::memory();
    OutputFile report = OutputFile::memory();
    OutputFile solution = OutputFile::memory();
    RunResult r = DE(tp.problem, RunSettings{p.technique, params, p.stall_limit, p.budget, "E7", 3},
                     RunOutputs{console, {&output, &report, &solution, nullptr}}, ctx, resume ? &*resume : nullptr);
    Session s;
    s.texts = {testing::mask_times(console.take_text()), testing::mask_times(output.take_text()),
               testing::mask_times(report.take_text()), testing::mask_times(solution.take_text())};
    s.stopped = r.stopped;
    s.total_generation = r.total_generation;
    if (r.stopped && r.last.best != nullptr) {
        ByteWriter out(s.stood);
        save_run(out, r.state, r.last, tp.problem);
    }
    release_generation(r.last, ctx.pool);
    return s;
}

int generation_blocks(const std::string& report) {
    int n = 0;
    for (const std::string& line : testing::lines_of(report))
        if (line.rfind("Generation: ", 0) == 0) ++n;
    return n;
}

class SavedRun : public ::testing::TestWithParam<Setting> {
protected:
    void SetUp() override { tp = testing::load_instance(VARNO_SOURCE_DIR, GetParam().instance); }
    std::unique_ptr<testing::TestProblem> tp;
};

TEST_P(SavedRun, ResumedAtAnyBoundaryWritesWhatTheWholeRunWrites) {
    const Session whole = session(*tp, GetParam(), nullptr, nullptr, nullptr);
    ASSERT_FALSE(whole.stopped);
    // The run goes on from every generation but its last.
    for (int at = 0; at < whole.total_generation - 1 && at < 16; ++at) {
        SCOPED_TRACE("boundary " + std::to_string(at));
        SaveAt saver(at, tp->problem);
        Session first = session(*tp, GetParam(), &saver, &saver.stop, nullptr);
        ASSERT_TRUE(first.stopped);
        ASSERT_FALSE(saver.saved.empty());
        // Where the stopped run says it stood is where it was saved.
        EXPECT_TRUE(first.stood == saver.saved);
        const Session rest = session(*tp, GetParam(), nullptr, nullptr, &saver.saved);
        EXPECT_FALSE(rest.stopped);
        EXPECT_EQ(rest.total_generation, whole.total_generation);
        first.texts.append(rest.texts);
        // The console shows the header once, from the first session.
        EXPECT_EQ(first.texts.console, whole.texts.console);
        EXPECT_EQ(first.texts.output, whole.texts.output);
        EXPECT_TRUE(first.texts.report == whole.texts.report);
        EXPECT_EQ(first.texts.solution, whole.texts.solution);
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, SavedRun,
                         ::testing::Values(Setting{"P-n16-k8", Technique::rand_1_bin, 4, 2, {}},
                                           Setting{"P-n16-k8", Technique::best_1_exp, 1, 3, {}},
                                           Setting{"A-n32-k5", Technique::rand_1_exp, 3, 1, {}},
                                           Setting{"P-n16-k8", Technique::best_1_bin, 3, 1000, {8, 0}}),
                         [](const ::testing::TestParamInfo<Setting>& param_info) {
                             std::string name = param_info.param.instance;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name + "_technique" +
                                    std::to_string(static_cast<int>(param_info.param.technique) + 1) + "_I" +
                                    std::to_string(param_info.param.iterations);
                         });

TEST(SavedRun, BytesThatDescribeNoRunOfThisShapeAreRefused) {
    const auto tp = testing::load_instance(VARNO_SOURCE_DIR, "P-n16-k8");
    SaveAt saver(2, tp->problem);
    session(*tp, Setting{"P-n16-k8", Technique::rand_1_bin, 3, 1, {}}, &saver, &saver.stop, nullptr);
    const int NP = 3 * tp->problem.customers_num;
    SolutionPool pool(tp->problem.customers_num, tp->problem.vehicles_num, *tp->problem.shared);
    {
        ByteReader in(saver.saved);
        EXPECT_THROW(load_run(in, pool, NP + 1, tp->problem), std::invalid_argument);
    }
    ByteReader cut(std::string_view(saver.saved).substr(0, saver.saved.size() - 3));
    EXPECT_THROW(load_run(cut, pool, NP, tp->problem), CutShort);
    std::string bent = saver.saved;
    bent[bent.size() / 2] = '\x7f';  // somewhere in the records: a route entry out of place
    ByteReader in(bent);
    try {
        RunResume r = load_run(in, pool, NP, tp->problem);
        release_generation(r.current, pool);
    } catch (const std::exception&) {
    }
    EXPECT_EQ(pool.live(), 0u);
}

// The lines of a run's output file after its parameter line: its level
// lines, then its totals.
std::vector<std::string> level_lines(const std::string& output) {
    std::vector<std::string> levels;
    for (const std::string& line : testing::lines_of(output))
        if (line.rfind("temperature= ", 0) == 0) levels.push_back(line);
    return levels;
}

int solution_cost(const std::string& solution) {
    const std::size_t at = solution.find("Cost: ");
    return at == std::string::npos ? -1 : std::stoi(solution.substr(at + 6));
}

// -G ends a run after the generation that brings its generations to N,
// within a level too; where that is not a level's end, the level lines end
// with one line for the part of the level made: its temperature (not yet
// cooled), the run's best, the time.
TEST(Budget, GenerationsEndTheRunAfterThatManyEvenWithinALevel) {
    const auto tp = testing::load_instance(VARNO_SOURCE_DIR, "P-n16-k8");
    const struct {
        const char* name;
        int budget;
        int levels;           // complete, each of 3 generations
        const char* part_at;  // the part-level line's temperature, or none
    } cases[] = {
        {"the initial generation alone", 1, 0, "1.000000"},
        {"one step into the first level", 2, 0, "1.000000"},
        {"at a level's end", 10, 3, nullptr},
        {"one step into a level", 11, 3, "0.857375"},
        {"two steps into a level", 12, 3, "0.857375"},
        {"at the next level's end", 13, 4, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Session s = session(*tp, Setting{"P-n16-k8", Technique::rand_1_bin, 3, 1000000, {c.budget, 0}}, nullptr,
                                  nullptr, nullptr);
        EXPECT_FALSE(s.stopped);
        EXPECT_EQ(s.total_generation, c.budget);
        // One block per generation made, then the totals.
        EXPECT_EQ(generation_blocks(s.texts.report), c.budget);
        const std::vector<std::string> levels = level_lines(s.texts.output);
        ASSERT_EQ(static_cast<int>(levels.size()), c.levels + (c.part_at ? 1 : 0));
        const std::string best = ",best_solution=" + std::to_string(solution_cost(s.texts.solution)) + ",";
        EXPECT_NE(levels.back().find(best), std::string::npos) << levels.back();
        if (c.part_at) {
            EXPECT_EQ(levels.back().rfind("temperature= " + std::string(c.part_at) + ",", 0), 0u);
        }
        const std::string totals = "Total_generation :, " + std::to_string(c.budget) + ",";
        for (const std::string* file : {&s.texts.output, &s.texts.report, &s.texts.solution})
            EXPECT_NE(file->find(totals), std::string::npos);
        EXPECT_NE(s.texts.console.find("Total_generation : " + std::to_string(c.budget) + "\n"), std::string::npos);
    }
    // A budget the stall rule comes before changes nothing, nor does a time
    // budget never reached, whose clock is read before every trial.
    const Setting plain{"P-n16-k8", Technique::rand_1_bin, 3, 1, {}};
    const Session a = session(*tp, plain, nullptr, nullptr, nullptr);
    for (const RunBudget generous : {RunBudget{1000000, 0}, RunBudget{0, 1000000}}) {
        Setting budgeted = plain;
        budgeted.budget = generous;
        const Session b = session(*tp, budgeted, nullptr, nullptr, nullptr);
        EXPECT_TRUE(a.texts.report == b.texts.report);
        EXPECT_EQ(a.texts.output, b.texts.output);
        EXPECT_EQ(a.texts.solution, b.texts.solution);
        EXPECT_EQ(a.total_generation, b.total_generation);
    }
}

// A run saved at a boundary by a program whose budgets ended runs at level
// ends only, with more generations than -G now allows: resumed, it ends at
// once, where it stood, as a run ended by its budget.
TEST(Budget, AResumedRunPastItsGenerationsEndsAtOnce) {
    const auto tp = testing::load_instance(VARNO_SOURCE_DIR, "P-n16-k8");
    const Setting unlimited{"P-n16-k8", Technique::rand_1_bin, 3, 1000000, {}};
    // Saved with six generations (two steps into a level), or seven (at a level's end).
    for (const int at : {5, 6}) {
        SCOPED_TRACE(at);
        SaveAt saver(at, tp->problem);
        const Session first = session(*tp, unlimited, &saver, &saver.stop, nullptr);
        ASSERT_TRUE(first.stopped);
        Setting budgeted = unlimited;
        budgeted.budget.generations = 4;
        const Session rest = session(*tp, budgeted, nullptr, nullptr, &saver.saved);
        EXPECT_FALSE(rest.stopped);
        EXPECT_EQ(rest.total_generation, at + 1);
        EXPECT_EQ(generation_blocks(rest.texts.report), 0);
        // A part-level line only where the run stood inside a level.
        const std::vector<std::string> levels = level_lines(rest.texts.output);
        EXPECT_EQ(levels.size(), at % 3 == 0 ? 0u : 1u);
        EXPECT_NE(rest.texts.solution.find("Total_generation :, " + std::to_string(at + 1) + ","), std::string::npos);
    }
}

// Asks its stop question like any stop request and never stops the run, but
// at its `at`th question puts the run's deadline in the past: the time
// budget runs out there, in the middle of a generation or of a trial.
struct DeadlineAt final : StopRequest {
    explicit DeadlineAt(int question) : at(question) {}
    bool requested() const override {
        if (++asked == at) ctx->deadline_ms = clock_ms() - 1;
        return false;
    }
    int at;
    RunContext* ctx = nullptr;
    mutable int asked = 0;
};

// -L: the clock is asked before every trial; a generation the time runs out
// in is given up and the run ends with the one before, as a run ended by
// its budget (its best and totals written), not as a stopped one.
TEST(Budget, TimeRunningOutInAGenerationEndsTheRunWithTheOneBefore) {
    const auto tp = testing::load_instance(VARNO_SOURCE_DIR, "P-n16-k8");
    const int NP = 3 * tp->problem.customers_num;
    AnnealingParams params;
    params.maxIterations = 3;
    const struct {
        const char* name;
        int question;     // at which the time runs out
        int generations;  // the run then ends with
        int levels;       // level lines, a part-level included
    } cases[] = {
        // The initial generation asks NP questions, each step at least NP + 1.
        {"before the first step's first trial", NP + 2, 1, 1},
        {"in the middle of the sixth generation", 0, 5, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int question = c.question;
        if (question == 0) {
            // Where the sixth generation has begun: the questions of five
            // generations and a few more.
            struct Counter final : StopRequest {
                bool requested() const override { return ++asked, false; }
                mutable int asked = 0;
            };
            struct Fifth final : RunLink {
                void between_generations(const RunStatus& status, const RunState&, const Generation&) override {
                    if (status.generations == 5 && asked_then == 0) asked_then = counter->asked;
                }
                const Counter* counter = nullptr;
                int asked_then = 0;
            };
            Counter counter;
            Fifth fifth;
            fifth.counter = &counter;
            RunContext ctx(tp->problem, 2, 1);
            ctx.set_stop(&counter);
            ctx.link = &fifth;
            OutputFile sink = OutputFile::memory();
            RunResult r = DE(tp->problem, RunSettings{Technique::rand_1_bin, params, 1000000, RunBudget{7, 0}, "E7", 2},
                             RunOutputs{sink, {&sink, &sink, &sink, nullptr}}, ctx);
            release_generation(r.last, ctx.pool);
            ASSERT_GT(fifth.asked_then, 0);
            question = fifth.asked_then + 40;
        }
        RunContext ctx(tp->problem, 2, 1);
        DeadlineAt deadline(question);
        deadline.ctx = &ctx;
        ctx.set_stop(&deadline);
        OutputFile console = OutputFile::memory();
        OutputFile output = OutputFile::memory();
        OutputFile report = OutputFile::memory();
        OutputFile solution = OutputFile::memory();
        RunResult r =
            DE(tp->problem, RunSettings{Technique::rand_1_bin, params, 1000000, RunBudget{0, 1000000}, "E7", 2},
               RunOutputs{console, {&output, &report, &solution, nullptr}}, ctx);
        EXPECT_FALSE(r.stopped);
        EXPECT_EQ(r.total_generation, c.generations);
        ASSERT_NE(r.last.best, nullptr);
        EXPECT_EQ(r.last.number, c.generations);
        // The next run's numbers go on from the last generation made.
        EXPECT_EQ(ctx.counter.next, c.generations + 1);
        const std::string report_text = report.take_text();
        EXPECT_EQ(generation_blocks(report_text), c.generations);
        const std::string output_text = output.take_text();
        const std::vector<std::string> levels = level_lines(output_text);
        ASSERT_EQ(static_cast<int>(levels.size()), c.levels);
        const std::string solution_text = solution.take_text();
        EXPECT_NE(levels.back().find(",best_solution=" + std::to_string(solution_cost(solution_text)) + ","),
                  std::string::npos);
        EXPECT_EQ(solution_cost(solution_text), r.last.best->cost);
        const std::string totals = "Total_generation :, " + std::to_string(c.generations) + ",";
        for (const std::string* file : {&output_text, &report_text, &solution_text})
            EXPECT_NE(file->find(totals), std::string::npos);
        EXPECT_NE(console.take_text().find("Total_generation : "), std::string::npos);
        release_generation(r.last, ctx.pool);
        EXPECT_EQ(ctx.pool.live(), 0u);
    }
}

// The real clock: the run goes on to its budget and no level past it; its
// last level line is a part-level's at or after the budget, or, when the
// time ran out in the first generation of a level, that level's start. A
// fraction of a second holds as a whole one does: to the generation.
TEST(Budget, RunTimeEndsTheRunOnceSpent) {
    const auto tp = testing::load_instance(VARNO_SOURCE_DIR, "P-n16-k8");
    for (const double budget : {1.0, 0.5}) {
        SCOPED_TRACE(budget);
        AnnealingParams params;
        params.maxIterations = 50;
        RunContext ctx(tp->problem, 1, 1);
        OutputFile console = OutputFile::memory();
        OutputFile output = OutputFile::memory();
        OutputFile report = OutputFile::memory();
        OutputFile solution = OutputFile::memory();
        RunResult r =
            DE(tp->problem, RunSettings{Technique::rand_1_bin, params, 1000000, RunBudget{0, budget}, "E7", 1},
               RunOutputs{console, {&output, &report, &solution, nullptr}}, ctx);
        EXPECT_FALSE(r.stopped);
        const std::string text = output.take_text();
        std::vector<double> times;
        const std::regex level("temperature= [0-9.]+,best_solution=[0-9]+,time=([0-9.]+),");
        for (const std::string& line : level_lines(text)) {
            std::smatch m;
            if (std::regex_match(line, m, level)) times.push_back(std::stod(m[1].str()));
        }
        ASSERT_FALSE(times.empty());
        for (std::size_t k = 0; k + 1 < times.size(); ++k) EXPECT_LT(times[k], budget);
        const bool part_level = (r.total_generation - 1) % 50 != 0;
        if (part_level) {
            EXPECT_GE(times.back(), budget);
        }
        std::smatch totals;
        ASSERT_TRUE(std::regex_search(text, totals, std::regex("Total_Time :, ([0-9]+), ms")));
        EXPECT_GE(std::stol(totals[1].str()), static_cast<long>(budget * 1000));
        release_generation(r.last, ctx.pool);
    }
}

// The budget in the clock's milliseconds: a decimal fraction that a double
// holds a hair above its value is not a millisecond more.
TEST(Budget, SecondsInTheClocksMilliseconds) {
    const struct {
        double seconds;
        long ms;
    } cases[] = {{0.0, 0},   {1.0, 1000},   {86400.0, 86400000}, {0.5, 500},    {0.1, 100},
                 {0.3, 300}, {2.675, 2675}, {0.0004, 1},         {1.0005, 1001}};
    for (const auto& c : cases) EXPECT_EQ((RunBudget{0, c.seconds}.milliseconds()), c.ms) << c.seconds;
}

}  // namespace
}  // namespace varno
