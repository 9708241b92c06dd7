/*
 * Turns an instance and its optional shared routes, given as files or as values, into one
 * ProblemInput. Both ways end in build_problem, which runs the readers over two streams:
 * read_problem opens files, while make_problem writes its values out as text and reads that text
 * from memory, so the same checks apply to both. Names are settled and refused before the build
 * starts. use_distances works on a problem already built, replacing its matrix and then repeating
 * the checks and the price that depend on it.
 */
#include "input/problem_input.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "common/fatal_error.h"
#include "common/input_file.h"
#include "common/text_format.h"
#include "input/names.h"

namespace varno {

namespace {

InputFile open_named(const std::string& path) {
    // Cleared first, so that the errno carried by the error is not one left over from an earlier
    // call.
    errno = 0;
    InputFile f = open_for_reading(path);
    if (!f) throw UnopenedFileError(file_not_found_message(path), path, errno);
    return f;
}

// The stream reads the string's own buffer, so text must outlive it and stay unchanged. Callers
// declare the string before the stream, which is then closed first.
InputFile over_text(std::string& text) {
    InputFile f(::fmemopen(text.data(), text.size(), "r"));
    if (!f) throw std::bad_alloc();
    return f;
}

}  // namespace

void build_problem(std::FILE* instance, std::FILE* shared, ProblemInput& into, const ProblemReading& reading) {
    // The order is fixed: the header gives the node count that read_sections loops over, the
    // matrix needs the coordinates, and check_sums needs both demands and distances.
    read_header(instance, into.instance.header, reading.console, reading.fleet);
    read_sections(instance, into.instance);
    build_distance_matrix(into.instance);
    check_sums(into.instance);
    // Without shared routes no route can carry a transfer customer: a
    // transfer car has no price.
    into.instance.transfer_cost_once = shared != nullptr ? compute_transfer_cost_once(into.instance) : 0;
    if (shared != nullptr && reading.console != nullptr)
        reading.console->print("transfer_cost_once= %d\n", into.instance.transfer_cost_once);
    if (reading.instance_read) reading.instance_read(into.instance);
    const int customers_num = into.instance.header.customers_num;
    if (shared != nullptr) {
        into.shared = read_shared_routes(shared, customers_num);
        return;
    }
    // A route count of zero, put through the ordinary reader, still sizes the per-customer arrays
    // and marks each node but the depot with no_route.
    std::string none = "0\n";
    const InputFile empty = over_text(none);
    into.shared = read_shared_routes(empty.get(), customers_num);
}

void read_problem(const std::string& instance_path, const std::optional<std::string>& shared_path, ProblemInput& into,
                  int fleet) {
    InputFile instance = open_named(instance_path);
    InputFile shared;
    if (shared_path) shared = open_named(*shared_path);
    into.name = instance_name(instance.get(), instance_path);
    // instance_name has consumed the first line, and read_header takes its lines by position, so
    // without this the COMMENT line would be taken for the NAME line.
    std::rewind(instance.get());
    into.filename = derive_filename(instance_path);
    if (shared_path) {
        into.fixedfilename = derive_fixedfilename(*shared_path);
    } else {
        // Without a '/', rfind gives npos and adding 1 wraps to 0, so the whole path is kept.
        // Unlike derive_filename, the cut at '.' is made here too: "a.vrp" gives the filename
        // "a.vrp" but the fixedfilename "a".
        const std::string file = instance_path.substr(instance_path.rfind('/') + 1);
        into.fixedfilename = file.substr(0, file.find('.'));
    }
    // The names label the run files and their lines, as the program's do.
    if (splits_a_line(into.filename) || (!shared_path && splits_a_line(into.fixedfilename)))
        throw FatalError("[ERROR]: Bad file name: the instance file's name holds a line end.\n");
    if (shared_path && splits_a_line(into.fixedfilename))
        throw FatalError("[ERROR]: Bad file name: the shared-route file's name holds a line end.\n");
    ProblemReading reading;
    reading.fleet = fleet;
    build_problem(instance.get(), shared.get(), into, reading);
}

// The header lines must keep this order, since read_header tells them apart only by position.
std::string instance_text(const std::string& name, const std::vector<std::pair<double, double>>& coordinates,
                          const std::vector<int>& demands, int capacity, int vehicles) {
    std::string text;
    // The NAME line is never read back; a name with a line end must not
    // move the header lines out of their places.
    std::string shown = name;
    for (char& ch : shown)
        if (ch == '\n' || ch == '\r') ch = ' ';
    text += "NAME : ";
    text += shown;
    text += '\n';
    // The comma and colons match read_header's scan pattern, so both numbers are parsed and the
    // vehicle count comes from here, never from a "-k" in the name. A count below 1 is refused
    // there.
    append_format(text, "COMMENT : (Made from values, No of trucks: %d, Optimal value: 0)\n", vehicles);
    text += "TYPE : CVRP\n";
    append_format(text, "DIMENSION : %zu\n", coordinates.size());
    text += "EDGE_WEIGHT_TYPE : EUC_2D\n";
    append_format(text, "CAPACITY : %d\n", capacity);
    text += "NODE_COORD_SECTION\n";
    // Seventeen digits give every double back exactly.
    for (std::size_t i = 0; i < coordinates.size(); ++i)
        append_format(text, "%zu %.17g %.17g\n", i + 1, coordinates[i].first, coordinates[i].second);
    text += "DEMAND_SECTION\n";
    // With fewer demands than nodes, read_sections meets the word DEPOT_SECTION where it expects a
    // number and ends in the IO error. Extra demands would go unread, which is why make_problem
    // refuses them beforehand.
    for (std::size_t i = 0; i < demands.size(); ++i) append_format(text, "%zu %d\n", i + 1, demands[i]);
    text += "DEPOT_SECTION\n1\n-1\nEOF\n";
    return text;
}

std::string shared_routes_text(const std::vector<std::vector<int>>& shared_routes, const std::vector<int>& residuals) {
    std::string text;
    append_format(text, "%zu\n", shared_routes.size());
    for (const std::vector<int>& route : shared_routes) {
        // The reader drops the first and last number of a route line, so these zeros keep the
        // customers whole: {3, 5} becomes "0 3 5 0" and is stored with length 2, and an empty
        // route becomes "0 0".
        text += '0';
        for (int c : route) append_format(text, " %d", c);
        text += " 0\n";
    }
    for (int residual : residuals) append_format(text, "%d\n", residual);
    return text;
}

void make_problem(const std::string& name, const std::vector<std::pair<double, double>>& coordinates,
                  const std::vector<int>& demands, int capacity, int vehicles,
                  const std::vector<std::vector<int>>& shared_routes, const std::optional<std::vector<int>>& residuals,
                  ProblemInput& into) {
    // The name labels the run files and their lines as a file's name would.
    if (splits_a_line(name)) throw FatalError("[ERROR]: Bad file name: the problem's name holds a line end.\n");
    // What has no place in a file: values beyond the nodes or the routes.
    if (demands.size() > coordinates.size()) throw FatalError("[ERROR]: IO error.\n");
    std::vector<int> kept;
    if (residuals) {
        kept = *residuals;
        if (kept.size() > shared_routes.size()) {
            char message[96];
            std::snprintf(message, sizeof message, "[ERROR]: Bad shared-route file (line %zu).\n",
                          2 + 2 * shared_routes.size());
            throw FatalError(message);
        }
    } else {
        for (const std::vector<int>& route : shared_routes) {
            long long load = 0;
            // A customer out of range refuses the route line before any
            // residual is read.
            for (int c : route)
                if (c >= 0 && static_cast<std::size_t>(c) < demands.size())
                    load += demands[static_cast<std::size_t>(c)];
            // Capacity 100 with demands 30 and 45 leaves 25. An overloaded route gives a negative
            // residual, which the reader accepts down to -max_sum.
            kept.push_back(static_cast<int>(capacity - load));
        }
    }
    std::string instance = instance_text(name, coordinates, demands, capacity, vehicles);
    std::string shared = shared_routes_text(shared_routes, kept);
    const InputFile instance_file = over_text(instance);
    const InputFile shared_file = over_text(shared);
    into.name = name;
    into.filename = derive_filename(name);
    into.fixedfilename = derive_fixedfilename(name);
    build_problem(instance_file.get(), shared_file.get(), into);
}

// customers_num bounds the node numbers and sizes the arrays, so it must be the dimension of the
// instance these routes will serve.
SharedRoutes read_shared_route_file(const std::string& path, int customers_num) {
    const InputFile file = open_named(path);
    return read_shared_routes(file.get(), customers_num);
}

void use_distances(ProblemInput& into, const std::vector<std::vector<double>>& distances) {
    const std::size_t n = static_cast<std::size_t>(into.instance.header.customers_num);
    if (distances.size() != n)
        throw FatalError("distances: " + std::to_string(distances.size()) + " rows for " + std::to_string(n) +
                         " nodes: one row per node, the depot's first.");
    // Filled aside and moved in after the loops, so a bad row or entry throws while the old matrix
    // is still in place; check_sums runs after the move.
    Matrix<int> dist(static_cast<int>(n), static_cast<int>(n), 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (distances[i].size() != n)
            throw FatalError("distances: row " + std::to_string(i) + " has " + std::to_string(distances[i].size()) +
                             " entries for " + std::to_string(n) + " nodes.");
        for (std::size_t j = 0; j < n; ++j) {
            const double d = distances[i][j];
            const std::string at = "distances[" + std::to_string(i) + "][" + std::to_string(j) + "]";
            // The negated range test also refuses NaN, for which both comparisons are false, and
            // it keeps the cast to int below in range. The floor test refuses fractions such as
            // 2.5.
            if (!(d >= 0.0 && d <= 2147483647.0) || d != std::floor(d))
                throw FatalError(at + " is not a whole number from 0 to 2147483647.");
            if (i == j && d != 0.0) throw FatalError(at + " is not 0: a node is at no distance from itself.");
            // Only entries below the diagonal are compared, each with its mirror in an earlier row
            // whose length has already been checked, so the index is in range.
            if (j < i && d != distances[j][i])
                throw FatalError(at + " differs from distances[" + std::to_string(j) + "][" + std::to_string(i) +
                                 "]: the distances must be symmetric.");
            dist(static_cast<int>(i), static_cast<int>(j)) = static_cast<int>(d);
        }
    }
    into.instance.dist = std::move(dist);
    // Entries within an int can still add up to a route beyond one: the
    // bound the readers check of computed distances holds of given ones.
    check_sums(into.instance);
    // The price is half the longest distance, rounded, so it must follow the new matrix: a longest
    // distance of 7 gives 4.
    into.instance.transfer_cost_once = compute_transfer_cost_once(into.instance);
}

}  // namespace varno
