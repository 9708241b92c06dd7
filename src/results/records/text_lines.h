#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varno::results {

// The whole file as lines without their line ends (LF or CR LF). Throws
// InputError when the file cannot be read.
std::vector<std::string> read_lines(const std::string& path);

// The words of text, separated by blanks or tabs.
std::vector<std::string_view> split_words(std::string_view text);

// The fields of text between the separators, the empty ones too; n
// separators give n + 1 fields.
std::vector<std::string_view> split_fields(std::string_view text, char separator);

// The last line of text that holds more than blanks, trimmed; empty when
// there is none. Where a program's complaint stands in what it printed.
std::string last_nonblank_line(std::string_view text);

// text with the blanks and tabs at both ends removed.
std::string_view trimmed(std::string_view text);

// True when word is an optional sign and decimal digits whose value fits the
// type; value is set then.
bool parse_int(std::string_view word, int& value);
bool parse_long(std::string_view word, long long& value);

// Whether text starts with prefix.
inline bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Whether text starts with prefix, ignoring ASCII case.
bool starts_with_nocase(std::string_view text, std::string_view prefix);
// Where needle first stands in text, ignoring ASCII case; npos when nowhere.
std::size_t find_nocase(std::string_view text, std::string_view needle);

}  // namespace varno::results
