#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varno {

// Appends to out what printf would print, however long it is.
void append_format(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A decimal number of seconds as a user writes one ("600", "0.5", ".25",
// "2."): digits with at most one point, no sign and no exponent, its whole
// part at most INT_MAX. None for anything else.
std::optional<double> decimal_seconds(std::string_view text);

}  // namespace varno
