#include "kit/campaign/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "results/records/input_error.h"

extern char** environ;

namespace varno::kit {

using namespace results;

namespace {

// Process-wide because a handler is given no object to write to; volatile sig_atomic_t is a type
// it may store to.
volatile std::sig_atomic_t signal_seen = 0;

void note_signal(int signal_number) { signal_seen = signal_number; }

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

// An ignored signal stays ignored in a new program, so SIGINT and SIGTERM are set back to their
// defaults for the child, even when this process was started with them ignored.
class SpawnAttributes {
public:
    SpawnAttributes() {
        posix_spawnattr_init(&attributes_);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGTERM);
        posix_spawnattr_setsigdefault(&attributes_, &defaults);
        // Without this flag posix_spawnp disregards the set of signals given above.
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

SignalsNoted::SignalsNoted() {
    // Inside another one (waiting for Slurm, asking squeue), what the outer
    // one has noted stays noted.
    struct sigaction current {};
    sigaction(SIGINT, nullptr, &current);
    if (current.sa_handler != note_signal) signal_seen = 0;
    struct sigaction action {};
    // sa_flags stays 0, so SA_RESTART is off: waitpid and poll return with EINTR when a signal is
    // caught, which lets wait_for look at signal_seen again.
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &old_int_);
    sigaction(SIGTERM, &action, &old_term_);
}

// signal_seen is not cleared here, so seen() still answers after the object is gone, until the
// next outermost one is made.
SignalsNoted::~SignalsNoted() {
    sigaction(SIGINT, &old_int_, nullptr);
    sigaction(SIGTERM, &old_term_, nullptr);
}

int SignalsNoted::seen() { return signal_seen; }

namespace {

// Starts argv with the file actions given; false, with the reason in result,
// when it cannot be started.
bool spawn(const std::vector<std::string>& argv, FileActions& actions, pid_t& pid, ChildExit& result) {
    SpawnAttributes attributes;
    std::vector<char*> words;
    // The pointers lead into argv's own strings, so argv must stay unchanged until the spawn call
    // returns. It must hold at least the program's name, which becomes words[0].
    for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
    words.push_back(nullptr);
    // The error number is the return value; errno is not the place to look.
    const int error = posix_spawnp(&pid, words[0], actions.get(), attributes.get(), words.data(), environ);
    if (error == 0) return true;
    result.started = false;
    result.code = 127;
    result.start_error = std::strerror(error);
    return false;
}

int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

// Waits for the child to end, passing a SIGTERM noted here on to it when
// asked, and sending it one when the stop descriptor becomes readable; fills
// in its exit code and whether it was interrupted meanwhile.
void wait_for(pid_t pid, bool pass_on_term, ChildExit& result, int stop_fd = -1) {
    int status = 0;
    bool passed_on = false;
    bool stopped = false;
    // With a stop descriptor, the child's end is watched beside it; where the
    // system gives no descriptor of the child, it is waited for alone.
    int child_fd = stop_fd >= 0 ? open_pidfd(pid) : -1;
    for (;;) {
        if ((pass_on_term && signal_seen == SIGTERM) || stopped) {
            if (!passed_on) kill(pid, SIGTERM);
            passed_on = true;
        }
        if (child_fd >= 0) {
            pollfd ends[2] = {{child_fd, POLLIN, 0}, {stop_fd, POLLIN, 0}};
            const int ready = poll(ends, stopped ? 1 : 2, -1);
            if (ready < 0 && errno != EINTR) {
                close(child_fd);
                child_fd = -1;
            }
            if (ready > 0 && !stopped && ends[1].revents != 0) stopped = true;
            if (ready <= 0 || ends[0].revents == 0) continue;
        }
        const pid_t done = waitpid(pid, &status, 0);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) {
            status = 0;
            break;
        }
    }
    if (child_fd >= 0) close(child_fd);
    result.interrupted = signal_seen != 0 || stopped;
    if (WIFEXITED(status))
        result.code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.code = 128 + WTERMSIG(status);
    // glibc reports a program that exists but cannot be run only through the
    // child's exit code 127.
}

}  // namespace

ChildExit run_child(const ChildSpec& spec) {
    ChildExit result;
    FileActions actions;
    if (!spec.folder.empty()) posix_spawn_file_actions_addchdir_np(actions.get(), spec.folder.c_str());
    if (spec.no_input) posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!spec.output.empty()) {
        posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, spec.output.c_str(),
                                         O_WRONLY | O_CREAT | (spec.append ? O_APPEND : O_TRUNC), 0644);
        posix_spawn_file_actions_adddup2(actions.get(), STDOUT_FILENO, STDERR_FILENO);
    }
    SignalsNoted noted;
    pid_t pid = 0;
    if (spawn(spec.argv, actions, pid, result)) wait_for(pid, spec.pass_on_term, result, spec.stop_when_readable);
    return result;
}

ChildOutput run_for_output(const std::vector<std::string>& argv) {
    ChildOutput output;
    int out_pipe[2];
    int err_pipe[2];
    // Close-on-exec keeps the pipe's own descriptors out of the new program; the copies made by
    // dup2 below do not carry the flag and stay open there.
    if (pipe2(out_pipe, O_CLOEXEC) != 0) {
        output.exit = {127, false, false, std::strerror(errno)};
        return output;
    }
    if (pipe2(err_pipe, O_CLOEXEC) != 0) {
        output.exit = {127, false, false, std::strerror(errno)};
        close(out_pipe[0]);
        close(out_pipe[1]);
        return output;
    }
    FileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(actions.get(), out_pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(actions.get(), err_pipe[1], STDERR_FILENO);
    SignalsNoted noted;
    pid_t pid = 0;
    const bool started = spawn(argv, actions, pid, output.exit);
    // The parent's write ends must go before reading starts: while one is open, read never reports
    // the end of the output and the loop below would not finish.
    close(out_pipe[1]);
    close(err_pipe[1]);
    // Both pipes are read as they fill, so that a child that writes much to
    // one of them never waits for the other to be read.
    pollfd ends[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* texts[2] = {&output.out, &output.err};
    int open_ends = started ? 2 : 0;
    while (open_ends > 0) {
        if (poll(ends, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int k = 0; k < 2; ++k) {
            // Not only POLLIN counts: a hang-up also sets revents, and the read that follows then
            // returns 0, the end of that pipe.
            if (ends[k].fd < 0 || ends[k].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = read(ends[k].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[k]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                // poll skips an entry whose descriptor is negative, so the other pipe can be read
                // on alone. The real descriptor is still in out_pipe or err_pipe and is closed
                // after the loop.
                ends[k].fd = -1;
                --open_ends;
            }
        }
    }
    close(out_pipe[0]);
    close(err_pipe[0]);
    if (started) wait_for(pid, false, output.exit);
    return output;
}

namespace {

constexpr const char* campaign_variable = "VARNO_KIT_CAMPAIGN";

// A process's start time in clock ticks since boot (field 22 of its stat
// line), which tells it from a later process given the same pid; empty when
// there is no such process.
std::string start_time_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t name_end = line.rfind(')');
    if (name_end == std::string::npos) return {};
    // Fields 3 on follow the name: the start time is the twentieth of them.
    std::size_t at = name_end + 1;
    for (int field = 3; field < 22 && at != std::string::npos; ++field) at = line.find(' ', at + 1);
    if (at == std::string::npos) return {};
    const std::size_t end = line.find(' ', at + 1);
    return line.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

}  // namespace

void name_campaign_for_jobs() {
    const pid_t self = getpid();
    const std::string started = start_time_of(self);
    if (started.empty()) return;
    setenv(campaign_variable, (std::to_string(self) + ":" + started).c_str(), 1);
}

void name_no_campaign_for_jobs() { unsetenv(campaign_variable); }

int watch_campaign() {
    const char* named = std::getenv(campaign_variable);
    if (named == nullptr) return -1;
    const std::string text = named;
    const std::size_t colon = text.find(':');
    char* end = nullptr;
    const long pid = std::strtol(text.c_str(), &end, 10);
    if (colon == std::string::npos || end != text.c_str() + colon || pid <= 0) return -1;
    const int fd = open_pidfd(static_cast<pid_t>(pid));
    if (fd < 0) return errno == ESRCH ? campaign_gone : -1;
    // Opened first, compared after: the descriptor is of the process whose
    // start time is read, whatever happens in between.
    if (start_time_of(static_cast<pid_t>(pid)) != text.substr(colon + 1)) {
        close(fd);
        return campaign_gone;
    }
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

bool is_executable(const std::string& path) {
    struct stat info {};
    // Folders often have execute permission too, hence the test for a regular file; stat follows
    // symbolic links, so a link to a program counts.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string find_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return {};
    std::string folders = path;
    std::size_t from = 0;
    for (;;) {
        const std::size_t colon = folders.find(':', from);
        // An empty entry stands for the working directory. In "/usr/bin::/opt" the first colon is
        // at 8, the search goes on from 9 and finds a colon right there, so the folder is empty
        // and "." is tried.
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

std::string resolve_varno(const std::string& given) {
    if (!given.empty()) {
        const std::string path = given.find('/') == std::string::npos ? find_on_path(given) : given;
        if (path.empty() || !is_executable(path)) throw InputError(given, 0, "not an executable program (--varno)");
        return std::filesystem::absolute(path).lexically_normal().string();
    }
    const std::string self = own_executable();
    if (!self.empty()) {
        const std::string beside = (std::filesystem::path(self).parent_path() / "varno").string();
        if (is_executable(beside)) return beside;
    }
    const std::string on_path = find_on_path("varno");
    if (on_path.empty())
        throw InputError("varno", 0, "no such program next to varno-kit or on PATH: name one with --varno PATH");
    return on_path;
}

}  // namespace varno::kit
