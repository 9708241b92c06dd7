#pragma once

// What the fuzz targets share: the fuzzer's bytes as a stream the readers can
// scan, and the checks every error must pass.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/fatal_error.h"
#include "common/input_file.h"

namespace varno::fuzz {

// Stops the target: libFuzzer keeps the input that led here.
[[noreturn]] inline void fault(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "fault: %s: \"%.*s\"\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

inline std::string bytes_of(const std::uint8_t* data, std::size_t size) {
    return size == 0 ? std::string() : std::string(reinterpret_cast<const char*>(data), size);
}

// A read-only stream over text, which must outlive it. It reads NUL bytes
// like any other and ends where the text ends, an empty text included.
inline InputFile memory_stream(std::string& text) {
    InputFile in(::fmemopen(text.data(), text.size(), "r"));
    if (!in) fault("fmemopen failed");
    return in;
}

// The program prints an error's text as the console's last line: it must
// say something and end that line.
inline void check_message(const FatalError& error) {
    const std::string_view message = error.what();
    if (message.empty() || message.back() != '\n') fault("error without a whole message line", message);
}

}  // namespace varno::fuzz
