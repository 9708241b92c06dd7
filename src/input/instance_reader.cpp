#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/fatal_error.h"
#include "common/input_file.h"
#include "input/instance.h"

namespace varno {

namespace {

[[noreturn]] void bad_instance() { throw FatalError("[ERROR]: Bad instance.\n"); }
[[noreturn]] void io_error() { throw FatalError("[ERROR]: IO error.\n"); }

// One header line, whole, with its line end, however long it is: a long
// COMMENT must not push the following lines out of their places.
std::string read_header_line(std::FILE* in) {
    std::string line;
    int ch;
    while ((ch = std::fgetc(in)) != EOF) {
        if (line.size() == longest_input_line) bad_instance();
        line.push_back(static_cast<char>(ch));
        if (ch == '\n') break;
    }
    if (line.empty()) bad_instance();
    return line;
}

// The vehicle count of instances whose COMMENT line carries none (the
// generated X sets): the decimal number after the last "-k" of the NAME line.
int vehicles_from_name(const std::string& name_line) {
    const std::size_t mark = name_line.rfind("-k");
    if (mark == std::string::npos) bad_instance();
    long long value = 0;
    std::size_t pos = mark + 2;
    const std::size_t first_digit = pos;
    while (pos < name_line.size() && name_line[pos] >= '0' && name_line[pos] <= '9') {
        value = value * 10 + (name_line[pos] - '0');
        if (value > INT_MAX) bad_instance();
        ++pos;
    }
    if (pos == first_digit) bad_instance();
    return static_cast<int>(value);
}

// The word after the first colon, as "%*[^:]: %s" reads it; empty when the
// pattern reads none.
std::string keyword_value(const std::string& line) {
    std::vector<char> word(line.size() + 1, '\0');
    if (std::sscanf(line.c_str(), "%*[^:]: %s", word.data()) != 1) return std::string();
    return std::string(word.data());
}

// The number after the first colon, or false when there is none or it lies
// outside low..high (read wide, so that a number beyond an int is refused
// rather than wrapped).
bool number_value(const std::string& line, int& value, long long low, long long high) {
    long long wide = 0;
    if (std::sscanf(line.c_str(), "%*[^:]: %lld", &wide) != 1 || wide < low || wide > high) return false;
    value = static_cast<int>(wide);
    return true;
}

}  // namespace

void read_header(std::FILE* in, Header& header, OutputFile* console, int fleet) {
    const std::string name_line = read_header_line(in);

    const std::string comment_line = read_header_line(in);
    int vehicles = 0;
    int best = 0;
    int parsed = std::sscanf(comment_line.c_str(), "COMMENT : (%*[^,], %*[^:]: %d, %*[^:]: %d)", &vehicles, &best);
    if (parsed < 0) parsed = 0;  // a line that ends before the first number assigns nothing
    if (console) console->print("Parsed %d items.\n", parsed);
    // A NAME's k is the least fleet, not always the one a solution needs:
    // -V sets it, and then the file need not give one.
    if (parsed < 1) {
        try {
            vehicles = vehicles_from_name(name_line);
        } catch (const FatalError&) {
            if (fleet < 1) throw;
            vehicles = 0;
        }
    }
    if (parsed < 2) best = 0;
    if (vehicles < 1 && fleet < 1) bad_instance();
    header.vehicles_read = vehicles > 0 ? vehicles : 0;
    header.vehicles_num = fleet > 0 ? fleet : vehicles;
    header.best_solution_value = best;
    if (console) {
        console->print("header->vehicles_num=%d\n", header.vehicles_num);
        console->print("header->best_solution_value=%d\n", header.best_solution_value);
    }

    if (keyword_value(read_header_line(in)) != "CVRP")
        throw FatalError("[ERROR]: The instance is not for the CVRP problem.\n");

    int nodes = 0;
    if (!number_value(read_header_line(in), nodes, 2, max_nodes)) bad_instance();
    header.customers_num = nodes;
    if (console) console->print("header->customers_num=%d\n", header.customers_num);

    if (keyword_value(read_header_line(in)) != "EUC_2D")
        throw FatalError("[ERROR]: Only instances using EUC_2D are supported.\n");

    int capacity = 0;
    if (!number_value(read_header_line(in), capacity, 1, max_sum)) bad_instance();
    header.capacity = capacity;

    read_header_line(in);  // NODE_COORD_SECTION
}

void read_sections(std::FILE* in, Instance& instance) {
    const int n = instance.header.customers_num;
    instance.customers.clear();
    // Grown as lines actually arrive, so a DIMENSION far beyond the file's
    // content ends in an input error rather than a huge allocation.
    for (int i = 0; i < n; ++i) {
        Customer c;
        if (std::fscanf(in, "%d %lf %lf", &c.id, &c.x, &c.y) != 3) io_error();
        instance.customers.push_back(c);
    }

    // The rest of the last coordinate line, then the DEMAND_SECTION line.
    // Only '\n' is counted, so CRLF files skip the same way.
    std::size_t skipped = 0;
    for (int line_ends = 0; line_ends < 2;) {
        const int ch = std::fgetc(in);
        if (ch == EOF || ++skipped > 2 * longest_input_line) io_error();
        if (ch == '\n') ++line_ends;
    }

    // The k-th pair belongs to node k whatever node number it carries.
    for (int i = 0; i < n; ++i) {
        long long node = 0;
        long long demand = 0;
        if (std::fscanf(in, "%lld %lld", &node, &demand) != 2) io_error();
        // A negative demand would make room on a route it rides; the total
        // of all demands is bounded once they are all known.
        if (demand < 0 || demand > max_sum) bad_instance();
        instance.customers[i].demand = static_cast<int>(demand);
    }
}

void build_distance_matrix(Instance& instance) {
    const int n = instance.header.customers_num;
    instance.dist = Matrix<int>(n, n, 0);
    const std::vector<Customer>& c = instance.customers;
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            const double dy = c[j].y - c[i].y;
            const double dx = c[j].x - c[i].x;
            const double rounded = std::sqrt(dy * dy + dx * dx) + 0.5;
            // Coordinates too far apart, or that are no numbers at all ("nan"
            // and "inf" read as coordinates), have no whole distance.
            if (!(rounded < 2147483648.0)) bad_instance();
            const int d = static_cast<int>(rounded);
            instance.dist(i, j) = d;
            instance.dist(j, i) = d;
        }
    }
}

void check_sums(const Instance& instance) {
    const int n = instance.header.customers_num;
    long long demand = 0;
    for (const Customer& c : instance.customers) demand += c.demand;
    if (demand > max_sum) bad_instance();
    // Every customer of a route is left once, toward its successor or the
    // depot, and every route that serves one leaves the depot once.
    long long lengths = 0;
    long long longest = 0;
    for (int i = 0; i < n; ++i) {
        long long farthest = 0;
        for (int j = 0; j < n; ++j)
            if (instance.distance(i, j) > farthest) farthest = instance.distance(i, j);
        lengths += i == 0 ? farthest * (n - 1) : farthest;
        if (farthest > longest) longest = farthest;
        if (lengths > max_sum) bad_instance();
    }
    const long long cap = instance.header.capacity;
    const long long cars = (demand + cap - 1) / cap;
    if (lengths + cars * ((longest + 1) / 2) + 100 > max_sum) bad_instance();
}

int compute_transfer_cost_once(const Instance& instance) {
    const int n = instance.header.customers_num;
    double longest = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const double d = instance.distance(i, j);
            if (d > longest) longest = d;
        }
    return static_cast<int>(longest * 0.5 + 0.5);
}

}  // namespace varno
