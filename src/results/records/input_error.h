#pragma once

#include <stdexcept>
#include <string>

namespace varno::results {

// A problem with one of the files the user gave: the program prints the
// message, which names the file and, where it is known, the line
// ("data/x.sol:4: customer 7 is named twice"), and exits with code 1.
class InputError : public std::runtime_error {
public:
    // line 0: the problem belongs to the file as a whole.
    InputError(const std::string& path, long line, const std::string& message);
};

}  // namespace varno::results
