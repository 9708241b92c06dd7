#pragma once

// Whole files in and out, byte for byte (no line-end translation).

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace varno::testing {

// The file's bytes; "" when it cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the file's content by text.
inline void write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace varno::testing
