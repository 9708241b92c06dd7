// A run saved at a generation boundary and resumed from the saved bytes, in a
// context of its own, writes what the run never stopped writes; budgets end
// a run at a level's end as the stall rule does.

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
    RunResult r = DE(tp.problem, p.technique, p.stall_limit, params, "E7", 3,
                     RunOutputs{console, output, report, solution}, ctx, p.budget, resume ? &*resume : nullptr);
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

// Budgets are checked where the stall rule is, at a level's end, and end the
// run the same way: its best and its totals are written.
TEST(Budget, GenerationsEndTheRunAtTheFirstLevelEndWithThatMany) {
    const auto tp = testing::load_instance(VARNO_SOURCE_DIR, "P-n16-k8");
    const struct {
        int budget;
        int total;  // 1 + levels x 3
    } cases[] = {{1, 4}, {10, 10}, {11, 13}, {13, 13}, {14, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.budget);
        const Session s = session(*tp, Setting{"P-n16-k8", Technique::rand_1_bin, 3, 1000000, {c.budget, 0}}, nullptr,
                                  nullptr, nullptr);
        EXPECT_FALSE(s.stopped);
        EXPECT_EQ(s.total_generation, c.total);
        const auto lines = testing::lines_of(s.texts.output);
        EXPECT_EQ(static_cast<int>(lines.size()), 1 + (c.total - 1) / 3 + 2);  // parameters, levels, totals, empty
        EXPECT_NE(s.texts.output.find("Total_generation :, " + std::to_string(c.total) + ","), std::string::npos);
        EXPECT_NE(s.texts.solution.find("Cost: "), std::string::npos);
        EXPECT_NE(s.texts.console.find("Total_generation : " + std::to_string(c.total) + "\n"), std::string::npos);
    }
    // A budget the stall rule comes before changes nothing.
    const Setting plain{"P-n16-k8", Technique::rand_1_bin, 3, 1, {}};
    Setting generous = plain;
    generous.budget.generations = 1000000;
    const Session a = session(*tp, plain, nullptr, nullptr, nullptr);
    const Session b = session(*tp, generous, nullptr, nullptr, nullptr);
    EXPECT_EQ(a.texts.report, b.texts.report);
    EXPECT_EQ(a.texts.output, b.texts.output);
}

TEST(Budget, RunTimeEndsTheRunAtTheFirstLevelEndPastIt) {
    const auto tp = testing::load_instance(VARNO_SOURCE_DIR, "P-n16-k8");
    AnnealingParams params;
    params.maxIterations = 1;
    RunContext ctx(tp->problem, 1, 1);
    OutputFile console = OutputFile::memory();
    OutputFile output = OutputFile::memory();
    OutputFile report = OutputFile::memory();
    OutputFile solution = OutputFile::memory();
    RunResult r = DE(tp->problem, Technique::rand_1_bin, 1000000, params, "E7", 1,
                     RunOutputs{console, output, report, solution}, ctx, RunBudget{0, 1});
    EXPECT_FALSE(r.stopped);
    std::vector<double> times;
    const std::regex level("temperature= [0-9.]+,best_solution=[0-9]+,time=([0-9.]+),");
    for (const std::string& line : testing::lines_of(output.take_text())) {
        std::smatch m;
        if (std::regex_match(line, m, level)) times.push_back(std::stod(m[1].str()));
    }
    ASSERT_FALSE(times.empty());
    EXPECT_GE(times.back(), 1.0);
    for (std::size_t k = 0; k + 1 < times.size(); ++k) EXPECT_LT(times[k], 1.0);
    release_generation(r.last, ctx.pool);
}

}  // namespace
}  // namespace varno
