#pragma once

#include <stdexcept>
#include <string>

namespace varno {

// An error that ends the program: the entry point prints what() as it stands on
// standard output and exits with code 1. The text carries its own line end.
class FatalError : public std::runtime_error {
public:
    explicit FatalError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace varno
