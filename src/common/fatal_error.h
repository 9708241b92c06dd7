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

// An input file that could not be opened: the program prints its message as
// any other, while a caller of its own (the Python module) tells it with the
// path and the system's error number.
class UnopenedFileError : public FatalError {
public:
    UnopenedFileError(const std::string& message, const std::string& path, int error_number)
        : FatalError(message), path_(path), error_number_(error_number) {}

    const std::string& path() const { return path_; }
    int error_number() const { return error_number_; }

private:
    std::string path_;
    int error_number_;
};

}  // namespace varno
