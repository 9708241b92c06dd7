/*
 * Turns file bytes and program output into lines, words, fields and whole numbers, and compares
 * text without regard to ASCII case. read_lines owns the strings it returns, while the splitting
 * and trimming functions hand back views into the caller's text, so that text must outlive the
 * pieces. Bad numbers are reported by a false return and file trouble by an InputError, which
 * leaves the wording of a parse error to the caller.
 */
#include "results/records/text_lines.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>

#include "common/input_file.h"
#include "results/records/input_error.h"

namespace varno::results {

std::vector<std::string> read_lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw InputError(path, 0, std::string("cannot open: ") + std::strerror(errno));
    std::vector<std::string> lines;
    std::string line;
    const auto finish = [&lines, &line] {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The clear below is needed because a moved-from string may hold anything.
        lines.push_back(std::move(line));
        line.clear();
    };
    // In blocks, so that a line without end (a device such as /dev/zero) is
    // refused once it is longer than any line of the files read here.
    char block[1 << 16];
    // The last block is usually short, which makes read fail although bytes arrived; gcount keeps
    // them from being lost.
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        std::string_view rest(block, static_cast<std::size_t>(in.gcount()));
        for (std::size_t at; (at = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(at + 1)) {
            line.append(rest.substr(0, at));
            finish();
        }
        line.append(rest);
        if (line.size() > longest_input_line)
            throw InputError(path, static_cast<long>(lines.size() + 1),
                             "a line longer than " + std::to_string(longest_input_line) + " bytes");
    }
    // Text after the last line feed still counts as a line, but a final line feed adds none:
    // "a\nb\n" gives two lines.
    if (!line.empty()) finish();
    // Reaching the end also sets the fail state, so only bad tells a read error from a normal
    // finish.
    if (in.bad()) throw InputError(path, 0, "cannot read");
    return lines;
}

std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

std::vector<std::string_view> split_fields(std::string_view text, char separator) {
    std::vector<std::string_view> fields;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(separator, from)) != std::string_view::npos; from = at + 1)
        fields.push_back(text.substr(from, at - from));
    fields.push_back(text.substr(from));
    return fields;
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

namespace {

template <typename T>
bool parse_integer(std::string_view word, T& value) {
    // from_chars takes a minus but no plus, so the plus is removed first; the second sign test
    // keeps "+-5" from passing as -5.
    if (!word.empty() && word[0] == '+') {
        word.remove_prefix(1);
        if (!word.empty() && word[0] == '-') return false;
    }
    if (word.empty()) return false;
    T parsed{};
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), parsed);
    // Leftover characters ("12x") and values that do not fit T both fail, and value keeps what it
    // held.
    if (error != std::errc() || end != word.data() + word.size()) return false;
    value = parsed;
    return true;
}

}  // namespace

bool parse_int(std::string_view word, int& value) { return parse_integer(word, value); }
bool parse_long(std::string_view word, long long& value) { return parse_integer(word, value); }

namespace {

bool same_nocase(char a, char b) {
    const auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
    return lower(a) == lower(b);
}

}  // namespace

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), same_nocase);
}

std::size_t find_nocase(std::string_view text, std::string_view needle) {
    const auto at = std::search(text.begin(), text.end(), needle.begin(), needle.end(), same_nocase);
    // An empty needle matches at 0 even in empty text, where the match position equals the end.
    return at == text.end() && !needle.empty() ? std::string_view::npos : static_cast<std::size_t>(at - text.begin());
}

std::string last_nonblank_line(std::string_view text) {
    const std::vector<std::string_view> lines = split_fields(text, '\n');
    for (std::size_t k = lines.size(); k-- > 0;)
        if (!trimmed(lines[k]).empty()) return std::string(trimmed(lines[k]));
    return {};
}

}  // namespace varno::results
