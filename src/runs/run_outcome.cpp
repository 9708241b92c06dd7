/*
 * Turns a run's result into plain values for the caller. One function copies a solution's cost,
 * routes and transfer customers into an outcome; the other recovers the level costs by scanning
 * the run's output text line by line.
 */
#include "runs/run_outcome.h"

#include <charconv>
#include <string_view>

namespace varno {

void describe_best(const Solution& best, int customers_num, RunOutcome& outcome) {
    outcome.cost = best.cost;
    outcome.feasible = best.feasible != 0;
    outcome.transfer_cars = best.Transfer_Car_Number;
    outcome.routes.assign(static_cast<std::size_t>(best.route_count), {});
    for (int r = 0; r < best.route_count; ++r) {
        const int* route = best.routes.row(r);
        outcome.routes[static_cast<std::size_t>(r)].assign(route, route + best.route_len[r]);
    }
    outcome.transfer_customers.clear();
    // Index 0 is skipped: with customers_num 5, customers 1 to 4 are looked at, and the list comes
    // out in ascending order.
    for (int c = 1; c < customers_num; ++c)
        if (best.Customer_Transfer[c] != 0) outcome.transfer_customers.push_back(c);
}

std::vector<int> level_costs(const std::string& output_text) {
    constexpr std::string_view head = "temperature= ";
    constexpr std::string_view mark = ",best_solution=";
    std::vector<int> costs;
    std::string_view text = output_text;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without a line end is still read: text then becomes empty, which ends the
        // loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.substr(0, head.size()) != head) continue;
        const std::size_t at = line.find(mark);
        if (at == std::string_view::npos) continue;
        const char* first = line.data() + at + mark.size();
        int cost = 0;
        const auto [stop, error] = std::from_chars(first, line.data() + line.size(), cost);
        // A line "temperature= 90,best_solution=412" adds 412. Parsing stops at the first
        // character that is no digit, so text may follow the number; a missing or overflowing
        // number adds nothing.
        if (error == std::errc() && stop != first) costs.push_back(cost);
    }
    return costs;
}

}  // namespace varno
