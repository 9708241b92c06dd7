// The instance reader on any bytes: the header, the sections, the distance
// matrix, the bound on sums and the transfer-car price, as start-up calls them. It either fills
// an instance the later stages can index without checks, or stops with one
// of its fixed messages.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "input/instance.h"

namespace {

using namespace varno;

// The match is on the whole text, so a known message with even one extra character ends in the
// fault below.
void check_message_is_known(const FatalError& error) {
    fuzz::check_message(error);
    const std::string_view message = error.what();
    for (const std::string_view known :
         {"[ERROR]: Bad instance.\n", "[ERROR]: The instance is not for the CVRP problem.\n",
          "[ERROR]: Only instances using EUC_2D are supported.\n", "[ERROR]: IO error.\n"})
        if (message == known) return;
    fuzz::fault("unknown reader message", message);
}

void check_instance(const Instance& instance, int transfer_cost_once) {
    const Header& h = instance.header;
    const int n = h.customers_num;
    // The node count includes the depot, so 2 is the smallest instance that still has a customer.
    if (n < 2 || h.capacity < 1 || h.vehicles_num < 1) fuzz::fault("header accepted with unusable numbers");
    if (instance.customers.size() != static_cast<std::size_t>(n)) fuzz::fault("node count differs from DIMENSION");
    if (instance.dist.rows() != n || instance.dist.cols() != n) fuzz::fault("distance matrix of the wrong shape");
    for (int i = 0; i < n; ++i) {
        if (instance.dist(i, i) != 0) fuzz::fault("node not at distance 0 from itself");
        // Starting at i + 1 visits each pair once, and comparing both directions covers the other
        // half: n = 3 gives (0,1), (0,2) and (1,2).
        for (int j = i + 1; j < n; ++j)
            if (instance.dist(i, j) < 0 || instance.dist(i, j) != instance.dist(j, i))
                fuzz::fault("distance negative or not symmetric");
    }
    if (transfer_cost_once < 0) fuzz::fault("negative transfer-car price");
    // Summed in long long so that a total beyond the range of int still compares correctly with
    // max_sum.
    long long demand = 0;
    for (const Customer& c : instance.customers) {
        if (c.demand < 0) fuzz::fault("negative demand accepted");
        demand += c.demand;
    }
    if (demand > max_sum || h.capacity > max_sum) fuzz::fault("demand or capacity beyond the bound on sums");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Declared before the stream that reads it, so it is destroyed after it.
    std::string text = fuzz::bytes_of(data, size);
    InputFile in = fuzz::memory_stream(text);
    OutputFile console = OutputFile::memory();
    Instance instance;
    try {
        read_header(in.get(), instance.header, &console);
        read_sections(in.get(), instance);
        build_distance_matrix(instance);
        check_sums(instance);
        // The price is an argument, so it is computed before any check in check_instance has run.
        check_instance(instance, compute_transfer_cost_once(instance));
    } catch (const FatalError& error) {
        // Only refusals by the reader arrive here: a failed check aborts in fuzz::fault instead of
        // throwing, so this handler cannot swallow it.
        check_message_is_known(error);
    }
    return 0;
}
