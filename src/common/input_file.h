#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

namespace varno {

struct CloseInputFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// A file opened for reading, closed when its owner lets go of it. The readers
// scan it with the standard library's formatted input.
using InputFile = std::unique_ptr<std::FILE, CloseInputFile>;

// The longest line a reader takes. The files' longest lines are a shared
// route's, a few bytes per customer; a longer one is no such file (a device
// such as /dev/zero, a file of another kind) and is refused rather than
// grown in memory without end.
inline constexpr std::size_t longest_input_line = std::size_t{1} << 24;

// The longest file a reader takes whole: an instance of the largest size
// the readers allow is a few MB.
inline constexpr std::size_t longest_input_file = std::size_t{1} << 26;

// Opens path for reading; empty when it cannot be opened.
inline InputFile open_for_reading(const std::string& path) { return InputFile(std::fopen(path.c_str(), "r")); }

// The program's message for an input file it cannot open.
inline std::string file_not_found_message(const std::string& path) {
    return "File " + path + " was not found.\nAborting...\n";
}

}  // namespace varno
