#pragma once

#include <string>
#include <vector>

#include "results/records/solution_record.h"
#include "results/records/stated_solution.h"

namespace varno::results {

// Reads a solution in the CVRPLIB format:
//   Route #1: 21 31 19
//   Cost 784                  (or "Cost: 784")
//   Transfer customers: 4 9   (written by varno-kit sol; optional)
//   Transfer cars: 1          (likewise)
// Customers are numbered from 1 and the depot is left out. Keywords are read
// without regard to case; other lines are ignored. Throws InputError naming
// the line of anything it cannot read.
StatedSolution read_cvrplib_solution(const std::string& path);

// The same from lines already read; path only names the file in messages.
StatedSolution parse_cvrplib_solution(const std::vector<std::string>& lines, const std::string& path);

// The text of a CVRPLIB solution holding the given routes (empty ones are
// written too: callers leave them out), cost and transfer lines.
std::string format_cvrplib_solution(const std::vector<std::vector<int>>& routes, long long cost,
                                    const std::vector<int>& transfer_customers, int transfer_cars);

// The CVRPLIB solution of a priced record as varno-kit sol writes it: the
// vehicle routes with a non-empty path (transfer customers left out), the
// computed cost, the transfer customers and the transfer cars.
std::string cvrplib_text(const SolutionRecord& record, const Pricing& pricing, int customers_num);

}  // namespace varno::results
