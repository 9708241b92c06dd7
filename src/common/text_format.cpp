/*
 * Appends printf-style output of any length to a string, and reads a plain decimal number of
 * seconds, refusing anything else; the two functions share no state.
 */
#include "common/text_format.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <system_error>

namespace varno {

void append_format(std::string& out, const char* format, ...) {
    char small[256];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return;
    }
    if (static_cast<std::size_t>(n) < sizeof small) {
        out.append(small, static_cast<std::size_t>(n));
    } else {
        // Too long for the first try: printed again straight into its place.
        const std::size_t at = out.size();
        // One byte more than the text, for the terminating NUL vsnprintf writes; the last resize
        // cuts it off.
        out.resize(at + static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data() + at, static_cast<std::size_t>(n) + 1, format, again);
        out.resize(at + static_cast<std::size_t>(n));
    }
    va_end(again);
}

std::optional<double> decimal_seconds(std::string_view text) {
    std::size_t digits = 0;
    std::size_t points = 0;
    std::size_t whole_digits = 0;
    for (const char ch : text) {
        if (ch == '.') {
            ++points;
        } else if (ch >= '0' && ch <= '9') {
            ++digits;
            // Leading zeros do not count: "007.5" has one whole digit.
            if (points == 0 && (whole_digits > 0 || ch != '0')) ++whole_digits;
        } else {
            return std::nullopt;
        }
    }
    // Ten whole digits still pass here, as 2147483647 has ten; the limit below refuses the larger
    // ones, such as 9999999999.
    if (digits == 0 || points > 1 || whole_digits > 10) return std::nullopt;
    // The double nearest the decimal value, whatever the locale's point.
    double value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (error != std::errc() || stop != end || value >= 2147483648.0) return std::nullopt;
    return value;
}

}  // namespace varno
