#include "model/solution_report.h"

namespace varno {
namespace {

// The console form differs from the file form only by the empty line after
// the cost line.
void write_block(std::FILE* out, const Solution& s, int route_count, int customers_num, bool console) {
    std::fputs(s.feasible != 0 ? "Feasible solution\n" : "Infeasible solution\n", out);
    std::fprintf(out, console ? "Cost: %d\n\n" : "Cost: %d\n", s.cost);
    for (int r = 0; r < route_count; ++r) {
        std::fprintf(out, "Vehicle #%d: ", r + 1);
        const int* route = s.routes.row(r);
        for (int j = 0; j < s.route_len[r]; ++j) std::fprintf(out, "%d ", route[j]);
        std::fputs("\n", out);
    }
    std::fputs("Transfer Customers:   ", out);
    for (int c = 1; c < customers_num; ++c)
        if (s.Customer_Transfer[c] == 1) std::fprintf(out, "%d   ", c);
    std::fputs("\n", out);
    std::fprintf(out, "Transfer_Car_Number: %d\n", s.Transfer_Car_Number);
}

}  // namespace

void print_solution(const Solution& s, int route_count, int customers_num) {
    write_block(stdout, s, route_count, customers_num, true);
}

void fprint_solution(std::FILE* out, const Solution& s, int route_count, int customers_num) {
    write_block(out, s, route_count, customers_num, false);
}

}  // namespace varno
