// Faults a user meets: a file that cannot be written (a full disk, here
// /dev/full), standard output that cannot be written, and an interruption
// by SIGINT or SIGTERM in the middle of the runs.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

TEST(WriteFailures, AFileThatCannotBeWrittenEndsTheProgram) {
    // A link to /dev/full: the summary file is written through it and fails
    // as a full disk does; a run file is never written through a link, and
    // is refused when it is opened (a full disk under the run files:
    // Limits.AFileSizeLimitIsAFailedWriteThatLeavesWholeLines).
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
            fs::create_symlink("/dev/full", dir.path() / c.file);
            const pid_t pid =
                dir.start(sample_args("P-n16-k8", "1", {"-I", "3", "-U", "2", "-j", parallel}), "console.out");
            EXPECT_EQ(Scratch::wait_for(pid), 1);
            const std::string console = dir.read("console.out");
            EXPECT_EQ(last_line(console), c.message);
            EXPECT_EQ(console.find("[ERROR]"), console.rfind("[ERROR]"));
            if (summary_fails)
                EXPECT_EQ(fs::read_symlink(dir.path() / c.file), "/dev/full");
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

}  // namespace
}  // namespace varno
