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

// A moment a run tells of with its best: its initial generation, every
// generation whose best is cheaper than the one before, the end of every
// temperature level.
struct RunEvent {
    enum Kind { initial, improved, level_end };
    Kind kind = initial;
    int generations = 0;  // made so far, the initial one included
    int level = 0;        // temperature levels completed
    long elapsed_ms = 0;  // the run's time then, over every session
    int cost = 0;         // the run's best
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
    // At each such moment, before the boundary that follows. Rare: the
    // clock is read for an improvement and nowhere else between two
    // boundaries. True: the run ends after this generation as a budget ends
    // it (a part-level line when it falls inside a level).
    virtual bool at_event(const RunEvent& event) {
        static_cast<void>(event);
        return false;
    }
    // At every level line the run writes to its output file, as the line
    // states it (event.cost, the time= of event.elapsed_ms) with the
    // generations made then (event.level: the levels completed before the
    // line's): at every level's end, whoever listens or asks the run to
    // end, and at the part of a level a budget cut.
    virtual void at_level_line(const RunEvent& event) { static_cast<void>(event); }

protected:
    ~RunLink() = default;
};

}  // namespace varno
