/*
 * Converts between CVRPLIB solution text and the program's solution types. Reading picks lines by
 * their first words, ignoring case, and stores the values with the line numbers of the routes, the
 * cost and the transfer customers. Writing starts from a priced record: cvrplib_text gathers the
 * paths and figures, and format_cvrplib_solution lays them out with the same keywords the parser
 * looks for. The parser checks the form of the numbers, not whether the routes or the cost make
 * sense.
 */
#include "results/records/cvrplib_solution.h"

#include <string_view>

#include "results/records/input_error.h"
#include "results/records/text_lines.h"

namespace varno::results {

namespace {

// The numbers after a line's keyword, each a whole number.
std::vector<int> numbers_after(std::string_view rest, const std::string& path, long line) {
    // Stays empty when no words follow, so a route or transfer line without customers is accepted.
    std::vector<int> numbers;
    for (std::string_view word : split_words(rest)) {
        int value = 0;
        if (!parse_int(word, value))
            throw InputError(path, line, "'" + std::string(word) + "' is not a customer number");
        numbers.push_back(value);
    }
    return numbers;
}

// What follows a keyword and an optional colon.
std::string_view after_keyword(std::string_view text, std::size_t keyword_length) {
    // The length must match the keyword the caller has just tested for: 4 for "cost", 18 for
    // "transfer customers", 13 for "transfer cars". "Cost 784" and "Cost: 784" both leave "784".
    std::string_view rest = trimmed(text.substr(keyword_length));
    if (!rest.empty() && rest[0] == ':') rest = trimmed(rest.substr(1));
    return rest;
}

}  // namespace

StatedSolution parse_cvrplib_solution(const std::vector<std::string>& lines, const std::string& path) {
    StatedSolution solution;
    solution.form = StatedSolution::Form::cvrplib;
    solution.path = path;
    long number = 0;
    for (const std::string& text : lines) {
        ++number;
        const std::string_view line = trimmed(text);
        if (starts_with_nocase(line, "route")) {
            // What stands before the colon is not read, so routes are kept in file order whatever
            // number they carry.
            const std::size_t colon = line.find(':');
            if (colon == std::string_view::npos)
                throw InputError(path, number, "a Route line needs a ':' before its customers");
            solution.routes.push_back(StatedRoute{numbers_after(line.substr(colon + 1), path, number), number});
        } else if (starts_with_nocase(line, "cost")) {
            if (solution.cost)
                throw InputError(path, number,
                                 "a second Cost line (the first is line " + std::to_string(solution.cost_line) + ")");
            const std::string_view rest = after_keyword(line, 4);
            long long cost = 0;
            if (!parse_long(rest, cost))
                throw InputError(path, number, "the cost '" + std::string(rest) + "' is not a whole number");
            solution.cost = cost;
            solution.cost_line = number;
        } else if (starts_with_nocase(line, "transfer customers")) {
            // The line number tells a repeat, since the list itself may rightly be empty after a
            // first such line.
            if (solution.transfer_line != 0) throw InputError(path, number, "a second Transfer customers line");
            solution.transfer_customers = numbers_after(after_keyword(line, 18), path, number);
            solution.transfer_line = number;
        } else if (starts_with_nocase(line, "transfer cars")) {
            const std::string_view rest = after_keyword(line, 13);
            int cars = 0;
            if (!parse_int(rest, cars) || cars < 0)
                throw InputError(path, number,
                                 "the transfer car count '" + std::string(rest) + "' is not a whole number");
            solution.transfer_cars = cars;
        }
    }
    // A file with none of these lines gives a solution without routes rather than an error.
    return solution;
}

StatedSolution read_cvrplib_solution(const std::string& path) { return parse_cvrplib_solution(read_lines(path), path); }

std::string format_cvrplib_solution(const std::vector<std::vector<int>>& routes, long long cost,
                                    const std::vector<int>& transfer_customers, int transfer_cars) {
    std::string out;
    // Numbers follow the position in the list: routes {21, 31} and {19} give "Route #1: 21 31" and
    // "Route #2: 19".
    for (std::size_t k = 0; k < routes.size(); ++k) {
        out += "Route #";
        out += std::to_string(k + 1);
        out += ':';
        for (int c : routes[k]) (out += ' ') += std::to_string(c);
        out += '\n';
    }
    (out += "Cost ") += std::to_string(cost);
    // Written even without transfer customers; the parser then reads an empty list but still
    // records the line.
    out += "\nTransfer customers:";
    for (int c : transfer_customers) (out += ' ') += std::to_string(c);
    ((out += "\nTransfer cars: ") += std::to_string(transfer_cars)) += '\n';
    return out;
}

std::string cvrplib_text(const SolutionRecord& record, const Pricing& pricing, int customers_num) {
    // Empty paths are dropped before numbering, so the numbers have no gaps: if the second of
    // three is empty, the third becomes Route #2.
    std::vector<std::vector<int>> paths;
    for (std::vector<int>& path : route_paths(record.solution()))
        if (!path.empty()) paths.push_back(std::move(path));
    return format_cvrplib_solution(paths, pricing.cost, transfer_customers_of(record.solution(), customers_num),
                                   pricing.transfer_cars);
}

}  // namespace varno::results
