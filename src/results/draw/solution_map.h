#pragma once

#include <string>

#include "model/problem.h"
#include "results/records/solution_record.h"

namespace varno::results {

// An SVG map of a priced solution: the shared routes faint in the background,
// each vehicle path in its own colour, one marker per customer (transfer
// customers as hollow diamonds, each tied by a thin dashed line to the label
// "S<k>" in the middle of the shared route that carries it), the depot as a
// black square, and a title with the instance, the cost and the counts.
// Scaled to the coordinates; markers and lines shrink with the number of
// customers so that 1,000 stay readable, and customer numbers are written
// only up to 100 customers.
//
// Inside the document: <g id="shared-routes"> holds one polyline per shared
// route, <g id="routes"> one path per non-empty vehicle path, <g id="customers">
// one marker per customer, <g id="ties"> one line per transfer customer.
std::string draw_solution_map(const Problem& problem, const std::string& instance_name, const SolutionRecord& record,
                              const Pricing& pricing);

}  // namespace varno::results
