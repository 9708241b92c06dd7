// What a run tells its link of its best (the initial generation, every
// improvement, every level end), and a run the link ends at one of those
// moments: it ends there as a generation budget ends it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "evolution/annealing.h"
#include "golden/invocation.h"
#include "support/load_instance.h"

namespace varno {
namespace {

// Keeps the moments; ends the run at the moment numbered end_at (from 0).
struct Recorder final : RunLink {
    void between_generations(const RunStatus&, const RunState&, const Generation&) override {}
    bool at_event(const RunEvent& event) override {
        events.push_back(event);
        return static_cast<int>(events.size()) - 1 == end_at;
    }
    std::vector<RunEvent> events;
    int end_at = -1;
};

struct Written {
    std::string console, output, report, solution;
    int generations = 0;
    bool operator==(const Written&) const = default;
};

class RunEvents : public ::testing::Test {
protected:
    void SetUp() override { tp = testing::load_instance(VARNO_SOURCE_DIR, "P-n16-k8"); }

    // Run 3 of technique 3 at 5 generations a level: its times masked, so
    // that two runs compare byte for byte.
    Written run(RunLink* link, int generation_budget) {
        AnnealingParams params;
        params.maxIterations = 5;
        RunContext ctx(tp->problem, 3, 1);
        ctx.link = link;
        OutputFile console = OutputFile::memory(), output = OutputFile::memory(), report = OutputFile::memory(),
                   solution = OutputFile::memory();
        RunBudget budget;
        budget.generations = generation_budget;
        RunResult r = DE(tp->problem, RunSettings{Technique::best_1_bin, params, 3, budget, "E7", 3},
                         RunOutputs{console, {&output, &report, &solution, nullptr}}, ctx);
        Written w{console.take_text(), output.take_text(), report.take_text(), solution.take_text(),
                  r.total_generation};
        release_generation(r.last, ctx.pool);
        for (std::string* text : {&w.console, &w.output, &w.report, &w.solution}) *text = testing::mask_times(*text);
        return w;
    }
    std::unique_ptr<testing::TestProblem> tp;
};

TEST_F(RunEvents, TheInitialBestEveryImprovementAndEveryLevelEnd) {
    Recorder recorder;
    const Written plain = run(nullptr, 0);
    const Written told = run(&recorder, 0);
    EXPECT_EQ(told, plain);  // a link that never ends the run changes nothing
    const std::vector<RunEvent>& e = recorder.events;
    ASSERT_GE(e.size(), 3u);
    EXPECT_EQ(e.front().kind, RunEvent::initial);
    EXPECT_EQ(e.front().generations, 1);
    int levels = 0;
    int improvements = 0;
    for (std::size_t k = 1; k < e.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NE(e[k].kind, RunEvent::initial);
        EXPECT_GE(e[k].generations, e[k - 1].generations);
        EXPECT_GE(e[k].elapsed_ms, e[k - 1].elapsed_ms);
        if (e[k].kind == RunEvent::improved) {
            ++improvements;
            EXPECT_LT(e[k].cost, e[k - 1].cost);
            EXPECT_TRUE(e[k].feasible);
        } else {
            ++levels;
            EXPECT_EQ(e[k].level, levels);
            EXPECT_EQ(e[k].generations, 1 + 5 * levels);  // a level's last generation
            EXPECT_EQ(e[k].cost, e[k - 1].cost);
        }
    }
    EXPECT_GT(improvements, 0);
    EXPECT_EQ(levels, (told.generations - 1) / 5);
}

// Ended at the initial generation, at an improvement inside a level, at a
// level end: the run of the generation budget that ends it there.
TEST_F(RunEvents, ARunEndedByItsLinkEndsAsAGenerationBudgetEndsIt) {
    Recorder all;
    run(&all, 0);
    std::vector<int> moments = {0};
    for (std::size_t k = 1; k < all.events.size(); ++k) {
        const bool inside = all.events[k].kind == RunEvent::improved && (all.events[k].generations - 1) % 5 != 0;
        if (inside && moments.size() == 1) moments.push_back(static_cast<int>(k));
    }
    for (std::size_t k = 1; k < all.events.size(); ++k)
        if (all.events[k].kind == RunEvent::level_end) {
            moments.push_back(static_cast<int>(k));
            break;
        }
    ASSERT_EQ(moments.size(), 3u);
    for (const int at : moments) {
        const RunEvent& moment = all.events[static_cast<std::size_t>(at)];
        SCOPED_TRACE(std::to_string(at) + " at generation " + std::to_string(moment.generations));
        Recorder ending;
        ending.end_at = at;
        const Written ended = run(&ending, 0);
        EXPECT_EQ(ending.events.size(), static_cast<std::size_t>(at) + 1);
        EXPECT_EQ(ended.generations, moment.generations);
        EXPECT_EQ(ended, run(nullptr, moment.generations));
    }
}

}  // namespace
}  // namespace varno
