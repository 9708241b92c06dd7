/*
 * Appends printf-style text to a string by way of a 256-byte stack buffer, and formats a second
 * time only when the result does not fit there.
 */
#include "common/text_format.h"

#include <cstdarg>
#include <cstdio>

namespace varno {

void append_format(std::string& out, const char* format, ...) {
    char small[256];
    va_list args;
    va_start(args, format);
    va_list again;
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
        // One byte more than the text, for the null that vsnprintf writes last; the second resize
        // drops it.
        out.resize(at + static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data() + at, static_cast<std::size_t>(n) + 1, format, again);
        out.resize(at + static_cast<std::size_t>(n));
    }
    va_end(again);
}

}  // namespace varno
