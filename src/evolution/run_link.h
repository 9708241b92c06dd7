#pragma once

namespace varno {

struct RunState;
struct Generation;

// Where a run stands, as it tells the program between two generations.
struct RunStatus {
    int level = 0;  // temperature levels completed
    double temperature = 0.0;
    int best_cost = 0;
    int generations = 0;  // made so far, the initial one included
    int stall = 0;        // levels in a row without improvement so far
};

// The run's best as it stood when it changed: after the initial generation,
// and after every generation whose best is cheaper than the one before.
struct BestChange {
    bool initial = false;  // the initial generation's best, not an improvement
    int generations = 0;   // made so far, the initial one included
    long elapsed_ms = 0;   // the run's time then, over every session
    int cost = 0;
    bool feasible = false;
};

// What a run tells the program around it while it runs, from the run's own
// thread (ctx.link; null: nobody listens).
class RunLink {
public:
    // At every generation boundary the run goes on from: after the header
    // lines and the initial block (or where a resumed run stands), and after
    // every generation's block, the end of its temperature level included
    // when it was the level's last. The lines written so far are whole
    // blocks, so the program may redirect the run's files here, or save the
    // run: state and current are all there is to it.
    virtual void between_generations(const RunStatus& status, const RunState& state, const Generation& current) = 0;
    // When the run's best changes, before the boundary that follows. Rare:
    // the clock is read for it and nowhere else between two boundaries.
    virtual void best_changed(const BestChange& change) { static_cast<void>(change); }

protected:
    ~RunLink() = default;
};

}  // namespace varno
