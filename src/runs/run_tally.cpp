/*
 * Condenses the runs into one comma-separated line. Each recorded result leaves its cost and time
 * in vectors indexed by run, and may replace one of two solutions copied into a pool the tally
 * owns, so callers may reuse theirs. The line is then built from the vectors and the best copy.
 */
#include "runs/run_tally.h"

#include "common/text_format.h"

namespace varno {

// Members are initialised in declaration order, so keepers_ exists before worst_of_runs_ is taken
// from it.
RunTally::RunTally(const Problem& problem, int runs)
    : customers_num_(problem.customers_num),
      keepers_(problem.customers_num, problem.vehicles_num, *problem.shared),
      worst_of_runs_(new_solution(keepers_)),
      every_time_cost_(static_cast<std::size_t>(runs), 0),
      every_time_spend_(static_cast<std::size_t>(runs), 0.0) {
    worst_of_runs_->cost = 0;
}

// run must lie in 1 .. runs, as the index is not checked. Costs 100, 120, 90 set the best to 100,
// the worst to 120, then the best to 90.
void RunTally::record(int run, const Solution& result, double seconds) {
    const int v = result.cost;
    every_time_cost_[static_cast<std::size_t>(run - 1)] = v;
    every_time_spend_[static_cast<std::size_t>(run - 1)] = seconds;
    // The first run's result always starts the best, whatever its cost.
    if (best_of_runs_ == nullptr || v < best_of_runs_->cost) {
        if (best_of_runs_) release_solution(keepers_, best_of_runs_);
        best_of_runs_ = copy_solution(keepers_, result);
    } else if (v > worst_of_runs_->cost) {
        release_solution(keepers_, worst_of_runs_);
        worst_of_runs_ = copy_solution(keepers_, result);
    }
}

std::string RunTally::summary_line(const std::string& fixedfilename) const {
    // Needs at least one recorded run: best_of_runs_ is null until then.
    const Solution& best = *best_of_runs_;
    const int b = best.cost;
    const int w = worst_of_runs_->cost;
    double cost_sum = 0.0;
    double time_sum = 0.0;
    double gap_sum = 0.0;
    for (std::size_t r = 0; r < every_time_cost_.size(); ++r) {
        cost_sum += every_time_cost_[r];
        time_sum += every_time_spend_[r];
        // Each run's gap is a single-precision quotient, widened before it is summed.
        const float gap = static_cast<float>(every_time_cost_[r] - b) / static_cast<float>(b);
        // With costs 100 and 110 the gaps are 0 and 0.1, which average to 0.05.
        gap_sum += static_cast<double>(gap);
    }
    const int runs = static_cast<int>(every_time_cost_.size());

    std::string line;
    line.reserve(4096);
    append_format(line, "%s(SA),", fixedfilename.c_str());
    append_format(line, "%d,", b);
    append_format(line, "%lf,", cost_sum / runs);
    append_format(line, "%d,", w);
    append_format(line, "%.3f,", time_sum / runs);
    append_format(line, "%lf,", gap_sum / runs);
    line += best.feasible ? "Feasible solution," : "Infeasible solution,";
    append_format(line, "Cost: %d,", b);
    for (int r = 0; r < best.route_count; ++r) {
        // Each route opens with the depot, so customers 3 and 7 print as "0 3 7 ".
        line += "0 ";
        for (int j = 0; j < best.route_len[r]; ++j) append_format(line, "%d ", best.routes(r, j));
    }
    line += ",Transfer Customers:   ";
    for (int c = 1; c < customers_num_; ++c)
        if (best.Customer_Transfer[c] != 0) append_format(line, "%d   ", c);
    line += ",";
    append_format(line, "Transfer_Car_Number: %d,\n", best.Transfer_Car_Number);
    return line;
}

}  // namespace varno
