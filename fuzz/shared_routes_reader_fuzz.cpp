// The shared-route reader on any bytes. The first line of the input is the
// node count the reader is given (decimal, 0 to 1200; anything else skips
// the input), the rest is the file. The reader either fills a route set the
// search can index without checks, or stops with its fixed message naming a
// line of the file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "input/shared_routes.h"

namespace {

using namespace varno;

// Large enough for every sample instance, small enough that a route table of
// this width for every line of a fuzz input stays small.
constexpr int max_nodes = 1200;

// The node count on the first line, or -1 when the line is not one.
int node_count(std::string_view line) {
    if (line.empty() || line.size() > 4) return -1;
    int value = 0;
    for (const char ch : line) {
        if (ch < '0' || ch > '9') return -1;
        value = value * 10 + (ch - '0');
    }
    return value <= max_nodes ? value : -1;
}

// The message names the line where the problem shows: at most the line
// after the file's last one, for a file that ends early.
void check_message_names_a_line(const FatalError& error, std::string_view file) {
    fuzz::check_message(error);
    const std::string_view message = error.what();
    constexpr std::string_view head = "[ERROR]: Bad shared-route file (line ";
    constexpr std::string_view tail = ").\n";
    if (message.size() <= head.size() + tail.size() || message.substr(0, head.size()) != head ||
        message.substr(message.size() - tail.size()) != tail)
        fuzz::fault("unknown reader message", message);
    const std::string_view number = message.substr(head.size(), message.size() - head.size() - tail.size());
    long line = 0;
    for (const char ch : number) {
        if (ch < '0' || ch > '9' || line > 1000000000L) fuzz::fault("line number unreadable", message);
        line = line * 10 + (ch - '0');
    }
    long line_ends = 0;
    for (const char ch : file) line_ends += ch == '\n';
    if (line < 1 || line > line_ends + 2) fuzz::fault("message names a line the file does not have", message);
}

void check_routes(const SharedRoutes& shared, int n) {
    const int count = shared.route_count;
    if (count < 0 || shared.customers_num != n || shared.routes.rows() != count || shared.routes.cols() != n ||
        shared.route_len.size() != static_cast<std::size_t>(count) ||
        shared.route_residual.size() != static_cast<std::size_t>(count) ||
        shared.customer_route.size() != static_cast<std::size_t>(n) ||
        shared.customer_position.size() != static_cast<std::size_t>(n))
        fuzz::fault("route set of the wrong shape");
    for (int r = 0; r < count; ++r) {
        const int len = shared.route_len[static_cast<std::size_t>(r)];
        if (len < 0 || len > n - 1) fuzz::fault("route longer than the nodes allow");
        for (int k = 0; k < len; ++k)
            if (shared.route(r)[k] < 0 || shared.route(r)[k] >= n) fuzz::fault("route names no node");
    }
    // Every indexed customer is where its index says.
    for (int c = 1; c < n; ++c) {
        const int r = shared.customer_route[static_cast<std::size_t>(c)];
        if (r == SharedRoutes::no_route) continue;
        const int p = shared.customer_position[static_cast<std::size_t>(c)];
        if (r < 0 || r >= count || p < 0 || p >= shared.route_len[static_cast<std::size_t>(r)] ||
            shared.route(r)[p] != c)
            fuzz::fault("customer index points elsewhere");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = fuzz::bytes_of(data, size);
    const std::size_t line_end = bytes.find('\n');
    if (line_end == std::string::npos) return 0;
    const int n = node_count(std::string_view(bytes).substr(0, line_end));
    if (n < 0) return 0;
    std::string file = bytes.substr(line_end + 1);
    InputFile in = fuzz::memory_stream(file);
    try {
        check_routes(read_shared_routes(in.get(), n), n);
    } catch (const FatalError& error) {
        check_message_names_a_line(error, file);
    }
    return 0;
}
