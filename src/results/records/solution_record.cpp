/*
 * Builds the solver's record from a stated solution, prices it, and converts records back to plain
 * lists. The SolutionRecord constructor checks route and customer numbers, notes coverage
 * problems, fills the routes, sets the transfer flags and then calls evaluate. price walks that
 * evaluated record again to split its cost into parts, and throws when the parts do not add up to
 * it. solution_of_values makes the constructor's input from values in memory, while route_paths
 * and transfer_customers_of read a record's paths and transfer customers out again.
 */
#include "results/records/solution_record.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "model/evaluate.h"
#include "results/records/input_error.h"

namespace varno::results {

namespace {

// Customer numbers index arrays of customers_num entries, with 0 as the depot, so this has to pass
// before a stated number is used as an index.
void check_customer(int c, const Problem& problem, const StatedSolution& stated, long line) {
    if (c < 1 || c >= problem.customers_num)
        throw InputError(
            stated.path, line,
            "customer " + std::to_string(c) + " is outside 1.." + std::to_string(problem.customers_num - 1));
}

// Counts how often each customer is placed, trusting that the numbers are already in range. Say
// customer 5 stands once in a route and once in the transfer list: in the CVRPLIB form the two add
// up and it is served 2 times, while in the summary form the list merely repeats the stored
// customer and it is served once.
std::vector<std::string> coverage_of(const Problem& problem, const StatedSolution& stated) {
    const std::size_t n = static_cast<std::size_t>(problem.customers_num);
    std::vector<int> in_routes(n, 0);
    std::vector<int> listed(n, 0);
    for (const StatedRoute& route : stated.routes)
        for (int c : route.customers) ++in_routes[static_cast<std::size_t>(c)];
    for (int c : stated.transfer_customers) ++listed[static_cast<std::size_t>(c)];

    std::vector<std::string> problems;
    const bool apart = stated.form == StatedSolution::Form::cvrplib;
    for (std::size_t c = 1; c < n; ++c) {
        const std::string who = "customer " + std::to_string(c);
        const int served = apart ? in_routes[c] + listed[c] : in_routes[c];
        if (served == 0)
            problems.push_back(who + (listed[c] ? " is a transfer customer on no route" : " is not served"));
        else if (served > 1)
            problems.push_back(who + " is served " + std::to_string(served) + " times");
        else if (!apart && listed[c] > 1)
            problems.push_back(who + " is listed " + std::to_string(listed[c]) + " times as a transfer customer");
    }
    return problems;
}

// The places the record needs beyond one per customer: a solution that names
// customers more than once is still priced as stated, then refused.
int extra_places(const Problem& problem, const StatedSolution& stated) {
    // This runs in the constructor's initializer list, before the customer numbers are checked, so
    // it counts entries and does not index by them. With 10 nodes the room is 9: 11 entries need 2
    // extra places, and 19 entries exceed 18 and throw.
    std::size_t placed = 0;
    for (const StatedRoute& route : stated.routes) placed += route.customers.size();
    if (stated.form == StatedSolution::Form::cvrplib) placed += stated.transfer_customers.size();
    const std::size_t room = static_cast<std::size_t>(std::max(problem.customers_num - 1, 0));
    // The instance's bound on sums leaves room for every customer twice;
    // beyond that the price itself could not be told.
    if (placed > 2 * room)
        throw InputError(stated.path, 0,
                         "names " + std::to_string(placed) + " customers, more than twice the instance's " +
                             std::to_string(room));
    return placed > room ? static_cast<int>(placed - room) : 0;
}

}  // namespace

// solution_ is made from pool_, so pool_ must stay declared before it in the class.
SolutionRecord::SolutionRecord(const Problem& problem, const StatedSolution& stated)
    : pool_(problem.customers_num, problem.vehicles_num, *problem.shared, extra_places(problem, stated)),
      solution_(new_solution(pool_)) {
    const int vehicles = problem.vehicles_num;
    const int routes = static_cast<int>(stated.routes.size());
    // With 3 vehicles and 5 stated routes, index 3 is the fourth route, the first one too many,
    // and its line is the one reported.
    if (routes > vehicles)
        throw InputError(
            stated.path, stated.routes[static_cast<std::size_t>(vehicles)].line,
            std::to_string(routes) + " routes, but the instance has " + std::to_string(vehicles) + " vehicles");
    for (const StatedRoute& route : stated.routes)
        for (int c : route.customers) check_customer(c, problem, stated, route.line);
    for (int c : stated.transfer_customers) {
        check_customer(c, problem, stated, stated.transfer_line);
        if (problem.shared->customer_route[static_cast<std::size_t>(c)] == SharedRoutes::no_route)
            throw InputError(stated.path, stated.transfer_line,
                             "transfer customer " + std::to_string(c) + " is on no shared route");
    }
    // Every number has passed check_customer by now, which coverage_of needs for its indexing.
    coverage_problems_ = coverage_of(problem, stated);

    const bool apart = stated.form == StatedSolution::Form::cvrplib;
    Solution& s = *solution_;
    for (int r = 0; r < routes; ++r)
        for (int c : stated.routes[static_cast<std::size_t>(r)].customers) append_customer(s, c, r);
    // In the summary form a transfer customer already stands in a route, so it is flagged and not
    // appended; appending it again would store it twice.
    for (int c : stated.transfer_customers) {
        if (apart) append_customer(s, c, vehicles - 1);
        s.Customer_Transfer[c] = 1;
    }
    // Routes and flags must be complete here, since the cost and feasibility that price reads
    // later describe the record as it stands at this call.
    evaluate(s, problem);
}

std::string SolutionRecord::coverage_summary() const {
    if (coverage_problems_.empty()) return {};
    const std::size_t more = coverage_problems_.size() - 1;
    return coverage_problems_.front() + (more > 0 ? " (and " + std::to_string(more) + " more)" : "");
}

// Recomputes each vehicle's path from the record. For a stored route 4, 7, 9 with 7 transferred,
// the length is 0 to 4, 4 to 9 and 9 to 0, and the load is the demand of 4 and 9.
Pricing price(const Problem& problem, const SolutionRecord& record) {
    const Solution& s = record.solution();
    Pricing p;
    for (int r = 0; r < problem.vehicles_num; ++r) {
        RoutePrice route;
        int v = 0;
        for (int j = 0; j < s.route_len[r]; ++j) {
            const int c = s.routes(r, j);
            if (s.Customer_Transfer[c]) continue;
            ++route.path_customers;
            route.length += problem.distance(v, c);
            route.load += problem.demand(c);
            v = c;
        }
        // v is still the depot when no customer is on the path, so an unused route, or one holding
        // just transfer customers, keeps length 0.
        if (route.path_customers > 0) route.length += problem.distance(v, 0);
        p.route_lengths += route.length;
        p.routes.push_back(route);
    }
    // Going by customer number instead of by route counts a transfer customer once, even if it is
    // stored twice or on no route.
    for (int c = 1; c < problem.customers_num; ++c)
        if (s.Customer_Transfer[c]) {
            ++p.transfer_customers;
            p.transferred_demand += problem.demand(c);
        }
    p.transfer_cars = s.Transfer_Car_Number;
    p.car_price = problem.transfer_cost_once;
    p.feasible = s.feasible == 1;
    // The penalty is one flat amount for an infeasible record, however many routes are overloaded.
    p.overload_penalty = p.feasible ? 0 : overload_penalty;
    // The cost is copied from the record and not summed here, which gives the check at the end two
    // separate figures to compare.
    p.cost = s.cost;
    const SharedRoutes& shared = *problem.shared;
    // A negative residual in the record is the uncovered part. With 10 given and -3 left, 10 -
    // (-3) = 13 was transferred.
    for (int k = 0; k < shared.route_count; ++k)
        if (s.shared_residual[k] < 0)
            p.shortfalls.push_back({k, shared.route_residual[k], shared.route_residual[k] - s.shared_residual[k]});
    // The breakdown restates the objective's parts; it must add up to it.
    if (p.route_lengths + static_cast<long long>(p.transfer_cars) * p.car_price + p.overload_penalty != p.cost)
        throw std::logic_error("the cost breakdown does not add up to the evaluated cost");
    return p;
}

StatedSolution solution_of_values(const std::vector<std::vector<int>>& routes,
                                  const std::vector<int>& transfer_customers, int vehicles, const std::string& label) {
    StatedSolution stated;
    stated.form = StatedSolution::Form::summary_line;
    stated.path = label;
    std::set<int> in_routes;
    for (const std::vector<int>& route : routes) {
        stated.routes.push_back(StatedRoute{route, 0});
        in_routes.insert(route.begin(), route.end());
    }
    stated.transfer_customers = transfer_customers;
    for (int c : transfer_customers) {
        // A customer already stored is left where it is. The insert below keeps one listed twice
        // from being stored twice, though the list retains both entries for the coverage check.
        if (in_routes.count(c) != 0) continue;
        while (static_cast<int>(stated.routes.size()) < vehicles) stated.routes.push_back(StatedRoute{});
        // After the padding the back route is the last vehicle's: with 5 vehicles and 2 given
        // routes, 3 empty ones are added first.
        stated.routes.back().customers.push_back(c);
        in_routes.insert(c);
    }
    return stated;
}

// Visiting order is kept, and the depot is not written at either end.
std::vector<std::vector<int>> route_paths(const Solution& s) {
    std::vector<std::vector<int>> paths(static_cast<std::size_t>(s.route_count));
    for (int r = 0; r < s.route_count; ++r)
        for (int j = 0; j < s.route_len[r]; ++j)
            if (!s.Customer_Transfer[s.routes(r, j)]) paths[static_cast<std::size_t>(r)].push_back(s.routes(r, j));
    return paths;
}

std::vector<int> transfer_customers_of(const Solution& s, int customers_num) {
    std::vector<int> out;
    for (int c = 1; c < customers_num; ++c)
        if (s.Customer_Transfer[c]) out.push_back(c);
    return out;
}

}  // namespace varno::results
