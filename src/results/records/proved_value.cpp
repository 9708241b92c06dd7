#include "results/records/proved_value.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "results/records/input_error.h"
#include "results/records/text_lines.h"

namespace varno::results {

namespace fs = std::filesystem;

std::string proved_value_path(const std::string& instance_path) {
    // Just the last extension is swapped: "a.b.vrp" gives "a.b.opt", and a name without an
    // extension gains ".opt".
    return fs::path(instance_path).replace_extension(".opt").string();
}

ProvedValue parse_proved_value(const std::string& text, const std::string& path) {
    std::string status;
    std::optional<double> bound;
    ProvedValue value;
    long number = 0;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        // A last line without a newline runs to the end of the text; begin then lands past the end
        // and the loop stops.
        if (end == std::string::npos) end = text.size();
        std::string_view line = trimmed(std::string_view(text).substr(begin, end - begin));
        if (!line.empty() && line.back() == '\r') line = trimmed(line.substr(0, line.size() - 1));
        begin = end + 1;
        ++number;
        if (line.empty()) continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) throw InputError(path, number, "a line needs a ':' after its key");
        const std::string_view key = trimmed(line.substr(0, colon));
        const std::string rest(trimmed(line.substr(colon + 1)));
        if (key == "STATUS") {
            status = rest;
        } else if (key == "BOUND") {
            char* stop = nullptr;
            const double read = std::strtod(rest.c_str(), &stop);
            // strtod reads as far as it can, so "12.5x" is caught by the character it stops at.
            // Empty text would pass as 0 without its own test, and isfinite refuses "inf", "nan"
            // and overflow such as "1e999".
            if (rest.empty() || *stop != '\0' || !std::isfinite(read))
                throw InputError(path, number, "the bound '" + rest + "' is not a number");
            bound = read;
        } else if (key == "COST") {
            long long cost = 0;
            if (!parse_long(rest, cost)) throw InputError(path, number, "the cost '" + rest + "' is not a whole number");
            value.cost = cost;
        } else if (key == "VEHICLES") {
            long long fleet = 0;
            // The range is tested on the long long, before the cast to int could change the
            // number.
            if (!parse_long(rest, fleet) || fleet < 1 || fleet > INT_MAX)
                throw InputError(path, number, "the fleet '" + rest + "' is not a number of vehicles");
            value.vehicles = static_cast<int>(fleet);
        } else if (key == "INSTANCE_SHA256" || key == "SHARED_SHA256") {
            const bool digest = rest.size() == 64 && rest.find_first_not_of("0123456789abcdef") == std::string::npos;
            if (!digest && !(key == "SHARED_SHA256" && rest == "none"))
                throw InputError(path, number, "'" + rest + "' is not a SHA-256 as sha256sum prints it");
            (key == "INSTANCE_SHA256" ? value.instance_sha256 : value.shared_sha256) = rest;
        }
    }
    if (status == "infeasible") throw InputError(path, 0, "the instance has no solution: nothing to compare with");
    if (status != "optimal" && status != "time limit" && status != "interrupted")
        throw InputError(path, 0, "no STATUS line of optimal, time limit or interrupted");
    if (!bound) throw InputError(path, 0, "no BOUND line");
    value.optimal = status == "optimal";
    value.bound = *bound;
    // The comparison is exact: BOUND 784.0 with COST 784 passes, BOUND 784.5 does not.
    if (value.optimal && (!value.cost || static_cast<double>(*value.cost) != value.bound))
        throw InputError(path, 0, "an optimum needs a COST line equal to its BOUND");
    return value;
}

std::optional<ProvedValue> read_proved_value(const std::string& instance_path) {
    const std::string path = proved_value_path(instance_path);
    std::error_code error;
    // With the error_code overload a path that cannot be examined gives none instead of a
    // filesystem exception.
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    std::string text;
    for (const std::string& line : read_lines(path)) (text += line) += '\n';
    return parse_proved_value(text, path);
}

}  // namespace varno::results
