#pragma once

#include <string>

namespace varno::results {

// Writes text to the file at path, or to standard output when path is empty
// or "-". Throws InputError when the file cannot be written.
void write_output(const std::string& path, const std::string& text);

// Writes text to a file beside path, then renames it to path, so that path
// holds either its old or its new text whatever happens in between. Throws
// InputError.
void replace_output(const std::string& path, const std::string& text);

}  // namespace varno::results
