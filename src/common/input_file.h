#pragma once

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

// Opens path for reading; empty when it cannot be opened.
inline InputFile open_for_reading(const std::string& path) { return InputFile(std::fopen(path.c_str(), "r")); }

// The program's message for an input file it cannot open.
inline std::string file_not_found_message(const std::string& path) {
    return "File " + path + " was not found.\nAborting...\n";
}

}  // namespace varno
