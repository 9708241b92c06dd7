// Long runs stopped and resumed: killed at any moment (SIGKILL), or stopped by
// SIGINT/SIGTERM, an invocation resumed with -r 1, with the same or another
// -j, ends with every file as an invocation never stopped leaves it (times
// aside) and nothing of the checkpoint left behind. Resumes that must not
// happen are refused with every file untouched.
//
// StopAndResume: the scenarios on runs of some seconds each, which the
// address sanitizer's build would take a quarter of an hour over; Resume:
// the rest, short enough for every build.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <csignal>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/run_blocks.h"
#include "app/sample_runs.h"
#include "app/scratch.h"
#include "checkpoint/checkpoint_bytes.h"
#include "checkpoint/checkpoint_file.h"
#include "golden/invocation.h"
#include "support/files.h"
#include "support/shell.h"
#include "support/text.h"
#include "support/trace_file.h"

namespace varno {
namespace {

namespace fs = std::filesystem;
using testing::sample_args;
using testing::Scratch;
using testing::with;
using Files = std::map<std::string, std::string>;

// What the program leaves in its folder, the consoles of the test aside.
Files written(const Scratch& dir) {
    Files files = dir.files();
    for (auto it = files.begin(); it != files.end();) {
        const std::string extension = fs::path(it->first).extension().string();
        it = extension == ".out" || extension == ".err" ? files.erase(it) : ++it;
    }
    return files;
}

Files masked(Files files) {
    for (auto& [path, content] : files) content = testing::mask_trace_times(testing::mask_times(content));
    return files;
}

// An invocation never stopped, made once per argument list.
const Files& never_stopped(const std::vector<std::string>& args) {
    static std::map<std::vector<std::string>, Files> made;
    auto found = made.find(args);
    if (found != made.end()) return found->second;
    const testing::Invocation plain = testing::invoke(with(args, {"-j", "2"}));
    EXPECT_EQ(plain.exit_code, 0) << plain.console;
    return made[args] = masked(plain.files);
}

long long size_of(const Scratch& dir, const std::string& relative) {
    std::error_code none;
    const auto size = fs::file_size(dir.path() / relative, none);
    return none ? 0 : static_cast<long long>(size);
}

int totals_in(const Scratch& dir, const std::string& relative) {
    const std::string text = dir.read(relative);
    int n = 0;
    for (std::size_t at = 0; (at = text.find("Total_Time", at)) != std::string::npos; ++at) ++n;
    return n;
}

// Starts the program and signals it once ready holds; its exit code.
int stop_when(const Scratch& dir, const std::vector<std::string>& args, const std::function<bool()>& ready,
              int signal_number) {
    const pid_t pid = dir.start(args, "first.out");
    Scratch::wait_until(pid, ready);
    ::kill(pid, signal_number);
    return Scratch::wait_for(pid);
}

struct Moment {
    const char* name;
    int signal_number;
    const char* first_j;
    const char* second_j;
    // When to stop it, given the folder and the complete report's size.
    std::function<bool(const Scratch&, long long)> ready;
};

int exit_code_for(int signal_number) { return signal_number == SIGKILL ? -SIGKILL : 128 + signal_number; }

void stop_and_resume(const std::string& instance, const std::vector<std::string>& settings, const Moment& m) {
    SCOPED_TRACE(instance + " " + m.name);
    const std::vector<std::string> args = sample_args(instance, "1", settings);
    const Files& expected = never_stopped(args);
    const long long report_size = static_cast<long long>(expected.at(instance + "_report.txt").size());

    // Short runs can all end, on a loaded machine, before the stop reaches
    // them (the moment passed unseen): such an invocation is made again, so
    // that whatever the machine's speed a stopped one is resumed.
    std::optional<Scratch> made;
    int first = 0;
    for (int attempt = 0; attempt < 20 && first == 0; ++attempt) {
        made.emplace();
        const Scratch& d = *made;
        first = stop_when(
            d, with(args, {"-j", m.first_j, "-K", "1"}), [&] { return m.ready(d, report_size); }, m.signal_number);
    }
    const Scratch& dir = *made;
    ASSERT_EQ(first, exit_code_for(m.signal_number)) << dir.read("first.out");
    ASSERT_TRUE(fs::exists(dir.path() / ("output/" + instance + ".checkpoint")));

    const pid_t second = dir.start(with(args, {"-j", m.second_j, "-r", "1"}), "second.out", -1);
    ASSERT_EQ(Scratch::wait_for(second), 0) << dir.read("second.out");
    const Files now = masked(written(dir));
    // The same files, every byte, and nothing else: no checkpoint, lock or
    // temporary file.
    std::vector<std::string> names, expected_names;
    for (const auto& [path, content] : now) names.push_back(path);
    for (const auto& [path, content] : expected) expected_names.push_back(path);
    ASSERT_EQ(names, expected_names);
    for (const auto& [path, content] : expected) EXPECT_TRUE(now.at(path) == content) << path;
}

// Runs of about a second each, long enough for several checkpoints (-K 1).
const std::vector<std::string> a32_settings = {"-I", "30", "-U", "5"};

TEST(StopAndResume, AfterAStopAtAnyMomentEndsAsAnInvocationNeverStopped) {
    const Moment moments[] = {
        {"killed at once", SIGKILL, "2", "1",
         [](const Scratch& d, long long) { return fs::exists(d.path() / "output/A-n32-k5.checkpoint"); }},
        {"killed in the middle of a level", SIGKILL, "1", "3",
         [](const Scratch& d, long long whole) { return size_of(d, "A-n32-k5_report.txt") > whole / 25; }},
        {"killed between two runs", SIGKILL, "1", "1",
         [](const Scratch& d, long long) { return totals_in(d, "output/A-n32-k5_output_file.csv") >= 3; }},
        {"killed in the last run", SIGKILL, "3", "2",
         [](const Scratch& d, long long) { return totals_in(d, "output/A-n32-k5_output_file.csv") >= 9; }},
        {"SIGTERM", SIGTERM, "2", "2",
         [](const Scratch& d, long long whole) { return size_of(d, "A-n32-k5_report.txt") > whole / 2; }},
        {"SIGINT", SIGINT, "4", "1",
         [](const Scratch& d, long long whole) { return size_of(d, "A-n32-k5_report.txt") > 2 * whole / 3; }},
    };
    for (const Moment& m : moments) stop_and_resume("A-n32-k5", a32_settings, m);
}

TEST(StopAndResume, OnAnXInstance) {
    const std::vector<std::string> settings = {"-I", "3", "-U", "1"};
    const Moment moments[] = {
        {"killed in the middle", SIGKILL, "2", "1",
         [](const Scratch& d, long long whole) { return size_of(d, "X-n101-k25_report.txt") > whole / 3; }},
        {"SIGTERM", SIGTERM, "1", "2",
         [](const Scratch& d, long long whole) { return size_of(d, "X-n101-k25_report.txt") > whole / 2; }},
    };
    for (const Moment& m : moments) stop_and_resume("X-n101-k25", settings, m);
}

// -G ends every run within a level (A-n32-k5 at 30 generations a level: the
// hundredth generation is the tenth of the fourth level); stopped anywhere,
// the invocation resumed ends with the bytes of one never stopped.
TEST(StopAndResume, WithAGenerationBudgetEndsAsAnInvocationNeverStopped) {
    const std::vector<std::string> settings = testing::with(a32_settings, {"-G", "100"});
    const Moment moments[] = {
        {"killed in the middle of a level", SIGKILL, "1", "2",
         [](const Scratch& d, long long whole) { return size_of(d, "A-n32-k5_report.txt") > whole / 3; }},
        {"SIGTERM", SIGTERM, "3", "1",
         [](const Scratch& d, long long whole) { return size_of(d, "A-n32-k5_report.txt") > whole / 2; }},
    };
    for (const Moment& m : moments) stop_and_resume("A-n32-k5", settings, m);
}

// Short runs side by side, stopped and resumed: quick enough for the thread
// sanitizer, with checkpoints while runs finish and start around them. The
// runs are long enough that a test starved of the processor for a moment
// still signals the invocation before its last run ends.
TEST(Resume, ShortRunsSideBySide) {
    stop_and_resume("P-n16-k8", {"-I", "60", "-U", "3"},
                    Moment{"SIGTERM", SIGTERM, "3", "2", [](const Scratch& d, long long whole) {
                               return size_of(d, "P-n16-k8_report.txt") > whole / 2;
                           }});
}

// With -A 1 the trace file too ends with the rows of runs never stopped,
// whether a run was stopped in the middle of its rows or between two runs.
TEST(Resume, ShortRunsSideBySideWithATrace) {
    stop_and_resume("P-n16-k8", {"-I", "60", "-U", "3", "-A", "1"},
                    Moment{"SIGTERM", SIGTERM, "3", "2", [](const Scratch& d, long long whole) {
                               return size_of(d, "P-n16-k8_report.txt") > whole / 2;
                           }});
}

TEST(StopAndResume, WithATraceEndsWithTheRowsOfRunsNeverStopped) {
    const std::vector<std::string> settings = testing::with(a32_settings, {"-A", "1"});
    const Moment moments[] = {
        {"killed at once", SIGKILL, "2", "1",
         [](const Scratch& d, long long) { return fs::exists(d.path() / "output/A-n32-k5.checkpoint"); }},
        {"killed in the middle of a level", SIGKILL, "1", "3",
         [](const Scratch& d, long long whole) { return size_of(d, "A-n32-k5_report.txt") > whole / 25; }},
        {"killed between two runs", SIGKILL, "1", "1",
         [](const Scratch& d, long long) { return totals_in(d, "output/A-n32-k5_output_file.csv") >= 3; }},
        {"SIGINT", SIGINT, "4", "1",
         [](const Scratch& d, long long whole) { return size_of(d, "A-n32-k5_report.txt") > 2 * whole / 3; }},
    };
    for (const Moment& m : moments) stop_and_resume("A-n32-k5", settings, m);
}

// Stopped twice, resumed twice: the second session's checkpoints carry on
// the first one's state and files.
TEST(StopAndResume, TwiceOverKeepsGoing) {
    const std::vector<std::string> args = sample_args("A-n32-k5", "3", a32_settings);
    const Files& expected = never_stopped(args);
    const long long whole = static_cast<long long>(expected.at("A-n32-k5_report.txt").size());
    Scratch dir;
    const auto report_over = [&](long long size) {
        return [&dir, size] { return size_of(dir, "A-n32-k5_report.txt") > size; };
    };
    ASSERT_EQ(stop_when(dir, with(args, {"-j", "2", "-K", "1"}), report_over(whole / 4), SIGKILL), -SIGKILL);
    // The report the first session left may be past half already (on a busy
    // machine the kill lands late): the second session is stopped only once
    // it has said where it resumes, its signals watched by then; before, a
    // SIGTERM would end it as it ends any program that has not started.
    const auto resumed_and_over = [&dir, over = report_over(whole / 2)] {
        return dir.read("first.out").find("varno: resuming from") != std::string::npos && over();
    };
    ASSERT_EQ(stop_when(dir, with(args, {"-j", "3", "-K", "1", "-r", "1"}), resumed_and_over, SIGTERM), 143);
    const int err = ::open((dir.path() / "last.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const pid_t last = dir.start(with(args, {"-j", "1", "-r", "1"}), "last.out", err);
    ::close(err);
    ASSERT_EQ(Scratch::wait_for(last), 0) << dir.read("last.out");
    EXPECT_TRUE(masked(written(dir)) == expected);
    // The header and the parameter block as always; one line on standard
    // error says where the runs stood.
    EXPECT_EQ(dir.read("last.out").rfind("fixedfilename= A-n32-k5\n", 0), 0u);
    EXPECT_NE(dir.read("last.out").find("\nVARNO Parameters:\n- Technique: DE/best/1/bin\n"), std::string::npos);
    const std::string note = dir.read("last.err");
    EXPECT_TRUE(std::regex_match(
        note, std::regex("varno: resuming from \\./output/A-n32-k5\\.checkpoint: (no run done|runs done:( [0-9]+)+)"
                         "(; run [0-9]+ at level [0-9]+, generation [0-9]+)*\\.\n")))
        << note;
}

// -r 1 without a checkpoint is a plain invocation; -K 0 writes no checkpoint
// at any moment, and is interrupted as before.
TEST(Resume, WithoutACheckpointStartsAfreshAndMinusK0WritesNone) {
    const std::vector<std::string> args = sample_args("P-n16-k8", "2", {"-I", "3", "-U", "2"});
    const testing::Invocation plain = testing::invoke(args);
    const testing::Invocation resumed = testing::invoke(with(args, {"-r", "1"}));
    ASSERT_EQ(resumed.exit_code, 0);
    EXPECT_TRUE(masked(resumed.files) == masked(plain.files));
    EXPECT_EQ(testing::mask_times(resumed.console), testing::mask_times(plain.console));

    Scratch dir;
    const auto long_args = sample_args("P-n16-k8", "2", {"-K", "0", "-j", "2"});
    bool seen = false;
    const int code = stop_when(
        dir, long_args,
        [&] {
            for (const auto& entry : fs::directory_iterator(dir.path() / "output"))
                if (entry.path().filename().string().find("checkpoint") != std::string::npos) seen = true;
            return seen || size_of(dir, "P-n16-k8_report.txt") > (1 << 18);
        },
        SIGTERM);
    EXPECT_EQ(code, 143);
    EXPECT_FALSE(seen);
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find("checkpoint"), std::string::npos) << entry.path();
}

// A checkpoint of a stopped invocation, kept once for the refusals.
const std::vector<std::string> p16_settings = {"-I", "40", "-U", "5"};

// An invocation stopped once the final solution file holds a whole run (the
// refusals edit a finished run's record as well as running ones), in its
// files. How far the others got by then depends on the machine.
Files stopped_once() {
    Scratch dir;
    const std::vector<std::string> args = with(sample_args("P-n16-k8", "1", p16_settings), {"-j", "3", "-K", "1"});
    const int code = stop_when(
        dir, args,
        [&] {
            return size_of(dir, "P-n16-k8_report.txt") > 60000 &&
                   testing::read_file(dir.path() / "P-n16-k8_solution.csv").find("Total_Time") != std::string::npos;
        },
        SIGTERM);
    EXPECT_EQ(code, 143);
    return written(dir);
}

// The runs of a checkpoint still going on past a number of generations.
int active_past(const Checkpoint& c, int generations) {
    int active = 0;
    for (const RunRecord& r : c.runs) active += r.kind == RunRecord::Kind::active && r.generations > generations;
    return active;
}

// The stopped invocation the refusals and the budget test start from. Its
// runs are 50 ms long: a stop that comes late, on a loaded machine, can find
// the first runs all ended and the next ones only begun. Such a stop is made
// again, so that whatever the machine's speed the checkpoint holds a run
// going on past its first generations, which the budget test cuts back.
const Files& stopped_invocation() {
    static const Files files = [] {
        for (int attempt = 1;; ++attempt) {
            Files stopped = stopped_once();
            const auto checkpoint = stopped.find("output/P-n16-k8.checkpoint");
            if (checkpoint == stopped.end() || attempt == 20 ||
                active_past(decode_checkpoint(checkpoint->second), 2) > 0)
                return stopped;
        }
    }();
    return files;
}

// The stopped checkpoint as edit makes it, sealed anew.
std::function<void(const Scratch&, std::vector<std::string>&)> edited(
    const std::function<void(const Scratch&, Checkpoint&)>& edit) {
    return [edit](const Scratch& d, std::vector<std::string>&) {
        const fs::path checkpoint = d.path() / "output/P-n16-k8.checkpoint";
        testing::write_file(checkpoint,
                            testing::reencoded(testing::read_file(checkpoint), [&](Checkpoint& c) { edit(d, c); }));
    };
}

RunRecord& first_finished(Checkpoint& c) {
    for (RunRecord& r : c.runs)
        if (r.kind == RunRecord::Kind::finished && r.all_in_final()) return r;
    throw std::logic_error("the stopped invocation has no finished run");
}

RunRecord& last_started(Checkpoint& c) {
    for (std::size_t k = c.runs.size(); k-- > 0;)
        if (c.runs[k].kind != RunRecord::Kind::not_started) return c.runs[k];
    throw std::logic_error("the stopped invocation has no run started");
}

TEST(Resume, RefusedWithEveryFileUntouched) {
    const std::string checkpoint = "output/P-n16-k8.checkpoint";
    const std::string prefix = "[ERROR]: Cannot resume from ./output/P-n16-k8.checkpoint: ";
    const auto changed_copy = [](const std::string& file, const std::string& extra) {
        return [file, extra](const Scratch& d, std::vector<std::string>& args) {
            fs::create_directory(d.path() / "changed");
            const std::string copy = (d.path() / "changed" / file).string();
            testing::write_file(copy, testing::read_file(testing::data_path(file)) + extra);
            for (std::string& word : args)
                if (word == testing::data_path(file)) word = copy;
        };
    };
    const struct {
        const char* name;
        std::function<void(const Scratch&, std::vector<std::string>&)> change;
        std::string why;
    } cases[] = {
        {"another instance", changed_copy("P-n16-k8.vrp", "EOF\n"),
         "it belongs to another invocation (the instance file differs)"},
        {"other shared routes", changed_copy("P-n16-k8_Gurobi.txt", "\n"),
         "it belongs to another invocation (the shared-route file differs)"},
        {"another option",
         [](const Scratch&, std::vector<std::string>& args) {
             args = with(args, {"-U", "6"});
         },
         "it belongs to another invocation (-U differs)"},
        {"another budget",
         [](const Scratch&, std::vector<std::string>& args) {
             args = with(args, {"-G", "500"});
         },
         "it belongs to another invocation (-G differs)"},
        {"a trace asked for",
         [](const Scratch&, std::vector<std::string>& args) {
             args = with(args, {"-A", "1"});
         },
         "it belongs to another invocation (-A differs)"},
        {"another fleet",
         [](const Scratch&, std::vector<std::string>& args) {
             args = with(args, {"-V", "9"});  // the file's fleet is 8
         },
         "it belongs to another invocation (-V differs)"},
        {"a checkpoint of -V 9 resumed with -V 10",
         [&](const Scratch& d, std::vector<std::string>& args) {
             Checkpoint saved = decode_checkpoint(d.read(checkpoint));
             saved.identity.vehicles = 9;
             testing::write_file(d.path() / checkpoint, encode_checkpoint(saved));
             args = with(args, {"-V", "10"});
         },
         "it belongs to another invocation (-V differs)"},
        {"a checkpoint of -L 1 resumed with -L 0.5",
         [&](const Scratch& d, std::vector<std::string>& args) {
             Checkpoint saved = decode_checkpoint(d.read(checkpoint));
             saved.identity.time_budget = 1.0;
             testing::write_file(d.path() / checkpoint, encode_checkpoint(saved));
             args = with(args, {"-L", "0.5"});
         },
         "it belongs to another invocation (-L differs)"},
        {"a flipped byte",
         [&](const Scratch& d, std::vector<std::string>&) {
             std::string bytes = d.read(checkpoint);
             bytes[bytes.size() / 2] ^= 0x10;
             testing::write_file(d.path() / checkpoint, bytes);
         },
         "it is damaged (checksum)"},
        {"cut short",
         [&](const Scratch& d, std::vector<std::string>&) {
             const std::string bytes = d.read(checkpoint);
             testing::write_file(d.path() / checkpoint, bytes.substr(0, bytes.size() - 100));
         },
         "it is cut short"},
        {"another version",
         [&](const Scratch& d, std::vector<std::string>&) {
             std::string bytes = d.read(checkpoint);
             bytes[8] = 7;  // the version follows the eight bytes of the mark
             testing::write_file(d.path() / checkpoint, bytes);
         },
         "it has version 7, this program reads versions 1 to 4"},
        {"a content length that its compressed content does not give",
         [&](const Scratch& d, std::vector<std::string>&) {
             testing::write_file(d.path() / checkpoint, testing::with_content_length_off(d.read(checkpoint), 4));
         },
         "it is damaged (content length)"},
        {"a run file cut shorter",
         [](const Scratch& d, std::vector<std::string>&) { fs::resize_file(d.path() / "P-n16-k8_solution.csv", 10); },
         "P-n16-k8_solution.csv is shorter than it says (10 bytes, "},
        // Edited and sealed again: the checksum holds, the content cannot be true.
        {"a temporary file that is no run's, outside the folder",
         edited([](const Scratch& d, Checkpoint& c) {
             testing::write_file(d.path() / "changed-outside.txt", "somebody's text\n");
             last_started(c).files[report_index] = {false, (d.path() / "changed-outside.txt").string(), 0};
         }),
         "it is damaged (file place)"},
        {"a temporary file of another run",
         edited([](const Scratch&, Checkpoint& c) {
             for (std::size_t k = 0; k + 1 < c.runs.size(); ++k)
                 for (FilePlace& p : c.runs[k].files)
                     if (!p.in_final) {
                         const std::string made = p.temporary;
                         p.temporary = made.substr(0, made.rfind(".run")) + ".run" + std::to_string(k + 2) + ".tmp";
                         return;
                     }
             FAIL() << "no run on a temporary file";
         }),
         "it is damaged (file place)"},
        {"a final length behind a finished run's text",
         edited([](const Scratch&, Checkpoint& c) {
             c.final_lengths[report_index] = first_finished(c).files[report_index].length / 2;
         }),
         "it is damaged (file length)"},
        {"a finished run's text ending inside a line",
         edited([](const Scratch& d, Checkpoint& c) {
             const std::string report = d.read("P-n16-k8_report.txt");
             RunRecord& run = first_finished(c);
             long long inside = run.files[report_index].length / 2;
             while (report[static_cast<std::size_t>(inside - 1)] == '\n') --inside;
             run.files[report_index].length = inside;
         }),
         "it is damaged (file length)"},
        // Something else at the checkpoint's name is never read: a link to a
        // device without end once took all memory, a pipe would wait forever.
        {"a link to a device at the checkpoint",
         [&](const Scratch& d, std::vector<std::string>&) {
             fs::remove(d.path() / checkpoint);
             fs::create_symlink("/dev/zero", d.path() / checkpoint);
         },
         "it is not a regular file"},
        {"a pipe at the checkpoint",
         [&](const Scratch& d, std::vector<std::string>&) {
             fs::remove(d.path() / checkpoint);
             ASSERT_EQ(::mkfifo((d.path() / checkpoint).c_str(), 0600), 0);
         },
         "it is not a regular file"},
        {"a link to the checkpoint's own bytes",
         [&](const Scratch& d, std::vector<std::string>&) {
             fs::rename(d.path() / checkpoint, d.path() / "elsewhere.checkpoint");
             fs::create_symlink(d.path() / "elsewhere.checkpoint", d.path() / checkpoint);
         },
         "it is not a regular file"},
        // A run file grown past the checkpoint must be cut back, and whether
        // another invocation wrote there is read from its notes: a link there
        // is refused as well.
        {"a link to a device at the notes of other invocations",
         [&](const Scratch& d, std::vector<std::string>&) {
             testing::write_file(d.path() / "P-n16-k8_report.txt", d.read("P-n16-k8_report.txt") + "more\n");
             fs::create_symlink("/dev/zero", d.path() / "output" / ".P-n16-k8.checkpoint.others");
         },
         "./output/.P-n16-k8.checkpoint.others is not a regular file"},
        {"a time no run spends", edited([](const Scratch&, Checkpoint& c) { first_finished(c).spend = std::nan(""); }),
         "it is damaged (run record)"},
        {"a negative generation count",
         edited([](const Scratch&, Checkpoint& c) { first_finished(c).total_generation = -1; }),
         "it is damaged (run record)"},
    };
    const Files& stopped = stopped_invocation();
    ASSERT_TRUE(stopped.count(checkpoint));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch dir;
        for (const auto& [path, content] : stopped) testing::write_file(dir.path() / path, content);
        std::vector<std::string> args = sample_args("P-n16-k8", "1", p16_settings);
        c.change(dir, args);
        const Files before = written(dir);
        const pid_t pid = dir.start(with(args, {"-r", "1"}), "console.out");
        EXPECT_EQ(Scratch::wait_for(pid), 1);
        const std::vector<std::string> lines = testing::lines_of(dir.read("console.out"));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().substr(0, prefix.size() + c.why.size()), prefix + c.why);
        EXPECT_EQ(lines.back().back(), '.');
        EXPECT_TRUE(written(dir) == before);
    }
}

// A run file that is a link when the resume would cut it back: refused, and
// the file it points at is left as it is.
TEST(Resume, ALinkAtARunFileIsNeverCutThrough) {
    const Files& stopped = stopped_invocation();
    Scratch dir;
    Scratch elsewhere;
    for (const auto& [path, content] : stopped) testing::write_file(dir.path() / path, content);
    const std::string precious = stopped.at("P-n16-k8_report.txt") + "and more of somebody else's\n";
    testing::write_file(elsewhere.path() / "precious.txt", precious);
    fs::remove(dir.path() / "P-n16-k8_report.txt");
    fs::create_symlink(elsewhere.path() / "precious.txt", dir.path() / "P-n16-k8_report.txt");
    const pid_t pid = dir.start(with(sample_args("P-n16-k8", "1", p16_settings), {"-r", "1"}), "console.out");
    EXPECT_EQ(Scratch::wait_for(pid), 1);
    EXPECT_EQ(testing::lines_of(dir.read("console.out")).back(), "[ERROR]: Cannot write P-n16-k8_report.txt.");
    EXPECT_EQ(testing::read_file(elsewhere.path() / "precious.txt"), precious);
}

// A checkpoint of a few bytes that claims a content of 1.5 GB is refused
// as damaged, in the memory the claim leaves it (it used to be allocated
// first, and under a memory limit the program ran out of memory).
TEST(Resume, AHugeClaimedContentIsRefusedWithoutTakingTheMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' run time reserves more address space than the limit leaves";
#endif
    Scratch dir;
    const std::string forged = testing::claiming_content_of(1'500'000'000);
    testing::write_file(dir.path() / "output/P-n16-k8.checkpoint", forged);
    const std::string command = "ulimit -v 300000; " +
                                testing::command_in(dir.path(), VARNO_BINARY,
                                                    with(sample_args("P-n16-k8", "1", p16_settings), {"-r", "1"})) +
                                " > console.out 2>&1";
    const int status = std::system(("bash -c " + testing::shell_quoted(command)).c_str());
    EXPECT_EQ(testing::exit_code_of(status), 1);
    const std::string last = testing::lines_of(dir.read("console.out")).back();
    EXPECT_EQ(last.rfind("[ERROR]: Cannot resume from ./output/P-n16-k8.checkpoint: it is damaged (", 0), 0u) << last;
    EXPECT_EQ(dir.read("output/P-n16-k8.checkpoint"), forged);
}

// Checkpoints of older formats, with their run files, as older programs
// wrote them (how they were made: tests/app/fixtures/README.md): two runs
// active, one of them writing on temporary files; version 1 before
// checkpoints were compressed, version 2 before -L took fractions, version 3
// before the trace file. Resumed,
// each ends as an invocation never stopped; stopped again at once, the
// checkpoint that replaces it resumes as well.
TEST(Resume, AnOlderCheckpointResumesToTheSameBytes) {
    const struct {
        const char* folder;
        int version;
        std::vector<std::string> settings;
    } fixtures[] = {
        {"stopped_v1", 1, {"-I", "3", "-U", "1"}},
        {"stopped_v2", 2, {"-I", "3", "-U", "1", "-L", "3600"}},
        {"stopped_v3", 3, {"-I", "3", "-U", "1"}},
    };
    for (const auto& f : fixtures) {
        SCOPED_TRACE(f.folder);
        const std::vector<std::string> args = sample_args("A-n32-k5", "1", f.settings);
        const Files& expected = never_stopped(args);
        const fs::path fixture = testing::source_path(std::string("tests/app/fixtures/") + f.folder);
        for (const bool stopped_again : {false, true}) {
            SCOPED_TRACE(stopped_again);
            Scratch dir;
            fs::copy(fixture, dir.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
            const std::string checkpoint = "output/A-n32-k5.checkpoint";
            ASSERT_EQ(dir.read(checkpoint)[8], f.version);  // the version follows the eight bytes of the mark
            if (stopped_again) {
                // Stopped before any run goes on: the checkpoint written then is of today's format.
                const int code = stop_when(
                    dir, with(args, {"-j", "1", "-K", "1", "-r", "1"}),
                    [&] { return dir.read("first.out").find("resuming from") != std::string::npos; }, SIGTERM);
                ASSERT_EQ(code, 143) << dir.read("first.out");
                ASSERT_EQ(static_cast<std::uint32_t>(dir.read(checkpoint)[8]), checkpoint_version);
            }
            const pid_t resumed = dir.start(with(args, {"-j", "2", "-r", "1"}), "second.out");
            ASSERT_EQ(Scratch::wait_for(resumed), 0) << dir.read("second.out");
            EXPECT_TRUE(masked(written(dir)) == expected);
        }
    }
}

// -V of the instance's own fleet is the invocation without -V: a checkpoint
// of one resumes with the other, to the bytes of an invocation never
// stopped.
TEST(Resume, TheInstancesOwnFleetGivenIsTheSameInvocation) {
    const std::vector<std::string> args = sample_args("P-n16-k8", "1", p16_settings);
    const Files& expected = never_stopped(args);
    Scratch dir;
    for (const auto& [path, content] : stopped_invocation()) testing::write_file(dir.path() / path, content);
    const pid_t resumed = dir.start(with(args, {"-V", "8", "-r", "1"}), "console.out");
    ASSERT_EQ(Scratch::wait_for(resumed), 0) << dir.read("console.out");
    EXPECT_NE(dir.read("console.out").find("resuming from"), std::string::npos);
    EXPECT_TRUE(masked(written(dir)) == expected);
}

// A checkpoint of runs that a program whose budgets ended runs at level ends
// only had taken past -G (here: the stopped invocation's, its identity given
// -G 2): resumed, each run past its budget ends at once where it stood, as a
// run ended by its budget, a part-level line ending its level lines where it
// stood inside a level; the runs not begun end after two generations, the
// runs done stay as they were.
TEST(Resume, RunsPastTheirGenerationBudgetEndAtOnce) {
    const std::string checkpoint = "output/P-n16-k8.checkpoint";
    const Files& stopped = stopped_invocation();
    ASSERT_TRUE(stopped.count(checkpoint));
    Checkpoint saved = decode_checkpoint(stopped.at(checkpoint));
    ASSERT_EQ(saved.identity.generation_budget, 0);
    saved.identity.generation_budget = 2;
    ASSERT_GT(active_past(saved, 2), 0);

    Scratch dir;
    for (const auto& [path, content] : stopped) testing::write_file(dir.path() / path, content);
    testing::write_file(dir.path() / checkpoint, encode_checkpoint(saved));
    const pid_t pid = dir.start(with(sample_args("P-n16-k8", "1", p16_settings), {"-G", "2", "-r", "1"}), "second.out");
    ASSERT_EQ(Scratch::wait_for(pid), 0) << dir.read("second.out");
    EXPECT_FALSE(fs::exists(dir.path() / checkpoint));
    const auto solution = testing::run_blocks(dir.read("P-n16-k8_solution.csv"));
    const auto output = testing::run_blocks(dir.read("output/P-n16-k8_output_file.csv"));
    ASSERT_EQ(solution.size(), 10u);
    ASSERT_EQ(output.size(), 10u);
    for (std::size_t k = 0; k < 10; ++k) {
        SCOPED_TRACE("run " + std::to_string(k + 1));
        const RunRecord& r = saved.runs[k];
        const int generations = testing::generations_of(solution[k].back());
        const std::size_t levels = testing::level_lines_of(output[k]).size();
        switch (r.kind) {
            case RunRecord::Kind::finished: EXPECT_EQ(generations, r.total_generation); break;
            case RunRecord::Kind::active: {
                EXPECT_EQ(generations, std::max(r.generations, 2));
                const bool inside_a_level = r.level == 0 || (r.generations - 1) % 40 != 0;
                if (r.generations >= 2) {
                    EXPECT_EQ(levels, static_cast<std::size_t>(r.level) + (inside_a_level ? 1 : 0));
                }
                break;
            }
            case RunRecord::Kind::not_started:
                EXPECT_EQ(generations, 2);
                EXPECT_EQ(levels, 1u);
                break;
        }
    }
    EXPECT_EQ(testing::lines_of(dir.read("output/all_final_output.csv")).size(), 1u);
}

// Two invocations at once in one folder: the second keeps no checkpoint and
// says so once; a resume is refused while the first holds the name.
TEST(Resume, OneCheckpointPerNameAtATime) {
    Scratch dir;
    const std::vector<std::string> args = sample_args("A-n32-k5", "1", {"-j", "1"});
    const pid_t first = dir.start(args, "first.out");
    ASSERT_TRUE(Scratch::wait_until(first, [&] { return fs::exists(dir.path() / "output/A-n32-k5.checkpoint"); }))
        << dir.read("first.out");

    const pid_t resumed = dir.start(with(args, {"-r", "1"}), "resumed.out");
    EXPECT_EQ(Scratch::wait_for(resumed), 1);
    EXPECT_EQ(testing::lines_of(dir.read("resumed.out")).back(),
              "[ERROR]: Cannot resume from ./output/A-n32-k5.checkpoint: another invocation is using it.");

    // Not run at the same time: its runs would wait for the first one's
    // final files (default annealing, far longer than the test waits).
    const int err = ::open((dir.path() / "second.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const pid_t second = dir.start(sample_args("A-n32-k5", "2", {"-I", "3", "-U", "1", "-K", "1"}), "second.out", err);
    ::close(err);
    Scratch::wait_until(second, [&] { return !dir.read("second.err").empty(); });
    ::kill(second, SIGKILL);
    ::kill(first, SIGKILL);
    Scratch::wait_for(second);
    Scratch::wait_for(first);
    EXPECT_EQ(dir.read("second.err"),
              "varno: another invocation in this folder holds ./output/A-n32-k5.checkpoint, so this one writes no "
              "checkpoint.\n");
}

// A checkpoint that cannot be written is a write failure: exit 1 and the
// message, the previous checkpoint whole, so that the user can free the
// space and resume.
TEST(StopAndResume, ACheckpointThatCannotBeWrittenStopsWithThePreviousOneWhole) {
    const std::vector<std::string> args = sample_args("A-n32-k5", "1", a32_settings);
    const Files& expected = never_stopped(args);
    Scratch dir;
    const pid_t pid = dir.start(with(args, {"-j", "2", "-K", "1"}), "first.out");
    Scratch::wait_until(pid, [&] { return size_of(dir, "A-n32-k5_report.txt") >= 100000; });
    fs::create_symlink("/dev/full", dir.path() / "output/.A-n32-k5.checkpoint.tmp");
    EXPECT_EQ(Scratch::wait_for(pid), 1);
    EXPECT_EQ(testing::lines_of(dir.read("first.out")).back(), "[ERROR]: Cannot write ./output/A-n32-k5.checkpoint.");
    EXPECT_EQ(dir.read("output/all_final_output.csv"), "");
    // The previous checkpoint is whole: the resume takes it.
    const pid_t resumed = dir.start(with(args, {"-j", "3", "-r", "1"}), "second.out");
    ASSERT_EQ(Scratch::wait_for(resumed), 0) << dir.read("second.out");
    EXPECT_TRUE(masked(written(dir)) == expected);
}

// Stopped at the very end, after its runs: the summary line could not be
// written (a full disk). Resumed, the invocation writes it once, and not
// again when the file holds it already (stopped right after writing it).
TEST(Resume, StoppedAtTheSummaryLineWritesItOnce) {
    const std::vector<std::string> args = sample_args("P-n16-k8", "1", {"-I", "3", "-U", "2"});
    const Files& expected = never_stopped(args);
    const std::string line = expected.at("output/all_final_output.csv");
    for (const bool written_already : {false, true}) {
        SCOPED_TRACE(written_already);
        Scratch dir;
        // A full disk under the summary file alone.
        const pid_t first = dir.start(args, "first.out", -1,
                                      testing::preloading(VARNO_FULL_DISK, {"VARNO_TEST_FULL_FILE=/output/all_final_output.csv"}));
        EXPECT_EQ(Scratch::wait_for(first), 1);
        EXPECT_EQ(testing::lines_of(dir.read("first.out")).back(),
                  "[ERROR]: Cannot write ./output/all_final_output.csv.");
        const Checkpoint saved = decode_checkpoint(dir.read("output/P-n16-k8.checkpoint"));
        ASSERT_FALSE(saved.summary_line.empty());
        fs::remove(dir.path() / "output/all_final_output.csv");
        const std::string earlier = "earlier(SA),1,\n";
        testing::write_file(dir.path() / "output/all_final_output.csv",
                            earlier + (written_already ? saved.summary_line : ""));

        const pid_t resumed = dir.start(with(args, {"-r", "1", "-j", "3"}), "second.out");
        ASSERT_EQ(Scratch::wait_for(resumed), 0) << dir.read("second.out");
        Files now = masked(written(dir));
        EXPECT_EQ(now.at("output/all_final_output.csv"), testing::mask_times(earlier) + line);
        now["output/all_final_output.csv"] = line;
        EXPECT_TRUE(now == expected);
    }
}

}  // namespace
}  // namespace varno
