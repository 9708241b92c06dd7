/*
 * Makes one generation from the one before and hands the records over between them. Each member
 * gets a trial by mutation, crossover and local search, and the annealing rule decides which of
 * the two takes the slot. Both generations may point to the same records, so new_generation sets
 * survives on the old ones still in use and retire_generation releases the others. Retiring must
 * come before the next generation is made, since it also clears those marks and hands back the
 * spare array.
 */
#include "evolution/generation.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "model/evaluate.h"
#include "search/local_search.h"

namespace varno {

// All three are drawn before any redraw, and r1 costs its draw even when it is not used. The
// redraws can end only with enough members: i, r2 and r3 differ, which takes an NP of at least 3,
// and a used r1 makes it 4.
MemberPicks draw_member_indices(Rng& rng, const DrawModulus& NP, int i, bool r1_used) {
    MemberPicks p;
    p.r1 = NP(rng.draw());
    p.r2 = NP(rng.draw());
    p.r3 = NP(rng.draw());
    while (p.r2 == i) p.r2 = NP(rng.draw());
    while (p.r3 == i || p.r3 == p.r2) p.r3 = NP(rng.draw());
    if (r1_used)
        while (p.r1 == i || p.r1 == p.r2 || p.r1 == p.r3) p.r1 = NP(rng.draw());
    return p;
}

bool accept_trial(int member_cost, int trial_cost, double u, double T) {
    if (trial_cost < member_cost) return true;
    const int difference = member_cost - trial_cost;
    // With a member of 100, a trial of 110 and T = 10, the bound is exp(-1), about 0.37, so the
    // dearer trial wins when u is below that.
    return u < std::exp(static_cast<double>(difference) / T);
}

namespace {

// Gives up a generation made up to member `made`: its trials go back to the
// pool, its array to the run's spare.
void abandon(const Generation& old, Generation& next, int made, RunContext& run) {
    for (int i = 0; i < made; ++i) {
        Solution* s = next.population[static_cast<std::size_t>(i)];
        // A slot holds either its trial or the old member of the same index, so this one
        // comparison tells them apart. Old members stay with old, whose caller still needs them.
        if (s != old.population[static_cast<std::size_t>(i)]) release_solution(run.pool, s);
    }
    run.spare_population = std::move(next.population);
    next.population.clear();
    next.best = nullptr;
    next.feasible_count = 0;
}

}  // namespace

Generation new_generation(Generation& old, const Problem& problem, Technique technique, double T, RunContext& run) {
    const bool base_is_best = mutates_best(technique);
    const bool exponential = exponential_crossover(technique);

    const int NP = static_cast<int>(old.population.size());
    Generation next;
    next.number = run.counter.take();
    next.population = std::move(run.spare_population);
    run.spare_population.clear();
    next.population.assign(static_cast<std::size_t>(NP), nullptr);
    // The best starts as the old one and is replaced only by a cheaper feasible trial, so its cost
    // never rises from one generation to the next.
    next.best = old.best;
    next.feasible_count = 0;
    if (old.best) old.best->survives = 1;
    bool restore = false;

    Rng& rng = run.rng;
    SolutionPool& pool = run.pool;
    const DrawModulus members(NP);
    for (int i = 0; i < NP; ++i) {
        if (run.stop_requested() || run.past_deadline()) {
            abandon(old, next, i, run);
            return next;
        }
        Solution* m = old.population[static_cast<std::size_t>(i)];
        const bool use_best = base_is_best && old.best != nullptr;
        const MemberPicks picks = draw_member_indices(rng, members, i, !use_best);
        const Solution& base = use_best ? *old.best : *old.population[static_cast<std::size_t>(picks.r1)];
        const Solution& donor = *old.population[static_cast<std::size_t>(picks.r3)];

        Solution* mutant = mutate(pool, base, donor, problem, rng, run.operators);
        Solution* trial = crossover(pool, *m, *mutant, problem, exponential, rng, run.operators);
        // The trial is a copy of the target with its customers moved, so the mutant's record can
        // go back at once.
        release_solution(pool, mutant);

        evaluate(*trial, problem);
        LS(*trial, problem, rng, run.search);
        // Evaluated again because the local search may have changed the trial; the acceptance
        // below reads its cost and feasible flag.
        evaluate(*trial, problem);

        // Drawn even when a cheaper trial wins without it, so the number of draws here does not
        // depend on the costs.
        const double u = rng.fraction();
        Solution*& slot = next.population[static_cast<std::size_t>(i)];
        if (accept_trial(m->cost, trial->cost, u, T)) {
            if (trial->feasible) {
                ++next.feasible_count;
                if (trial->cost < next.best->cost) {
                    // Takes back the mark the old best got for being the best. If it also keeps a
                    // slot, restore puts the mark back after the loop.
                    next.best->survives = 0;
                    next.best = trial;
                }
                // A dearer feasible trial can take the slot of the best itself. The best then
                // stays outside the population, held by next.best alone.
                slot = trial;
            } else if (m == next.best) {
                // An infeasible trial never displaces the member that is the best.
                slot = m;
                m->survives = 1;
                if (m->feasible) ++next.feasible_count;
                release_solution(pool, trial);
                restore = true;
            } else {
                slot = trial;
            }
        } else {
            slot = m;
            m->survives = 1;
            release_solution(pool, trial);
            if (m->feasible) ++next.feasible_count;
            if (m == next.best) restore = true;
        }
    }
    // A stop that cut the last trial's local search short.
    if (run.stop_requested()) {
        // Every slot is filled by now, so all NP are given up. The deadline is not asked here: a
        // generation completed past it still counts.
        abandon(old, next, NP, run);
        return next;
    }
    // Say the old best keeps slot 3 and the trial for slot 5 then beats it: its mark was cleared
    // there, though slot 3 still refers to it. Without this line retire_generation would release a
    // record in use.
    if (restore) old.best->survives = 1;
    return next;
}

void release_generation(Generation& g, SolutionPool& pool) {
    bool best_in_population = false;
    for (Solution* s : g.population) {
        if (s == g.best) best_in_population = true;
        release_solution(pool, s);
    }
    // Only a best outside the population is released here; one inside went back with the members,
    // and must not go back twice.
    if (g.best && !best_in_population) release_solution(pool, g.best);
    g.population.clear();
    g.best = nullptr;
}

void retire_generation(Generation& old, Generation& next, RunContext& run) {
    Solution* old_best = old.best;
    bool best_in_population = false;
    for (Solution* s : old.population) {
        if (s == old_best) best_in_population = true;
        if (s->survives == 0) release_solution(run.pool, s);
    }
    // A best that only the old generation's best pointer held, and that a
    // better trial has replaced, is referenced by nothing any more.
    if (old_best && !best_in_population && old_best->survives == 0) release_solution(run.pool, old_best);
    // Cleared only after the releases above have read the marks. A mark left at 1 would keep a
    // member that is dropped next time from ever being released.
    for (Solution* s : next.population) s->survives = 0;
    old.population.clear();
    run.spare_population = std::move(old.population);
    old.best = nullptr;
}

}  // namespace varno
