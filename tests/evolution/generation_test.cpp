#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "common/fatal_error.h"
#include "evolution/annealing.h"
#include "evolution/generation.h"
#include "model/evaluate.h"
#include "support/fixtures.h"
#include "support/load_instance.h"

namespace varno {
namespace {

TEST(MemberIndices, RedrawsInTheirOrderWithSeedOne) {
    // NP 6, member 5. Seed 1 gives 41, 18467, 6334, 26500, 19169, 15724, 11478,
    // 29358, 26962, 24464 -> % 6: 5, 5, 4, 4, 5, 4, 0, 0, 4, 2.
    // r1 5, r2 5, r3 4; r2 = i -> 4; r3 = r2 -> 5 = i -> 4 = r2 -> 0;
    // r1 (when used) = i -> 0 = r3 -> 4 = r2 -> 2.
    const struct {
        bool r1_used;
        MemberPicks picks;
        int next_draw;
    } cases[] = {
        {true, {2, 4, 0}, 5705},
        {false, {5, 4, 0}, 29358},
    };
    for (const auto& c : cases) {
        Rng rng(1);
        const MemberPicks p = draw_member_indices(rng, DrawModulus(6), 5, c.r1_used);
        EXPECT_EQ(p.r1, c.picks.r1);
        EXPECT_EQ(p.r2, c.picks.r2);
        EXPECT_EQ(p.r3, c.picks.r3);
        EXPECT_EQ(rng.draw(), c.next_draw);
    }
}

TEST(Acceptance, StrictAnnealingRule) {
    const double e_minus_one = std::exp(-1.0);  // 0.3679
    const struct {
        int member;
        int trial;
        double u;
        double T;
        bool accepted;
    } cases[] = {
        {100, 99, 1.0, 1.0, true},  // cheaper always wins
        {100, 99, 1.0, 0.0, true},
        {100, 100, 0.999, 1.0, true},  // equal: exp(0) = 1 > u
        {100, 100, 1.0, 1.0, false},   // ... unless u is 1 (draw 32767)
        {100, 100, 0.0, 0.0, false},   // T 0: 0/0 is no number
        {100, 101, 0.0, 0.0, false},   // T 0: exp(-inf) = 0, not above u = 0
        {100, 101, e_minus_one - 1e-9, 1.0, true},
        {100, 101, e_minus_one, 1.0, false},
        {100, 110, 0.5, 20.0, true},  // exp(-0.5) = 0.607
        {100, 110, 0.61, 20.0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(accept_trial(c.member, c.trial, c.u, c.T), c.accepted)
            << c.member << " " << c.trial << " " << c.u << " " << c.T;
}

class GenerationSteps : public ::testing::Test {
protected:
    void SetUp() override {
        tp = testing::load_instance(VARNO_SOURCE_DIR, "A-n32-k5");
        NP = 3 * tp->problem.customers_num;
    }

    std::unique_ptr<testing::TestProblem> tp;
    int NP = 0;
};

// Runs steps of every technique at several temperatures and checks, after
// each, the marks, the counts, the best and that exactly the Solutions the new
// generation refers to are alive.
TEST_F(GenerationSteps, BookkeepingOfEveryStep) {
    const Problem& problem = tp->problem;
    int best_left_population = 0;
    int orphans_released = 0;
    for (const Technique technique :
         {Technique::rand_1_bin, Technique::rand_1_exp, Technique::best_1_bin, Technique::best_1_exp})
        for (double start_T : {0.0, 1.0, 1000.0, -50.0}) {
            // A negative start stands for a schedule cooling from 50 by 0.8 a step.
            double T = std::abs(start_T);
            SCOPED_TRACE(::testing::Message() << "technique " << technique_name(technique) << " T " << start_T);
            RunContext ctx(problem, static_cast<int>(technique) + 1, 40);
            Generation g = initial_generation(problem, NP, ctx);
            ASSERT_EQ(g.number, 40);
            for (int step = 0; step < (start_T < 0 ? 40 : 12); ++step) {
                if (start_T < 0 && step > 0) T *= 0.8;
                const std::vector<Solution*> old_members = g.population;
                std::vector<int> old_costs;
                for (Solution* s : old_members) old_costs.push_back(s->cost);
                Solution* old_best = g.best;
                const int old_best_cost = g.best->cost;
                const bool old_best_outside =
                    std::find(old_members.begin(), old_members.end(), old_best) == old_members.end();

                Generation n = new_generation(g, problem, technique, T, ctx);

                ASSERT_EQ(n.number, g.number + 1);
                ASSERT_EQ(n.population.size(), static_cast<std::size_t>(NP));
                std::set<const Solution*> referenced(n.population.begin(), n.population.end());
                referenced.insert(n.best);
                std::set<const Solution*> old_set(old_members.begin(), old_members.end());
                old_set.insert(old_best);

                int feasible = 0;
                for (int i = 0; i < NP; ++i) {
                    Solution* s = n.population[static_cast<std::size_t>(i)];
                    // A slot holds its old member or a new trial, never another old Solution.
                    ASSERT_TRUE(s == old_members[static_cast<std::size_t>(i)] || old_set.count(s) == 0) << i;
                    if (T == 0.0 && s != old_members[static_cast<std::size_t>(i)]) {
                        EXPECT_LT(s->cost, old_costs[static_cast<std::size_t>(i)]) << i;
                    }
                    feasible += s->feasible;
                    if (s->feasible) {
                        EXPECT_GE(s->cost, n.best->cost) << i;
                    }
                    // Members carry exact derived fields.
                    const int cost = s->cost;
                    const int was_feasible = s->feasible;
                    evaluate(*s, problem);
                    EXPECT_EQ(s->cost, cost) << i;
                    EXPECT_EQ(s->feasible, was_feasible) << i;
                    EXPECT_TRUE(testing::index_consistent(*s));
                }
                EXPECT_EQ(n.feasible_count, feasible);
                EXPECT_LE(n.best->cost, old_best_cost);
                if (n.best != old_best) {
                    EXPECT_TRUE(n.best->feasible);
                    EXPECT_LT(n.best->cost, old_best_cost);
                }
                // Exactly the old Solutions that live on are marked.
                for (const Solution* s : old_set) EXPECT_EQ(s->survives, referenced.count(s) ? 1 : 0);
                for (const Solution* s : n.population) {
                    if (!old_set.count(s)) {
                        EXPECT_EQ(s->survives, 0);
                    }
                }

                if (old_best_outside && old_best->survives == 0) ++orphans_released;
                retire_generation(g, n, ctx);
                if (std::find(n.population.begin(), n.population.end(), n.best) == n.population.end())
                    ++best_left_population;

                EXPECT_EQ(ctx.pool.live(), referenced.size());
                for (const Solution* s : n.population) EXPECT_EQ(s->survives, 0);
                g = std::move(n);
            }
            // Dismantle the last generation as the driver does.
            bool best_in_population = false;
            for (Solution* s : g.population) {
                best_in_population = best_in_population || s == g.best;
                release_solution(ctx.pool, s);
            }
            if (!best_in_population) {
                EXPECT_EQ(g.best->survives, 1);
                release_solution(ctx.pool, g.best);
            }
            EXPECT_EQ(ctx.pool.live(), 0u);
        }
    // The hot temperature must have exercised the best that stands outside the
    // population and its release once a better trial replaced it.
    EXPECT_GT(best_left_population, 0);
    EXPECT_GT(orphans_released, 0) << best_left_population;
}

TEST_F(GenerationSteps, SameSeedSameGenerations) {
    std::vector<int> costs[2];
    for (auto& trace : costs) {
        RunContext ctx(tp->problem, 3, 1);
        Generation g = initial_generation(tp->problem, NP, ctx);
        for (int step = 0; step < 5; ++step) {
            Generation n = new_generation(g, tp->problem, Technique::rand_1_exp, 1.0, ctx);
            retire_generation(g, n, ctx);
            g = std::move(n);
            for (Solution* s : g.population) trace.push_back(s->cost);
        }
    }
    EXPECT_EQ(costs[0], costs[1]);
}

}  // namespace
}  // namespace varno
