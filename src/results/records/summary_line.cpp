/*
 * Reads a summary line into its label and a StatedSolution. parse_summary_line accepts whatever
 * label the line has, find_summary_line searches a file for a given one, and read_summary_line
 * picks a line by number; all of them end in parse_fields, which reads the fields by position. The
 * numbers are checked for form here, not against an instance.
 */
#include "results/records/summary_line.h"

#include <string_view>
#include <vector>

#include "results/records/input_error.h"
#include "results/records/text_lines.h"

namespace varno::results {

namespace {

// The comma belongs to the marker, so the text after it starts directly with the first field.
constexpr std::string_view label_end = "(SA),";

// The number after "key" in field, as in "Cost: 784".
long long keyed_number(std::string_view field, std::string_view key, const std::string& path, long line) {
    // A wrong key and a value that is not a number give the same error, which quotes the whole
    // field.
    long long value = 0;
    if (field.substr(0, key.size()) != key || !parse_long(trimmed(field.substr(key.size())), value))
        throw InputError(path, line,
                         "expected '" + std::string(key) + " N' where the line has '" + std::string(field) + "'");
    return value;
}

// Also used for the routes field, so 0 must pass as a number; the caller gives it its meaning.
std::vector<int> customer_list(std::string_view words, const std::string& path, long line) {
    std::vector<int> numbers;
    for (std::string_view word : split_words(words)) {
        int value = 0;
        if (!parse_int(word, value))
            throw InputError(path, line, "'" + std::string(word) + "' is not a customer number");
        numbers.push_back(value);
    }
    return numbers;
}

// Parses the fields after the label.
SummaryLine parse_fields(std::string_view rest, SummaryLine line, const std::string& path, long number) {
    const std::vector<std::string_view> fields = split_fields(rest, ',');
    // best, mean, worst, time, gap, feasibility, cost, routes, transfer
    // customers, transfer cars, and the empty field after the closing comma.
    if (fields.size() != 11 || !trimmed(fields[10]).empty())
        throw InputError(path, number,
                         "a summary line has 11 fields after the label, this one " + std::to_string(fields.size()));
    if (fields[5] == "Feasible solution")
        line.stated_feasible = true;
    else if (fields[5] != "Infeasible solution")
        throw InputError(path, number,
                         "expected 'Feasible solution' or 'Infeasible solution' where the line has '" +
                             std::string(fields[5]) + "'");

    StatedSolution& s = line.solution;
    s.form = StatedSolution::Form::summary_line;
    s.path = path;
    s.cost = keyed_number(fields[6], "Cost:", path, number);
    s.cost_line = number;
    // Each 0 opens a route and the numbers after it fill that route: "0 3 5 0 2" gives {3, 5} and
    // {2}. Two zeros in a row, or one at the end, leave an empty route, which keeps its rank among
    // the vehicles.
    for (int c : customer_list(fields[7], path, number)) {
        if (c == 0) {
            s.routes.push_back(StatedRoute{{}, number});
            continue;
        }
        // A customer before the first 0 has no route to join, and back() on an empty list would be
        // undefined.
        if (s.routes.empty()) throw InputError(path, number, "the routes must start with 0");
        s.routes.back().customers.push_back(c);
    }
    constexpr std::string_view transfer_key = "Transfer Customers:";
    if (fields[8].substr(0, transfer_key.size()) != transfer_key)
        throw InputError(path, number,
                         "expected 'Transfer Customers:' where the line has '" + std::string(fields[8]) + "'");
    s.transfer_customers = customer_list(fields[8].substr(transfer_key.size()), path, number);
    s.transfer_line = number;
    const long long cars = keyed_number(fields[9], "Transfer_Car_Number:", path, number);
    // Tested before the cast; the upper limit fits in an int.
    if (cars < 0 || cars > 1'000'000'000) throw InputError(path, number, "the transfer car count is out of range");
    s.transfer_cars = static_cast<int>(cars);
    return line;
}

}  // namespace

// The name is everything before the first "(SA),", wherever in the line that stands.
SummaryLine parse_summary_line(const std::string& text, const std::string& path, long line_number) {
    const std::size_t at = text.find(label_end);
    if (at == std::string::npos) throw InputError(path, line_number, "not a summary line: no NAME(SA) label");
    SummaryLine line;
    line.name = text.substr(0, at);
    return parse_fields(std::string_view(text).substr(at + label_end.size()), std::move(line), path, line_number);
}

SummaryLine find_summary_line(const std::string& path, const std::string& name) {
    const std::vector<std::string> lines = read_lines(path);
    const std::string label = name + std::string(label_end);
    // Searching from the end makes the last matching line win. The test comes before the
    // decrement, so the unsigned k stops at 0 and an empty file skips the loop.
    for (std::size_t k = lines.size(); k-- > 0;) {
        // Comparing the whole label from the line's start keeps name "A" from matching a line
        // labelled "AB(SA),".
        if (lines[k].compare(0, label.size(), label) != 0) continue;
        const long number = static_cast<long>(k) + 1;
        SummaryLine line;
        line.name = name;
        return parse_fields(std::string_view(lines[k]).substr(label.size()), std::move(line), path, number);
    }
    throw InputError(path, 0, "no line is labelled " + name + "(SA)");
}

SummaryLine read_summary_line(const std::string& path, long line_number) {
    const std::vector<std::string> lines = read_lines(path);
    if (line_number < 1 || line_number > static_cast<long>(lines.size()))
        throw InputError(
            path, 0,
            "there is no line " + std::to_string(line_number) + " (the file has " + std::to_string(lines.size()) + ")");
    return parse_summary_line(lines[static_cast<std::size_t>(line_number - 1)], path, line_number);
}

}  // namespace varno::results
