/*
 * Writes a solution as a block of text, with one routine behind both the console and the file form
 * so that they share every other line.
 */
#include "model/solution_report.h"

namespace varno {
namespace {

// The console form differs from the file form only by the empty line after
// the cost line.
void write_block(OutputFile& out, const Solution& s, int route_count, int customers_num, bool console) {
    out.write(s.feasible != 0 ? "Feasible solution\n" : "Infeasible solution\n");
    out.print(console ? "Cost: %d\n\n" : "Cost: %d\n", s.cost);
    // Vehicles are numbered from 1, and an empty route still gets its heading. Transfer customers
    // are printed in the route that stores them and again in the list below.
    for (int r = 0; r < route_count; ++r) {
        out.print("Vehicle #%d: ", r + 1);
        const int* route = s.routes.row(r);
        for (int j = 0; j < s.route_len[r]; ++j) out.print("%d ", route[j]);
        out.write("\n");
    }
    out.write("Transfer Customers:   ");
    // Starts at 1 because entry 0 belongs to the depot.
    for (int c = 1; c < customers_num; ++c)
        if (s.Customer_Transfer[c] != 0) out.print("%d   ", c);
    out.write("\n");
    out.print("Transfer_Car_Number: %d\n", s.Transfer_Car_Number);
}

}  // namespace

void print_solution(OutputFile& console, const Solution& s, int route_count, int customers_num) {
    write_block(console, s, route_count, customers_num, true);
}

void fprint_solution(OutputFile& file, const Solution& s, int route_count, int customers_num) {
    write_block(file, s, route_count, customers_num, false);
}

}  // namespace varno
