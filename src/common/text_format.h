#pragma once

#include <string>

namespace varno {

// Appends to out what printf would print, however long it is.
void append_format(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace varno
