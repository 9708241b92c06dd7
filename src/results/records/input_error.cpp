/*
 * Builds the message of an input error as path, line and text, leaving the line out unless it is
 * above 0: "a.sol:4: text" or "a.sol: text".
 */
#include "results/records/input_error.h"

namespace varno::results {

namespace {

std::string located(const std::string& path, long line, const std::string& message) {
    std::string text = path;
    if (line > 0) {
        text += ':';
        text += std::to_string(line);
    }
    text += ": ";
    text += message;
    return text;
}

}  // namespace

InputError::InputError(const std::string& path, long line, const std::string& message)
    : std::runtime_error(located(path, line, message)) {}

}  // namespace varno::results
