#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/output_file.h"

namespace varno {

// Writes one line (with its line end, when it has one) to a file, changed or not.
using LineEdit = std::function<void(std::string_view line, OutputFile& to)>;

// Appends the text of the file at path to `to`, a chunk at a time so that a
// file of any size passes through little memory. With an edit, every line
// goes through it; a last line without a line end too. Throws
// FatalError("[ERROR]: Cannot read PATH.\n") when the file cannot be read,
// and whatever `to` throws.
void append_file(const std::string& path, OutputFile& to, const LineEdit& edit = {});

}  // namespace varno
