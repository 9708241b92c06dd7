#pragma once

// Programs started through /bin/sh with std::system, for the tests that run
// the real programs.

#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

namespace varno::testing {

// word as one word for /bin/sh, whatever blanks, quotes or ';' it holds.
inline std::string shell_quoted(const std::string& word) {
    std::string quoted = "'";
    for (char ch : word) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return quoted + "'";
}

// "cd dir && program args...", every word quoted; the caller adds the
// redirections.
inline std::string command_in(const std::filesystem::path& dir, const std::string& program,
                              const std::vector<std::string>& args) {
    // Built by appending: g++ 12 gives a false -Wrestrict warning on
    // literal + string chains here.
    std::string command = "cd ";
    command += shell_quoted(dir.string());
    command += " && ";
    command += shell_quoted(program);
    for (const std::string& a : args) (command += ' ') += shell_quoted(a);
    return command;
}

// The exit code in a status from std::system, waitpid or pclose; -1 when a
// signal ended the program.
inline int exit_code_of(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace varno::testing
