#pragma once

#include <string>
#include <vector>

#include "model/problem.h"
#include "model/solution.h"
#include "results/records/stated_solution.h"

namespace varno::results {

// The solver's own solution record built from a stated solution and priced
// with the solver's own objective (evaluate), so that a cost checked here is
// the cost the solver means.
//
// Every stated route becomes the vehicle route of the same rank; routes
// beyond the stated ones stay empty. A CVRPLIB solution lists transfer
// customers apart from the routes: each is put at the end of the last vehicle
// route. Their place does not change the price, since a transfer customer is
// off its route's path and adds nothing to its load; its demand is charged to
// the shared route that names it whichever vehicle route stores it.
//
// Faults that leave no record to price (a number outside 1..n-1, more routes
// than vehicles, a transfer customer no shared route names, a route longer
// than a record holds) throw InputError. A customer served twice or not at
// all still leaves a record; it is listed in coverage_problems.
class SolutionRecord {
public:
    SolutionRecord(const Problem& problem, const StatedSolution& stated);
    SolutionRecord(const SolutionRecord&) = delete;
    SolutionRecord& operator=(const SolutionRecord&) = delete;

    const Solution& solution() const { return *solution_; }
    // One sentence per customer not served exactly once, by customer number.
    const std::vector<std::string>& coverage_problems() const { return coverage_problems_; }
    // The first of them, and how many more there are, as one sentence for a
    // message; empty when every customer is served once.
    std::string coverage_summary() const;

private:
    SolutionPool pool_;
    Solution* solution_;
    std::vector<std::string> coverage_problems_;
};

// A vehicle route's share of the price.
struct RoutePrice {
    int path_customers = 0;  // customers on the path (transfer customers left out)
    int length = 0;          // depot to depot along the path
    int load = 0;
};

// A shared route whose residual does not cover what is transferred through it.
struct SharedShortfall {
    int route = 0;  // from 0, in the shared-route file's order
    int residual = 0;
    int transferred = 0;
};

// The breakdown of a record's cost. route lengths + transfer cars x car price
// + overload penalty = cost, the cost evaluate gives.
struct Pricing {
    std::vector<RoutePrice> routes;  // one per vehicle
    long long route_lengths = 0;
    int transfer_customers = 0;
    int transferred_demand = 0;
    int transfer_cars = 0;
    int car_price = 0;
    int overload_penalty = 0;
    bool feasible = true;
    int cost = 0;
    std::vector<SharedShortfall> shortfalls;
};

Pricing price(const Problem& problem, const SolutionRecord& record);

// A solution given as values rather than read from a file, in the solver's
// form (a summary line's): every vehicle route as the solver prints it and
// the transfer customers. A transfer customer may stand in the route that
// stores it, as the solver keeps it, or in no route, as a CVRPLIB solution
// lists it apart; it then goes to the end of the last vehicle route, where
// its place changes nothing. label names the solution in messages.
StatedSolution solution_of_values(const std::vector<std::vector<int>>& routes,
                                  const std::vector<int>& transfer_customers, int vehicles, const std::string& label);

// The paths of the record's vehicle routes, empty ones included.
std::vector<std::vector<int>> route_paths(const Solution& s);

// The record's transfer customers in increasing order.
std::vector<int> transfer_customers_of(const Solution& s, int customers_num);

}  // namespace varno::results
