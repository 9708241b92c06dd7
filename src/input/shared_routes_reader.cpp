#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/fatal_error.h"
#include "common/input_file.h"
#include "input/instance.h"
#include "input/shared_routes.h"

namespace varno {
namespace {

[[noreturn]] void bad_file(long line) {
    char message[96];
    std::snprintf(message, sizeof message, "[ERROR]: Bad shared-route file (line %ld).\n", line);
    throw FatalError(message);
}

// Reads one line whole, whatever its length, without its line end. A '\r'
// right before the '\n' (or before the end of the file) belongs to the line
// end, so files written with CR LF line ends read like the others. Returns
// false when the file has no further line. A line beyond the longest any
// reader takes, or one that brings the bytes taken beyond the longest file,
// is a bad line_number.
bool read_line(std::FILE* in, std::string& line, long line_number, std::size_t& taken) {
    line.clear();
    int ch = std::getc(in);
    if (ch == EOF) return false;
    while (ch != EOF && ch != '\n') {
        if (line.size() == longest_input_line) bad_file(line_number);
        line.push_back(static_cast<char>(ch));
        ch = std::getc(in);
    }
    taken += line.size() + 1;
    if (taken > longest_input_file) bad_file(line_number);
    while (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// Words are separated by runs of blanks; only ' ' separates. Any other
// character, a tab included, belongs to a word, so a tab between two numbers
// makes a word that is not an integer instead of silently joining or dropping
// numbers.
void split_words(std::string_view line, std::vector<std::string_view>& words) {
    words.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
}

// A word is an integer when all of it is an optional sign and decimal digits
// and its value fits an int.
bool parse_int(std::string_view word, int& value) {
    std::size_t i = 0;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
    if (i == word.size()) return false;
    for (std::size_t k = i; k < word.size(); ++k)
        if (word[k] < '0' || word[k] > '9') return false;
    const std::string text(word);
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

// The first word of a line that holds one number (the route count, a
// residual): leading white space of any kind is skipped and any white space
// ends the word, as reading one integer from the line would.
std::string_view first_word(std::string_view line) {
    std::size_t start = 0;
    while (start < line.size() && std::isspace(static_cast<unsigned char>(line[start]))) ++start;
    std::size_t end = start;
    while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
    return line.substr(start, end - start);
}

bool holds_digit(std::string_view line) {
    for (char ch : line)
        if (ch >= '0' && ch <= '9') return true;
    return false;
}

}  // namespace

SharedRoutes read_shared_routes(std::FILE* in, int customers_num) {
    SharedRoutes shared;
    shared.customers_num = customers_num;
    shared.routes = Matrix<int>(0, customers_num);
    shared.customer_route.assign(static_cast<std::size_t>(customers_num), SharedRoutes::no_route);
    shared.customer_position.assign(static_cast<std::size_t>(customers_num), 0);
    if (customers_num > 0) {
        shared.customer_route[0] = 0;
        shared.customer_position[0] = 0;
    }

    std::string line;
    std::vector<std::string_view> words;
    long line_number = 1;
    std::size_t taken = 0;

    // Line 1: the number of shared routes. A line without any number means
    // none; a line with a number must start with it.
    if (!read_line(in, line, line_number, taken)) bad_file(line_number);
    int route_count = 0;
    if (holds_digit(line) && (!parse_int(first_word(line), route_count) || route_count < 0)) bad_file(line_number);
    shared.route_count = route_count;

    // The routes. The first and the last number of a line are not part of the
    // route; a 0 between them is stored but is not the depot's index entry.
    // Arrays grow with the lines actually read, so a count far larger than the
    // file fails at the file's end instead of allocating for it up front.
    for (int r = 0; r < route_count; ++r) {
        ++line_number;
        if (!read_line(in, line, line_number, taken)) bad_file(line_number);
        split_words(line, words);
        const int j = static_cast<int>(words.size());
        if (j < 2 || j > customers_num + 1) bad_file(line_number);
        shared.routes.add_row(0);
        int* route = shared.routes.row(r);
        for (int k = 0; k < j; ++k) {
            int value = 0;
            if (!parse_int(words[k], value)) bad_file(line_number);
            if (k == 0 || k == j - 1) continue;
            if (value < 0 || value >= customers_num) bad_file(line_number);
            route[k - 1] = value;
            if (value != 0) {
                shared.customer_route[value] = r;
                shared.customer_position[value] = k - 1;
            }
        }
        shared.route_len.push_back(j - 2);
    }

    // The residual capacity of each route: the first word of its line.
    for (int r = 0; r < route_count; ++r) {
        ++line_number;
        if (!read_line(in, line, line_number, taken)) bad_file(line_number);
        int value = 0;
        // Its transfer customers' demand is taken from it: both stay within
        // the instance's bound on sums.
        if (!parse_int(first_word(line), value) || value < -max_sum || value > max_sum) bad_file(line_number);
        shared.route_residual.push_back(value);
    }
    return shared;
}

}  // namespace varno
