#pragma once

// A scratch working directory and the real program started in it as a child
// process, for the tests that need more than a finished invocation: two at
// once, a signal in the middle, standard error on a terminal.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/files.h"
#include "support/temporary_folder.h"

namespace varno::testing {

// A fresh working directory with an empty output/ in it, removed with
// everything the program wrote there.

// The environment words that put library before the C library in the
// program under test (LD_PRELOAD), with the words it reads. The sanitizers'
// run time, which wants to come first, is told not to mind.
inline std::vector<std::string> preloading(const std::string& library, const std::vector<std::string>& words) {
    std::vector<std::string> environment(2);
    environment[0].append("LD_PRELOAD=").append(library);
    environment[1].append("ASAN_OPTIONS=verify_asan_link_order=0");
    if (const char* asan = std::getenv("ASAN_OPTIONS"); asan != nullptr) environment[1].append(":").append(asan);
    environment.insert(environment.end(), words.begin(), words.end());
    return environment;
}
class Scratch : public TemporaryFolder {
public:
    Scratch() : TemporaryFolder("varno_scratch_") { std::filesystem::create_directory(path() / "output"); }

    std::string read(const std::string& relative) const { return read_file(path() / relative); }

    // Every regular file, by its path relative to the directory.
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> all;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path()))
            if (entry.is_regular_file())
                all[std::filesystem::relative(entry.path(), path()).generic_string()] = read_file(entry.path());
        return all;
    }

    // Names of the files that only a program that has not cleaned up leaves:
    // the hidden temporary files.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path())) {
            const std::string name = entry.path().filename().string();
            if (name.size() > 4 && name.substr(name.size() - 4) == ".tmp") found.push_back(name);
        }
        return found;
    }

    // Starts the program here: standard input /dev/null, standard output to
    // the file out (relative), standard error to the descriptor err (or to
    // the file out as well when err < 0).
    // The program may be given more of an environment (NAME=VALUE words),
    // and descriptors of the test at descriptor numbers of its own (from, to).
    pid_t start(const std::vector<std::string>& args, const std::string& out, int err = -1,
                const std::vector<std::string>& environment = {},
                const std::vector<std::pair<int, int>>& descriptors = {}) const {
        std::vector<std::string> words = environment;
        const pid_t pid = ::fork();
        if (pid != 0) return pid;
        for (const auto& [from, to] : descriptors)
            if (::dup2(from, to) < 0) ::_exit(123);
        for (std::string& w : words) ::putenv(w.data());
        if (::chdir(path().c_str()) != 0) ::_exit(120);
        const int in = ::open("/dev/null", O_RDONLY);
        const int to = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || to < 0) ::_exit(121);
        ::dup2(in, STDIN_FILENO);
        ::dup2(to, STDOUT_FILENO);
        ::dup2(err >= 0 ? err : to, STDERR_FILENO);
        std::vector<char*> argv;
        std::string binary = VARNO_BINARY;
        argv.push_back(binary.data());
        std::vector<std::string> arguments = args;
        for (std::string& w : arguments) argv.push_back(w.data());
        argv.push_back(nullptr);
        ::execv(binary.c_str(), argv.data());
        ::_exit(122);
    }

    // Asks condition every few milliseconds until it holds (true), or until
    // the child pid has ended without it holding (false; the child is left
    // for wait_for). No time limit: however slow the machine, only what the
    // program has done counts.
    static bool wait_until(pid_t pid, const std::function<bool()>& condition) {
        for (;;) {
            if (condition()) return true;
            siginfo_t info{};
            if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
                return condition();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // The exit code of a child, or -signal when a signal ended it.
    static int wait_for(pid_t pid) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
};

}  // namespace varno::testing
