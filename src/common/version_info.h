#pragma once

#include <string>

namespace varno {

// What made this build, as --version prints it and a study's provenance
// keeps it: the version (pyproject.toml's), the commit of the sources
// ("+dirty" when they held changes, "unknown" outside a checkout), the
// compiler, the flags that decide the bytes, the architecture. One line
// each, "program VERSION" first, no line end after the last.
std::string build_description(const std::string& program);

// The two pieces that change most: the version and the commit alone.
const char* build_version();
const char* build_commit();

}  // namespace varno
