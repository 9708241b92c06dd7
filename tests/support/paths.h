#pragma once

// Files of the source tree, wherever the tests run from.

#include <string>

namespace varno::testing {

inline std::string source_path(const std::string& relative) { return std::string(VARNO_SOURCE_DIR) + "/" + relative; }

// A file of the sample data (data/ below the source tree).
inline std::string data_path(const std::string& file) { return source_path("data/" + file); }

}  // namespace varno::testing
