// Faults a user meets: a file that cannot be written (a full disk, here
// /dev/full), standard output that cannot be written, and an interruption
// by SIGINT or SIGTERM in the middle of the runs.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/report_runs.h"
#include "app/sample_runs.h"
#include "app/scratch.h"
#include "checkpoint/checkpoint_file.h"
#include "support/files.h"
#include "support/shell.h"

namespace varno {
namespace {

namespace fs = std::filesystem;
using testing::sample_args;
using testing::Scratch;

const std::string earlier_summary = "earlier(SA),1,2\n";

std::string last_line(const std::string& text) {
    if (text.empty() || text.back() != '\n') return "(no line end) " + text.substr(text.rfind('\n') + 1);
    const std::size_t start = text.rfind('\n', text.size() - 2);
    return text.substr(start == std::string::npos ? 0 : start + 1);
}

// The environment of a program whose writes to the file at the end of path
// fail as on a full disk.
std::vector<std::string> full_disk_under(const std::string& path) {
    return testing::preloading(VARNO_FULL_DISK, {"VARNO_TEST_FULL_FILE=/" + path});
}

TEST(WriteFailures, AFileThatCannotBeWrittenEndsTheProgram) {
    // A full disk under the summary file: its write fails. A link to
    // /dev/full at a run file: it is never written through a link, and is
    // refused when it is opened (a full disk under the run files:
    // Limits.AFileSizeLimitIsAFailedWriteThatLeavesWholeLines; a link at the
    // summary file: Links.ALinkAtAFileTheProgramAppendsToIsRefused).
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"output/all_final_output.csv", "[ERROR]: Cannot write ./output/all_final_output.csv.\n"},
        {"output/P-n16-k8_output_file.csv", "[ERROR]: Cannot open ./output/P-n16-k8_output_file.csv for appending.\n"},
        {"P-n16-k8_report.txt", "[ERROR]: Cannot open P-n16-k8_report.txt for appending.\n"},
        {"P-n16-k8_solution.csv", "[ERROR]: Cannot open P-n16-k8_solution.csv for appending.\n"},
    };
    for (const char* parallel : {"1", "4"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.file) + " -j " + parallel);
            Scratch dir;
            const bool summary_fails = std::string(c.file) == "output/all_final_output.csv";
            if (!summary_fails) testing::write_file(dir / "output/all_final_output.csv", earlier_summary);
            std::vector<std::string> env;
            if (summary_fails)
                env = full_disk_under(c.file);
            else
                fs::create_symlink("/dev/full", dir.path() / c.file);
            const pid_t pid = dir.start(sample_args("P-n16-k8", "1", {"-I", "3", "-U", "2", "-j", parallel}),
                                        "console.out", -1, env);
            EXPECT_EQ(Scratch::wait_for(pid), 1);
            const std::string console = dir.read("console.out");
            EXPECT_EQ(last_line(console), c.message);
            EXPECT_EQ(console.find("[ERROR]"), console.rfind("[ERROR]"));
            if (summary_fails)
                EXPECT_EQ(dir.read(c.file), "");
            else
                EXPECT_EQ(dir.read("output/all_final_output.csv"), earlier_summary);
            EXPECT_TRUE(dir.leftovers().empty());
        }
    }
}

TEST(WriteFailures, StandardOutputThatCannotBeWrittenIsToldOnStandardError) {
    for (const char* parallel : {"1", "4"}) {
        SCOPED_TRACE(parallel);
        Scratch dir;
        testing::write_file(dir / "output/all_final_output.csv", earlier_summary);
        const int err = ::open((dir.path() / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(err, 0);
        const pid_t pid =
            dir.start(sample_args("P-n16-k8", "1", {"-I", "3", "-U", "2", "-j", parallel}), "/dev/full", err);
        ::close(err);
        EXPECT_EQ(Scratch::wait_for(pid), 1);
        EXPECT_EQ(dir.read("stderr.txt"), "[ERROR]: Cannot write standard output.\n");
        EXPECT_EQ(dir.read("output/all_final_output.csv"), earlier_summary);
        EXPECT_TRUE(dir.leftovers().empty());
    }
}

// Under a file-size limit (ulimit -f, which batch systems pass on to their
// jobs) the write that crosses it fails and is reported like a full disk:
// exit 1, the message last, and every file ends with a whole line. The
// limits fall in the report at different points of its lines.
TEST(Limits, AFileSizeLimitIsAFailedWriteThatLeavesWholeLines) {
    for (const char* kib : {"20", "23", "30"}) {
        SCOPED_TRACE(kib);
        Scratch dir;
        const std::string command = std::string("ulimit -f ") + kib + "; " +
                                    testing::command_in(dir.path(), VARNO_BINARY,
                                                        sample_args("P-n16-k8", "1", {"-I", "3", "-U", "2"})) +
                                    " > console.out 2>&1";
        const int status = std::system(("bash -c " + testing::shell_quoted(command)).c_str());
        EXPECT_EQ(testing::exit_code_of(status), 1);
        EXPECT_EQ(last_line(dir.read("console.out")), "[ERROR]: Cannot write P-n16-k8_report.txt.\n");
        for (const char* file : {"P-n16-k8_report.txt", "P-n16-k8_solution.csv", "output/P-n16-k8_output_file.csv"}) {
            const std::string text = dir.read(file);
            EXPECT_TRUE(text.empty() || text.back() == '\n') << file << ": " << last_line(text);
        }
        EXPECT_TRUE(dir.leftovers().empty());
    }
}

// A link planted at the summary file or at a run file: the program writes
// nothing through it, and the file it points at keeps every byte.
TEST(Links, ALinkAtAFileTheProgramAppendsToIsRefused) {
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"output/all_final_output.csv", "[ERROR]: Cannot open ./output/all_final_output.csv for appending.\n"},
        {"P-n16-k8_report.txt", "[ERROR]: Cannot write P-n16-k8_report.txt.\n"},
        {"output/P-n16-k8_output_file.csv", "[ERROR]: Cannot write ./output/P-n16-k8_output_file.csv.\n"},
    };
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name);
        Scratch dir;
        Scratch elsewhere;
        const fs::path precious = elsewhere.path() / "precious.txt";
        testing::write_file(precious, "somebody's text\n");
        fs::create_symlink(precious, dir.path() / name);
        const pid_t pid = dir.start(sample_args("P-n16-k8", "1", {"-I", "3", "-U", "2"}), "console.out");
        EXPECT_EQ(Scratch::wait_for(pid), 1);
        EXPECT_EQ(last_line(dir.read("console.out")), message);
        EXPECT_EQ(testing::read_file(precious), "somebody's text\n");
    }
}

// A pipe planted at the summary file, with nobody reading it: the file
// cannot be opened, and the program says so rather than wait forever.
TEST(Links, APipeAtTheSummaryFileIsRefusedNotWaitedOn) {
    Scratch dir;
    ASSERT_EQ(::mkfifo((dir.path() / "output/all_final_output.csv").c_str(), 0600), 0);
    const pid_t pid = dir.start(sample_args("P-n16-k8", "1", {"-I", "3", "-U", "2"}), "console.out");
    EXPECT_EQ(Scratch::wait_for(pid), 1);
    EXPECT_EQ(last_line(dir.read("console.out")), "[ERROR]: Cannot open ./output/all_final_output.csv for appending.\n");
}

// Links planted at every name of a temporary file the program will make
// (its process id is known once it runs: planted by the child itself before
// it becomes the program), with the report's lock held so that the run
// writes its report on a temporary file: the program stops at the first one,
// and the file the links point at keeps every byte.
TEST(Links, ALinkAtATemporaryFileIsRefusedAndWhatItPointsAtKept) {
    Scratch dir;
    Scratch elsewhere;
    const fs::path precious = elsewhere.path() / "precious.txt";
    testing::write_file(precious, "somebody's text\n");
    testing::write_file(dir.path() / "P-n16-k8_report.txt", "");
    const int report = ::open((dir.path() / "P-n16-k8_report.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(report, LOCK_EX), 0);
    const std::vector<std::string> args = sample_args("P-n16-k8", "1", {"-I", "3", "-U", "2", "-j", "2"});
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.path().c_str()) != 0) ::_exit(120);
        const std::string id = std::to_string(::getpid());
        for (const std::string file :
             {"P-n16-k8_report.txt", "P-n16-k8_solution.csv", "output/P-n16-k8_output_file.csv"}) {
            const fs::path final_file(file);
            for (int run = 1; run <= 10; ++run) {
                // Built by appending: g++ 12 warns falsely on literal + string chains.
                std::string name = ".";
                name += final_file.filename().string();
                name += ".";
                name += id;
                name += ".run";
                name += std::to_string(run);
                name += ".tmp";
                for (const char* end : {"", ".new"})
                    (void)!::symlink(precious.c_str(), (final_file.parent_path() / (name + end)).c_str());
            }
        }
        const int out = ::open("console.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        std::vector<std::string> words = args;
        std::vector<char*> argv{const_cast<char*>(VARNO_BINARY)};
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        ::execv(VARNO_BINARY, argv.data());
        ::_exit(122);
    }
    // A program that wrote through a link would wait for the report's lock
    // for ever: the lock goes once the program has ended or the file changed.
    Scratch::wait_until(pid, [&] { return testing::read_file(precious) != "somebody's text\n"; });
    ::close(report);
    EXPECT_EQ(Scratch::wait_for(pid), 1);
    const std::string message = last_line(dir.read("console.out"));
    EXPECT_EQ(message.rfind("[ERROR]: Cannot open .P-n16-k8_report.txt." + std::to_string(pid) + ".run", 0), 0u)
        << message;
    EXPECT_NE(message.find(".tmp for writing.\n"), std::string::npos) << message;
    EXPECT_EQ(testing::read_file(precious), "somebody's text\n");
}

// Without checkpoints (-K 0) nothing temporary is left; with them, only what
// the last checkpoint names (the resume tests show what it is good for).
TEST(Interruption, LeavesWholeBlocksNoSummaryAndOnlyWhatACheckpointNeeds) {
    const struct {
        int signal_number;
        int exit_code;
        const char* checkpoint_interval;
    } cases[] = {{SIGINT, 130, "0"}, {SIGTERM, 143, "0"}, {SIGTERM, 143, "300"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.signal_number) + " -K " + c.checkpoint_interval);
        Scratch dir;
        // Default annealing: far longer than the test waits.
        const pid_t pid =
            dir.start(sample_args("P-n16-k8", "1", {"-j", "3", "-K", c.checkpoint_interval}), "console.out");
        // Signalled once the report exceeds 3 MiB: a few runs done, others
        // under way, however fast the machine makes them.
        const fs::path report = dir.path() / "P-n16-k8_report.txt";
        Scratch::wait_until(pid, [&] {
            std::error_code none;
            const std::uintmax_t size = fs::exists(report) ? fs::file_size(report, none) : 0;
            return size >= (std::uintmax_t{3} << 20);
        });
        ::kill(pid, c.signal_number);
        EXPECT_EQ(Scratch::wait_for(pid), c.exit_code);

        EXPECT_EQ(last_line(dir.read("console.out")), "[ERROR]: Interrupted.\n");
        EXPECT_EQ(dir.read("output/all_final_output.csv"), "");
        const bool kept = std::string(c.checkpoint_interval) != "0";
        EXPECT_EQ(fs::exists(dir.path() / "output/P-n16-k8.checkpoint"), kept);
        if (kept) {
            const Checkpoint saved = decode_checkpoint(dir.read("output/P-n16-k8.checkpoint"));
            std::set<std::string> named;
            for (const RunRecord& r : saved.runs)
                if (r.kind != RunRecord::Kind::not_started)
                    for (const FilePlace& p : r.files)
                        if (!p.in_final) named.insert(fs::path(p.temporary).filename().string());
            for (const std::string& name : dir.leftovers()) EXPECT_EQ(named.count(name), 1u) << name;
        } else {
            EXPECT_TRUE(dir.leftovers().empty());
        }
        // Every run before the last whole, the last up to a whole generation
        // block, numbered on from 1.
        const auto runs = testing::read_report_runs(dir.read("P-n16-k8_report.txt"), {"P-n16-k8", 8, 110, 100});
        // Usually the last run is cut at a generation block; when the signal
        // finds the head run just finished, that run is the last, whole.
        ASSERT_FALSE(runs.empty());
        int expected = 1;
        for (const auto& run : runs)
            for (int number : run.numbers) EXPECT_EQ(number, expected++);
        for (const char* file : {"output/P-n16-k8_output_file.csv", "P-n16-k8_solution.csv"}) {
            const std::string text = dir.read(file);
            ASSERT_FALSE(text.empty()) << file;
            EXPECT_EQ(text.back(), '\n') << file;
        }
    }
}

// Sums a solution could carry beyond the solver's ints (a cost once wrapped
// to a negative one and printed as a feasible success), a negative demand,
// a capacity beyond an int: each a bad instance before any run.
TEST(BadInput, AnInstanceWhoseSumsCouldOverflowEndsBeforeAnyRun) {
    const struct {
        const char* what;
        const char* capacity;
        const char* coordinates;  // of the two customers, the depot at (0, 0)
        const char* demands;      // of the two customers
        int exit_code;
    } cases[] = {
        {"customers 2e9 apart", "100", "1e9 0\n3 -1e9 0", "1\n3 1", 1},
        {"demand of an int's largest", "100", "1 0\n3 2 0", "2147483647\n3 1", 1},
        {"negative demand", "10", "1 0\n3 2 0", "500\n3 -495", 1},
        {"capacity beyond an int", "99999999999", "1 0\n3 2 0", "5\n3 5", 1},
        // 2 x 99999980 out and back from the depot, 99999980 to and from the
        // customer at the depot, two cars at half of it, 100: the bound itself
        {"at the bound", "5", "99999980 0\n3 0 0", "5\n3 5", 0},
        {"one beyond", "5", "99999981 0\n3 0 0", "5\n3 5", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch dir;
        testing::write_file(dir.path() / "x.vrp", std::string("NAME : x-k2\nCOMMENT : (made, No of trucks: 2, ") +
                                                      "Optimal value: 0)\nTYPE : CVRP\nDIMENSION : 3\n" +
                                                      "EDGE_WEIGHT_TYPE : EUC_2D\nCAPACITY : " + c.capacity +
                                                      "\nNODE_COORD_SECTION\n1 0 0\n2 " + c.coordinates +
                                                      "\nDEMAND_SECTION\n1 0\n2 " + c.demands + "\nEOF\n");
        testing::write_file(dir.path() / "x_Gurobi.txt", "1\n0 1 2 0\n0\n");
        const pid_t pid = dir.start({"-c", "1", "-f", "x.vrp", "-F", "x_Gurobi.txt", "-I", "2", "-U", "1", "-j", "1",
                                     "-K", "0"},
                                    "console.out");
        EXPECT_EQ(Scratch::wait_for(pid), c.exit_code);
        const std::string console = dir.read("console.out");
        if (c.exit_code != 0) {
            EXPECT_EQ(last_line(console), "[ERROR]: Bad instance.\n");
            EXPECT_FALSE(fs::exists(dir.path() / "x_report.txt"));
        } else {
            EXPECT_NE(console.find("Feasible solution"), std::string::npos) << console;
        }
    }
}

// While alive, the programs started take at most 4 GiB of address space, so
// that one growing without end stops with "Out of memory" instead of taking
// the machine's memory. Not under the address sanitizer, whose shadow memory
// needs far more address space than that.
class AddressSpaceLimit {
public:
    AddressSpaceLimit() {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        ::getrlimit(RLIMIT_AS, &old_);
        rlimit limit = old_;
        limit.rlim_cur = std::min<rlim_t>(old_.rlim_max, rlim_t{4} << 30);
        set_ = ::setrlimit(RLIMIT_AS, &limit) == 0;
#endif
    }
    ~AddressSpaceLimit() {
        if (set_) ::setrlimit(RLIMIT_AS, &old_);
    }

private:
    rlimit old_{};
    bool set_ = false;
};

// A device given as a file (an endless line of zero bytes) is refused with
// the reader's message once it is longer than any file the readers take.
TEST(BadInput, AnInputFileWithoutEndIsRefused) {
    const struct {
        std::string instance;
        std::string shared;
        std::string message;
    } cases[] = {
        {"/dev/zero", testing::data_path("P-n16-k8_Gurobi.txt"), "[ERROR]: Bad instance.\n"},
        {testing::data_path("P-n16-k8.vrp"), "/dev/zero", "[ERROR]: Bad shared-route file (line 1).\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instance + " " + c.shared);
        Scratch dir;
        pid_t pid = 0;
        {
            const AddressSpaceLimit limit;
            pid = dir.start({"-c", "1", "-f", c.instance, "-F", c.shared, "-K", "0"}, "console.out");
        }
        EXPECT_EQ(Scratch::wait_for(pid), 1);
        EXPECT_EQ(last_line(dir.read("console.out")), c.message);
    }
}

// A thread the system cannot start (no memory for its stack under ulimit
// -v) ends the program as memory it cannot have does, whichever thread it
// is: the checkpoints' writer, the first run's, or one beside a run going on.
TEST(WriteFailures, AThreadThatCannotStartIsOutOfMemory) {
    for (const char* allowed : {"0", "1", "2"}) {
        SCOPED_TRACE(allowed);
        Scratch dir;
        const pid_t pid =
            dir.start(sample_args("P-n16-k8", "1", {"-I", "3", "-U", "2", "-j", "3"}), "console.out", -1,
                      testing::preloading(VARNO_FAIL_THREAD_START, {std::string("VARNO_TEST_THREADS_ALLOWED=") + allowed}));
        EXPECT_EQ(Scratch::wait_for(pid), 1);
        EXPECT_EQ(last_line(dir.read("console.out")), "[ERROR]: Out of memory.\n");
        EXPECT_EQ(dir.read("output/all_final_output.csv"), "");
    }
}

// The status line's thread, which runs only on a terminal, cannot start
// either: the program ends as memory it cannot have does, and the console it
// tells that on no longer hands its lines to a status line that is gone
// (it once did, and died writing the message).
TEST(WriteFailures, AStatusLineThatCannotStartIsOutOfMemory) {
    Scratch dir;
    int terminal = -1;
    std::vector<std::string> environment = testing::preloading(VARNO_FAIL_THREAD_START, {"VARNO_TEST_THREADS_ALLOWED=0"});
    std::vector<std::string> arguments = sample_args("P-n16-k8", "1", {"-I", "3", "-U", "2", "-K", "0"});
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        for (std::string& word : environment) ::putenv(word.data());
        if (::chdir(dir.path().c_str()) != 0) ::_exit(120);
        std::string binary = VARNO_BINARY;
        std::vector<char*> argv = {binary.data()};
        for (std::string& word : arguments) argv.push_back(word.data());
        argv.push_back(nullptr);
        ::execv(binary.c_str(), argv.data());
        ::_exit(122);
    }
    // Everything the program shows, until its side of the terminal is closed.
    std::string shown;
    char chunk[4096];
    for (ssize_t n; (n = ::read(terminal, chunk, sizeof chunk)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        shown.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(terminal);
    EXPECT_EQ(Scratch::wait_for(pid), 1) << shown;
    EXPECT_NE(shown.find("[ERROR]: Out of memory."), std::string::npos) << shown;
}

// A fleet far beyond the generator's draws// A fleet far beyond the generator's draws (routes 0..32767) once left the
// overload repair waiting for a route no draw reaches, deaf to signals; now
// the runs go on and a signal ends them as any other.
TEST(Interruption, AFleetBeyondTheDrawsStillAnswersASignal) {
    Scratch dir;
    const pid_t pid = dir.start(sample_args("P-n16-k8", "1", {"-V", "100000", "-j", "1", "-K", "0"}), "console.out");
    const fs::path report = dir.path() / "P-n16-k8_report.txt";
    Scratch::wait_until(pid, [&] {
        std::error_code none;
        return fs::exists(report) && fs::file_size(report, none) > 0;
    });
    ::kill(pid, SIGTERM);
    EXPECT_EQ(Scratch::wait_for(pid), 143);
    EXPECT_EQ(last_line(dir.read("console.out")), "[ERROR]: Interrupted.\n");
}

}  // namespace
}  // namespace varno
