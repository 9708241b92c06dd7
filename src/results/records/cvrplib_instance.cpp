/*
 * Reads an instance file into a CvrplibInstance, refuses what the program cannot take, and writes
 * an instance back as text in a fixed layout. The reader is one loop in which the current section
 * decides what a line means: inside a section a line starting with a digit or a minus is data, and
 * other lines are section headings or "KEY : VALUE" pairs. DIMENSION has to come before the
 * coordinate, demand and depot sections because it sizes the per-node lists. Checks that need the
 * whole file wait until the loop is done, so the header keys may come in any order.
 */
#include "results/records/cvrplib_instance.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "input/instance.h"
#include "results/records/input_error.h"
#include "results/records/text_lines.h"

namespace varno::results {

namespace {

std::string upper(std::string_view text) {
    std::string out(text);
    // toupper is undefined for negative values, which a plain char can hold for bytes above 127;
    // hence the cast.
    for (char& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return out;
}

bool is_number(const std::string& word) {
    if (word.empty()) return false;
    // strtod sets errno on a range error but does not clear it on success, so an old error would
    // otherwise be taken for this word's.
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    // The whole word must be consumed, so "12x" fails. strtod accepts "inf" and "nan", which
    // isfinite turns away.
    return errno == 0 && end == word.c_str() + word.size() && std::isfinite(value);
}

// The number after the first of the labels in text, if a whole number
// stands there.
std::optional<long long> number_after(const std::string& text, const std::vector<std::string_view>& labels) {
    // Labels are tried in the order given, not in the order they stand in the text. One that is
    // found without digits after it does not end the search: the next label gets its turn.
    for (std::string_view label : labels) {
        const std::size_t at = find_nocase(text, label);
        if (at == std::string::npos) continue;
        std::size_t k = at + label.size();
        while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
        std::size_t end = k;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        long long value = 0;
        // The digits stop at the first other character, so "784)" gives 784; a sign is not a
        // digit, so "-5" gives nothing.
        if (end > k && parse_long(std::string_view(text).substr(k, end - k), value)) return value;
    }
    return std::nullopt;
}

// none is the state for header lines; skipped is a section whose data lines are passed over
// unread.
enum class Section { none, coordinates, demands, depots, skipped };

}  // namespace

CvrplibInstance read_cvrplib_instance(const std::string& path) {
    const std::vector<std::string> lines = read_lines(path);
    CvrplibInstance in;
    std::vector<long> coordinate_line;  // where each node's coordinates stand, 0: nowhere yet
    // Kept apart from the demands themselves, because a demand of 0 is valid and could not mark a
    // node as missing.
    std::vector<long> demand_line;
    Section section = Section::none;
    bool depots_ended = false;
    // Does not return: the code after each call relies on the failed condition being ruled out.
    auto fail = [&](long line, const std::string& message) { throw InputError(path, line, message); };
    // Turns a node number 1..DIMENSION into an index from 0, so node 1 gives 0. The result fits
    // the per-node lists, which DIMENSION has sized by then.
    auto node_of = [&](std::string_view word, long line) {
        int node = 0;
        if (!parse_int(word, node)) fail(line, "'" + std::string(word) + "' is not a node number");
        if (in.dimension < 1) fail(line, "a section before DIMENSION");
        if (node < 1 || node > in.dimension)
            fail(line, "node " + std::to_string(node) + " is outside 1.." + std::to_string(in.dimension));
        return node - 1;
    };

    for (std::size_t k = 0; k < lines.size(); ++k) {
        const long at = static_cast<long>(k + 1);
        const std::string_view line = trimmed(lines[k]);
        if (line.empty()) continue;
        const std::vector<std::string_view> words = split_words(line);
        const std::string first = upper(words[0]);
        // Nothing after the EOF line is looked at.
        if (first == "EOF") break;
        // A line starting with any other character, even "+1", is treated as a heading or a header
        // line. Outside a section a line of numbers is treated so too, and fails for want of a
        // colon.
        const bool data_line = words[0][0] == '-' || std::isdigit(static_cast<unsigned char>(words[0][0]));
        if (section != Section::none && data_line) {
            if (section == Section::skipped) continue;
            if (section == Section::depots) {
                int node = 0;
                if (!parse_int(words[0], node)) fail(at, "'" + std::string(words[0]) + "' is not a node number");
                // -1 ends the depot list; later numbers in the section must still parse but are
                // dropped.
                if (node == -1) depots_ended = true;
                if (node != -1 && !depots_ended) in.depots.push_back(node);
                continue;
            }
            // The count includes the node number itself.
            const std::size_t wanted = section == Section::coordinates ? 3 : 2;
            if (words.size() != wanted)
                fail(at, section == Section::coordinates ? "a coordinate line is a node and its x and y"
                                                         : "a demand line is a node and its demand");
            const std::size_t node = static_cast<std::size_t>(node_of(words[0], at));
            if (section == Section::coordinates) {
                // A line number other than 0 means the node was given before, and lets the message
                // point to the earlier line.
                if (coordinate_line[node] != 0)
                    fail(at, "node " + std::to_string(node + 1) + " has coordinates on line " +
                                 std::to_string(coordinate_line[node]) + " already");
                // The words are only tested as numbers here; they are stored as text, and
                // program_instance_text writes them out unchanged.
                for (std::size_t w = 1; w < 3; ++w)
                    if (!is_number(std::string(words[w])))
                        fail(at, "'" + std::string(words[w]) + "' is not a coordinate");
                in.nodes[node] = {std::string(words[1]), std::string(words[2])};
                coordinate_line[node] = at;
            } else {
                if (demand_line[node] != 0)
                    fail(at, "node " + std::to_string(node + 1) + " has a demand on line " +
                                 std::to_string(demand_line[node]) + " already");
                int demand = 0;
                if (!parse_int(words[1], demand) || demand < 0)
                    fail(at, "'" + std::string(words[1]) + "' is not a demand");
                in.demands[node] = demand;
                demand_line[node] = at;
            }
            continue;
        }
        // The size test goes first: for a shorter word size() - 8 would wrap around and compare
        // would throw. It also asks for at least one character before "_SECTION".
        if (first.size() > 8 && first.compare(first.size() - 8, 8, "_SECTION") == 0 && words.size() == 1) {
            if (first == "NODE_COORD_SECTION") {
                section = Section::coordinates;
            } else if (first == "DEMAND_SECTION") {
                section = Section::demands;
            } else if (first == "DEPOT_SECTION") {
                section = Section::depots;
            } else if (first == "EDGE_WEIGHT_SECTION") {
                fail(at, "an explicit distance matrix (EDGE_WEIGHT_SECTION): the program computes EUC_2D "
                         "distances from coordinates; Python's varno.Problem.from_vrplib takes such an instance");
            } else {
                section = Section::skipped;  // DISPLAY_DATA_SECTION and the like: nothing the model uses
            }
            // A skipped section may stand before DIMENSION, since none of its lines touch the
            // per-node lists.
            if (section != Section::skipped && in.dimension < 1) fail(at, "a section before DIMENSION");
            continue;
        }
        // Split at the first colon only, so a COMMENT such as "(No of trucks: 5)" keeps its own
        // colons.
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) fail(at, "neither 'KEY : VALUE' nor a section");
        // A header line ends the section before it, so data lines after it no longer belong to
        // that section.
        section = Section::none;
        const std::string key = upper(trimmed(line.substr(0, colon)));
        const std::string value(trimmed(line.substr(colon + 1)));
        int number = 0;
        if (key == "NAME") {
            in.name = value;
        } else if (key == "COMMENT") {
            in.comment = value;
        } else if (key == "TYPE") {
            in.type = upper(value);
        } else if (key == "EDGE_WEIGHT_TYPE") {
            in.edge_weight_type = upper(value);
        } else if (key == "DIMENSION") {
            // Another DIMENSION would reset the per-node lists and lose what the sections had
            // filled in.
            if (in.dimension > 0) fail(at, "a second DIMENSION");
            if (!parse_int(value, number) || number < 2) fail(at, "DIMENSION '" + value + "' is not 2 or more");
            // Bounded before anything is kept per node: a short file must not ask for gigabytes.
            if (number > max_nodes)
                fail(at, "DIMENSION " + value + " is more nodes than the program reads (" + std::to_string(max_nodes) +
                             ")");
            in.dimension = number;
            in.dimension_line = at;
            // Each node starts with no words; the check for missing coordinates after the loop
            // ensures that a returned instance has two per node.
            in.nodes.assign(static_cast<std::size_t>(number), {});
            in.demands.assign(static_cast<std::size_t>(number), 0);
            coordinate_line.assign(static_cast<std::size_t>(number), 0);
            demand_line.assign(static_cast<std::size_t>(number), 0);
        } else if (key == "CAPACITY") {
            if (!parse_int(value, number) || number < 1) fail(at, "CAPACITY '" + value + "' is not 1 or more");
            in.capacity = number;
        } else if (key == "VEHICLES") {
            if (!parse_int(value, number) || number < 1) fail(at, "VEHICLES '" + value + "' is not 1 or more");
            in.vehicles = number;
        }
        // Other keys (EDGE_WEIGHT_FORMAT, DISTANCE, SERVICE_TIME, ...) say nothing the
        // program's model has.
    }

    if (in.type != "CVRP") fail(0, "the instance is of TYPE '" + in.type + "': the program solves CVRP instances");
    if (in.edge_weight_type == "EXPLICIT")
        fail(0, "EDGE_WEIGHT_TYPE EXPLICIT: the program computes EUC_2D distances from coordinates; Python's "
                "varno.Problem.from_vrplib takes an explicit matrix");
    if (in.edge_weight_type != "EUC_2D")
        fail(0, "EDGE_WEIGHT_TYPE '" + in.edge_weight_type + "': the program takes EUC_2D distances");
    // Has to come before the loop over the nodes, which would find nothing to complain about in an
    // empty list.
    if (in.dimension < 2) fail(0, "no DIMENSION");
    if (in.capacity < 1) fail(0, "no CAPACITY");
    for (std::size_t node = 0; node < in.nodes.size(); ++node) {
        if (coordinate_line[node] == 0) fail(0, "node " + std::to_string(node + 1) + " has no coordinates");
        if (demand_line[node] == 0) fail(0, "node " + std::to_string(node + 1) + " has no demand");
    }
    // A file without depots is accepted and means node 1; a list such as 1 and 2 is refused.
    if (!in.depots.empty() && in.depots != std::vector<int>{1})
        fail(0, "the depot must be node 1 alone, as the program takes it");
    return in;
}

std::optional<int> fleet_of(const CvrplibInstance& instance) {
    if (instance.vehicles) return instance.vehicles;
    // The upper limit makes the cast to int exact; a count outside the range falls through to the
    // name.
    if (const auto trucks = number_after(instance.comment, {"No of trucks:"}); trucks && *trucks >= 1 &&
                                                                                *trucks <= 2147483647)
        return static_cast<int>(*trucks);
    // The last "-k" counts: "a-k3-k5" gives 5. The text handed on starts at that mark, so
    // number_after finds it first.
    const std::size_t mark = instance.name.rfind("-k");
    if (mark == std::string::npos) return std::nullopt;
    const auto k = number_after(instance.name.substr(mark), {"-k"});
    if (k && *k >= 1 && *k <= 2147483647) return static_cast<int>(*k);
    return std::nullopt;
}

long long best_value_of(const CvrplibInstance& instance) {
    // The optimal value wins even where "Best value:" stands earlier in the comment.
    return number_after(instance.comment, {"Optimal value:", "Best value:"}).value_or(0);
}

std::string program_instance_text(const CvrplibInstance& instance, int fleet, long long best) {
    // The reader takes a name of no line end, and the COMMENT's first field up to a comma.
    std::string name = instance.name;
    for (char& ch : name)
        if (ch == '\n' || ch == '\r') ch = ' ';
    std::string text = "NAME : " + name + "\n";
    // The labels are the ones fleet_of and best_value_of search for, so both numbers can be read
    // back from the written text. The instance's own comment is not carried over.
    text += "COMMENT : (rewritten by varno-kit, No of trucks: " + std::to_string(fleet) +
            ", Optimal value: " + std::to_string(best) + ")\n";
    text += "TYPE : CVRP\n";
    text += "DIMENSION : " + std::to_string(instance.dimension) + "\n";
    text += "EDGE_WEIGHT_TYPE : EUC_2D\n";
    text += "CAPACITY : " + std::to_string(instance.capacity) + "\n";
    text += "NODE_COORD_SECTION\n";
    // Needs two words for each node, which read_cvrplib_instance ensures.
    for (std::size_t k = 0; k < instance.nodes.size(); ++k)
        text += std::to_string(k + 1) + " " + instance.nodes[k][0] + " " + instance.nodes[k][1] + "\n";
    text += "DEMAND_SECTION\n";
    for (std::size_t k = 0; k < instance.demands.size(); ++k)
        text += std::to_string(k + 1) + " " + std::to_string(instance.demands[k]) + "\n";
    // The depot is written as node 1 whatever the depots list holds; -1 closes the section.
    text += "DEPOT_SECTION\n1\n-1\nEOF\n";
    return text;
}

}  // namespace varno::results
