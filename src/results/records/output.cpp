/*
 * Writes a whole text to a file or to standard output, or replaces a file by writing a neighbour
 * first and renaming it.
 */
#include "results/records/output.h"

#include <cstdio>
#include <filesystem>

#include "results/records/input_error.h"

namespace varno::results {

void write_output(const std::string& path, const std::string& text) {
    if (path.empty() || path == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
        return;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) throw InputError(path, 0, "cannot open for writing");
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose comes first so that the file is closed even after a short write; buffered data may
    // also fail only here.
    if (std::fclose(f) != 0 || !written) throw InputError(path, 0, "cannot write");
}

void replace_output(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".new";
    write_output(temporary, text);
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) throw InputError(path, 0, "cannot write: " + error.message());
}

}  // namespace varno::results
