#include "kit/campaign/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace varno::kit {

namespace {

volatile std::sig_atomic_t signal_seen = 0;

void note_signal(int signal_number) { signal_seen = signal_number; }

// Catches SIGINT and SIGTERM for as long as it lives, then puts back what was
// there. A caught signal (unlike an ignored one) is reset in a new program,
// and the spawn resets it in between as well.
class SignalsNoted {
public:
    SignalsNoted() {
        signal_seen = 0;
        struct sigaction action {};
        action.sa_handler = note_signal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &old_int_);
        sigaction(SIGTERM, &action, &old_term_);
    }
    ~SignalsNoted() {
        sigaction(SIGINT, &old_int_, nullptr);
        sigaction(SIGTERM, &old_term_, nullptr);
    }
    SignalsNoted(const SignalsNoted&) = delete;
    SignalsNoted& operator=(const SignalsNoted&) = delete;

private:
    struct sigaction old_int_ {};
    struct sigaction old_term_ {};
};

class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
public:
    SpawnAttributes() {
        posix_spawnattr_init(&attributes_);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGTERM);
        posix_spawnattr_setsigdefault(&attributes_, &defaults);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    posix_spawnattr_t* get() { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
};

}  // namespace

ChildExit run_child(const ChildSpec& spec) {
    ChildExit result;
    FileActions actions;
    if (!spec.folder.empty()) posix_spawn_file_actions_addchdir_np(actions.get(), spec.folder.c_str());
    if (spec.no_input) posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!spec.output.empty()) {
        posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, spec.output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(actions.get(), STDOUT_FILENO, STDERR_FILENO);
    }
    SpawnAttributes attributes;
    std::vector<char*> words;
    for (const std::string& word : spec.argv) words.push_back(const_cast<char*>(word.c_str()));
    words.push_back(nullptr);

    SignalsNoted noted;
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, words[0], actions.get(), attributes.get(), words.data(), environ);
    if (error != 0) {
        result.started = false;
        result.code = 127;
        result.start_error = std::strerror(error);
        return result;
    }
    int status = 0;
    bool passed_on = false;
    for (;;) {
        if (spec.pass_on_term && signal_seen == SIGTERM && !passed_on) {
            kill(pid, SIGTERM);
            passed_on = true;
        }
        const pid_t done = waitpid(pid, &status, 0);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) {
            status = 0;
            break;
        }
    }
    result.interrupted = signal_seen != 0;
    if (WIFEXITED(status))
        result.code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.code = 128 + WTERMSIG(status);
    // glibc reports a program that exists but cannot be run only through the
    // child's exit code 127.
    return result;
}

bool is_executable(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string find_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return {};
    std::string folders = path;
    std::size_t from = 0;
    for (;;) {
        const std::size_t colon = folders.find(':', from);
        const std::string folder = folders.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
        const std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / name;
        if (is_executable(candidate.string())) return std::filesystem::absolute(candidate).lexically_normal().string();
        if (colon == std::string::npos) return {};
        from = colon + 1;
    }
}

std::string own_executable() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

}  // namespace varno::kit
