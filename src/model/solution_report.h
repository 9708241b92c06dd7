#pragma once

#include "common/output_file.h"
#include "model/solution.h"

namespace varno {

// The solution block: feasibility, cost, one line per vehicle, the transfer
// customers and the number of transfer cars. The console form has an empty
// line after the cost line; the file form has none.
void print_solution(OutputFile& console, const Solution& s, int route_count, int customers_num);
void fprint_solution(OutputFile& file, const Solution& s, int route_count, int customers_num);

}  // namespace varno
