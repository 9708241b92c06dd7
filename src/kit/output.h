#pragma once

#include <string>

namespace CLI {
class App;
}

namespace varno::kit {

// Adds the -o FILE option every subcommand has; path stays empty without it.
void add_output_option(CLI::App& command, std::string& path);

// Writes text to the file at path, or to standard output when path is empty
// or "-". Throws InputError when the file cannot be written.
void write_output(const std::string& path, const std::string& text);

}  // namespace varno::kit
