// Invocations side by side in one folder share the run files, the summary
// file and the checkpoint name: each ends whole, with every run block and its
// summary line as it would be alone, whatever the other one does meanwhile.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/run_blocks.h"
#include "app/sample_runs.h"
#include "app/scratch.h"
#include "golden/invocation.h"
#include "support/files.h"
#include "support/text.h"

namespace varno {
namespace {

namespace fs = std::filesystem;
using testing::sample_args;
using testing::Scratch;
using Blocks = std::vector<std::vector<std::string>>;

const char* const run_files[] = {"output/P-n16-k8_output_file.csv", "P-n16-k8_report.txt", "P-n16-k8_solution.csv"};

// A run file's blocks, times masked, in an order of their own: invocations
// side by side put their blocks in whatever order they end.
Blocks sorted_blocks(const std::string& text) {
    Blocks blocks = testing::run_blocks(testing::mask_times(text));
    std::sort(blocks.begin(), blocks.end());
    return blocks;
}

// What each run file and the summary file hold after the invocations one
// after the other, each alone in a folder of its own, times masked.
struct Alone {
    std::map<std::string, Blocks> blocks;
    std::vector<std::string> summary_lines;
};

Alone alone(const std::vector<std::vector<std::string>>& invocations) {
    Alone all;
    for (const auto& args : invocations) {
        const testing::Invocation run = testing::invoke(args);
        EXPECT_EQ(run.exit_code, 0) << run.console;
        for (const char* file : run_files) {
            Blocks& into = all.blocks[file];
            const Blocks more = testing::run_blocks(testing::mask_times(run.files.at(file)));
            into.insert(into.end(), more.begin(), more.end());
        }
        for (const std::string& line :
             testing::lines_of(testing::mask_times(run.files.at("output/all_final_output.csv"))))
            all.summary_lines.push_back(line);
    }
    for (auto& [file, blocks] : all.blocks) std::sort(blocks.begin(), blocks.end());
    std::sort(all.summary_lines.begin(), all.summary_lines.end());
    return all;
}

void expect_whole(const Scratch& dir, const Alone& expected) {
    for (const char* file : run_files) EXPECT_TRUE(sorted_blocks(dir.read(file)) == expected.blocks.at(file)) << file;
    std::vector<std::string> summary = testing::lines_of(testing::mask_times(dir.read("output/all_final_output.csv")));
    std::sort(summary.begin(), summary.end());
    EXPECT_EQ(summary, expected.summary_lines);
    EXPECT_EQ(dir.leftovers(), std::vector<std::string>());
}

std::vector<std::string> with_resume(std::vector<std::string> args) {
    args.insert(args.end(), {"-r", "1"});
    return args;
}

// A program held right after it creates a file (tests/support/hold_at_open.c).
struct Held {
    int held[2] = {-1, -1};
    int release[2] = {-1, -1};
    pid_t pid = -1;

    Held(const Scratch& dir, const std::vector<std::string>& args, const std::string& out, const std::string& at) {
        if (::pipe2(held, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0) return;
        std::string preload = "LD_PRELOAD=" + std::string(VARNO_HOLD_AT_OPEN);
        // The sanitizers' run time wants to come first; the holder asks for no checks of its own.
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string asan_options =
            "ASAN_OPTIONS=verify_asan_link_order=0" + (asan != nullptr ? ":" + std::string(asan) : std::string());
        pid = dir.start(args, out, -1, {preload, asan_options, "VARNO_TEST_HOLD_AT=" + at},
                        {{held[1], 100}, {release[0], 101}});
        ::close(held[1]);
        ::close(release[0]);
    }
    ~Held() {
        let_go();
        ::close(held[0]);
    }
    // True once the program is held there; false when it ended without
    // getting there.
    bool reached() {
        char byte = 0;
        ssize_t n = 0;
        while ((n = ::read(held[0], &byte, 1)) < 0) {
        }
        return n == 1;
    }
    void let_go() {
        if (release[1] < 0) return;
        const char byte = 'g';
        (void)!::write(release[1], &byte, 1);
        ::close(release[1]);
        release[1] = -1;
    }
};

// The window of a temporary file: made, not yet leased. An invocation that
// takes the checkpoint name meanwhile sweeps the temporary files of these
// run files that it can lease: it must not take the one being made. The test
// holds the run files' lock, so that every run of both writes to temporary
// files; the first invocation is held right after it makes its first one,
// the second right after its sweep, at its own first temporary file.
TEST(SideBySide, ATemporaryFileBeingMadeIsNotSweptByAnInvocationStartingBeside) {
    const std::vector<std::string> first = sample_args("P-n16-k8", "1", {"-I", "3", "-U", "2", "-j", "2", "-K", "0"});
    const std::vector<std::string> second = sample_args("P-n16-k8", "2", {"-I", "3", "-U", "2", "-j", "3"});
    const Alone expected = alone({first, second});

    Scratch dir;
    const int final_file = ::open((dir.path() / run_files[0]).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(final_file, 0);
    ASSERT_EQ(::flock(final_file, LOCK_EX), 0);

    Held a(dir, first, "first.out", ".run1.tmp");
    ASSERT_TRUE(a.reached()) << dir.read("first.out");
    Held b(dir, second, "second.out", ".run1.tmp");
    ASSERT_TRUE(b.reached()) << dir.read("second.out");
    ::close(final_file);
    a.let_go();
    b.let_go();
    EXPECT_EQ(Scratch::wait_for(a.pid), 0) << dir.read("first.out");
    EXPECT_EQ(Scratch::wait_for(b.pid), 0) << dir.read("second.out");
    expect_whole(dir, expected);
}

// A process killed while it made a temporary file leaves it under the name
// it is made under, unleased: the next invocation that takes the checkpoint
// name sweeps it, but never one whose maker is still alive (it is about to
// take its lease).
TEST(SideBySide, AnUnfinishedTemporaryFileIsSweptOnceItsMakerIsGone) {
    Scratch dir;
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(Scratch::wait_for(gone), 0);
    const std::string dead = "." + std::string("P-n16-k8_report.txt.") + std::to_string(gone) + ".run2.tmp.new";
    const std::string alive = "." + std::string("P-n16-k8_report.txt.") + std::to_string(::getpid()) + ".run2.tmp.new";
    testing::write_file(dir.path() / dead, "Generation 1\n");
    testing::write_file(dir.path() / alive, "Generation 1\n");

    const pid_t run = dir.start(sample_args("P-n16-k8", "1", {"-I", "3", "-U", "2"}), "console.out");
    ASSERT_EQ(Scratch::wait_for(run), 0) << dir.read("console.out");
    EXPECT_FALSE(fs::exists(dir.path() / dead));
    EXPECT_TRUE(fs::exists(dir.path() / alive));
}

// A stopped invocation's resume beside another's finished runs: A (with a
// checkpoint) and B run side by side while the test holds the run files'
// locks, so that both write to temporary files; A is killed, the locks let
// go, and B puts its blocks into the files, behind the length A's checkpoint
// counts on, and ends. A's resume would cut B's blocks away (while B's
// summary line stays): it is refused, and every file stays as B left it.
TEST(SideBySide, AResumeNeverCutsAwayTheRunsOfAnotherInvocation) {
    const std::vector<std::string> a = sample_args("P-n16-k8", "1", {"-I", "3", "-U", "2", "-j", "2", "-K", "1"});
    const std::vector<std::string> b = sample_args("P-n16-k8", "2", {"-I", "3", "-U", "2", "-j", "3"});
    const Alone expected = alone({b});
    Scratch dir;
    std::vector<int> locks;
    for (const char* file : run_files) {
        testing::write_file(dir.path() / file, "");
        locks.push_back(::open((dir.path() / file).c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_EQ(::flock(locks.back(), LOCK_EX), 0);
    }
    const pid_t first = dir.start(a, "first.out");
    Scratch::wait_until(first, [&] { return fs::exists(dir.path() / "output/P-n16-k8.checkpoint"); });
    const pid_t second = dir.start(b, "second.out");
    // B is under way once it has said that A holds the checkpoint name.
    Scratch::wait_until(second,
                        [&] { return dir.read("second.out").find("writes no checkpoint") != std::string::npos; });
    ::kill(first, SIGKILL);
    ASSERT_EQ(Scratch::wait_for(first), -SIGKILL);
    for (const int fd : locks) ::close(fd);
    ASSERT_EQ(Scratch::wait_for(second), 0) << dir.read("second.out");

    std::map<std::string, std::string> before;
    for (const char* file : run_files) before[file] = dir.read(file);
    const pid_t resumed = dir.start(with_resume(a), "resumed.out");
    EXPECT_EQ(Scratch::wait_for(resumed), 1);
    const std::vector<std::string> lines = testing::lines_of(dir.read("resumed.out"));
    ASSERT_FALSE(lines.empty());
    const std::string why = "[ERROR]: Cannot resume from ./output/P-n16-k8.checkpoint: "
                            "./output/P-n16-k8_output_file.csv holds runs of another invocation written after it (";
    EXPECT_EQ(lines.back().rfind(why, 0), 0u) << lines.back();
    for (const char* file : run_files) {
        EXPECT_EQ(dir.read(file), before[file]) << file;
        EXPECT_TRUE(sorted_blocks(dir.read(file)) == expected.blocks.at(file)) << file;
    }
}

// Many at once, round after round: the four techniques on one shared-route
// file, with and without checkpoints, one run at a time and several. Most of
// such short invocations is their start and end, where they meet in the
// shared files. (bench/side_by_side.sh repeats it for longer.)
TEST(SideBySide, ManyInvocationsInOneFolderAllEndWhole) {
    std::vector<std::vector<std::string>> invocations;
    for (const char* keep : {"300", "0"})
        for (const char* technique : {"1", "2", "3", "4"})
            invocations.push_back(
                sample_args("P-n16-k8", technique, {"-I", "2", "-U", "1", "-K", keep, "-j", technique}));
    const Alone expected = alone(invocations);
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Scratch dir;
        std::vector<pid_t> pids;
        for (std::size_t k = 0; k < invocations.size(); ++k)
            pids.push_back(dir.start(invocations[k], "console" + std::to_string(k) + ".out"));
        for (std::size_t k = 0; k < pids.size(); ++k)
            EXPECT_EQ(Scratch::wait_for(pids[k]), 0) << dir.read("console" + std::to_string(k) + ".out");
        expect_whole(dir, expected);
    }
}

}  // namespace
}  // namespace varno
