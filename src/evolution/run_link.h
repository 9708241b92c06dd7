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

protected:
    ~RunLink() = default;
};

}  // namespace varno
