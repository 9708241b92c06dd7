#pragma once

#include <limits>
#include <vector>

#include "common/clock.h"
#include "evolution/operators.h"
#include "evolution/run_link.h"
#include "evolution/technique.h"
#include "model/problem.h"
#include "model/rng.h"
#include "model/solution.h"
#include "search/workspace.h"

namespace varno {

// Generation numbers run on over the runs of one invocation. Each run holds its
// own counter, started at the value where the previous run left it, so that a
// run's state is self-contained.
struct GenerationCounter {
    int next = 1;
    int take() { return next++; }
};

// Everything one run owns: its generator, its records, its scratch arrays and
// its generation numbering.
struct RunContext {
    RunContext(const Problem& problem, int run_seed, int first_generation_number)
        : rng(static_cast<std::uint32_t>(run_seed)),
          counter{first_generation_number},
          pool(problem.customers_num, problem.vehicles_num, *problem.shared),
          search(problem),
          operators(problem.customers_num) {}

    Rng rng;
    GenerationCounter counter;
    SolutionPool pool;
    SearchWorkspace search;
    OperatorWorkspace operators;
    // The population array of the generation retired last, handed to the next
    // one so that a run allocates population arrays only at its start.
    std::vector<Solution*> spare_population;
    // The program around the run, when there is one to tell.
    RunLink* link = nullptr;

    // The request to stop: asked between two constructions of the initial
    // generation, before every trial and before every pass of the local
    // search. Null: the run goes to its end.
    void set_stop(const StopRequest* stop) { search.stop = stop; }
    bool stop_requested() const { return search.stop != nullptr && search.stop->requested(); }

    // A run with a time budget: the clock reading (clock_ms) at which its time
    // is spent. Asked before every trial, so that a run whose generations
    // take a minute ends within a trial of its budget; without one, no trial
    // reads the clock. The local search never asks: a trial is short.
    static constexpr long no_deadline = std::numeric_limits<long>::max();
    long deadline_ms = no_deadline;
    bool past_deadline() const { return deadline_ms != no_deadline && clock_ms() >= deadline_ms; }
};

// One generation. Owns its population array, not the Solutions it refers to.
struct Generation {
    int number = 0;
    std::vector<Solution*> population;  // NP members
    Solution* best = nullptr;
    int feasible_count = 0;
};

// The three member indices of one trial: r1 (base, unless the technique
// mutates the best), r3 (donor); r2 only keeps the other two apart.
struct MemberPicks {
    int r1 = 0;
    int r2 = 0;
    int r3 = 0;
};

// Draws r1, r2, r3 once each, then redraws r2 away from i, r3 away from i and
// r2, and, when r1 is used, r1 away from i, r2 and r3.
MemberPicks draw_member_indices(Rng& rng, const DrawModulus& NP, int i, bool r1_used);

// The annealing rule: a cheaper trial always wins; otherwise it wins when
// u < exp((member_cost - trial_cost) / T). Both tests are strict; with T = 0 an
// equal cost gives 0/0, which never passes.
bool accept_trial(int member_cost, int trial_cost, double u, double T);

// Makes the next generation from old at temperature T, marking with survives
// the Solutions of old that the new generation still refers to.
// NP is old.population.size(). When the run is asked to stop before it is
// complete, or its deadline passes before a trial, the trials made so far are
// released and the result is an empty generation (no population, no best);
// old keeps its members, to be released by the caller.
Generation new_generation(Generation& old, const Problem& problem, Technique technique, double T, RunContext& run);

// Dismantles old once next has been made from it: releases every member of
// old that next no longer refers to (survives 0), and old's best as well when
// it stood outside old's population and next dropped it, so that no record is
// orphaned; then clears the marks of next's members and keeps old's array for
// reuse.
void retire_generation(Generation& old, Generation& next, RunContext& run);

// Releases every record of a generation nothing else refers to any more (a
// run's last one), its best too when that stood outside the population.
void release_generation(Generation& g, SolutionPool& pool);

}  // namespace varno
