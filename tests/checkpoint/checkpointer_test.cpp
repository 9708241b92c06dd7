// When a checkpoint is written (once every running run has handed in its
// record), what it holds, and how long the temporary run files it names are
// kept: until a checkpoint on disk no longer needs them.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "checkpoint/checkpointer.h"
#include "common/clock.h"
#include "common/fatal_error.h"
#include "support/files.h"
#include "support/temporary_folder.h"

namespace varno {
namespace {

namespace fs = std::filesystem;

// Drives a checkpointer through the calls that runs make and looks at the files it leaves. A run
// is announced with started, asks wants whether a record is due and hands it in with deposit,
// while update and write_now set a record and write without waiting for the interval. The helpers
// make records whose text is in real temporary files or in the final ones, so that the tests can
// see which files dispose removes and when. Everything is in one temporary folder of the fixture,
// which outlives the checkpointers in the test bodies.
class CheckpointerTest : public ::testing::Test {
protected:
    // The four final files are in the same order as final_lengths and a record's files. An
    // interval of 0 turns checkpoints off.
    Checkpointer::Settings settings(long interval_ms) const {
        return {path("c"), path(".c.tmp"), {path("out"), path("report"), path("solution"), path("trace")}, interval_ms};
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }

    Checkpoint start() const {
        Checkpoint c;
        c.identity.filename = "E7";
        // Four different lengths, so that two files exchanged on the way would show.
        c.final_lengths = {3, 4, 5, 6};
        c.runs.resize(3);
        for (const char* f : {"out", "report", "solution", "trace"}) testing::write_file(path(f), "final");
        return c;
    }

    // A run's record whose text is in temporary files named after it.
    RunRecord active(const std::string& tag) const {
        RunRecord r;
        r.kind = RunRecord::Kind::active;
        r.state = std::make_shared<const std::string>("state " + tag);
        for (int f = 0; f < run_file_count; ++f) {
            // Tag "b" gives .tb0 to .tb3, names that a test below writes out by hand.
            const std::string temporary = path(".t" + tag + std::to_string(f));
            testing::write_file(temporary, "text");
            // 4 is the length of "text", just written to the file.
            r.files[f] = FilePlace{false, temporary, 4};
        }
        return r;
    }
    RunRecord in_final(long long length) const {
        RunRecord r;
        r.kind = RunRecord::Kind::finished;
        r.best = std::make_shared<const std::string>("best");
        for (FilePlace& p : r.files) p = FilePlace{true, "", length};
        return r;
    }

    // The checkpoint on disk, once it is there.
    Checkpoint on_disk() const {
        while (!fs::exists(path("c"))) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // The file is read as soon as its name exists, so it has to appear there whole. The wait
        // has no limit: a checkpoint that is never written hangs the test.
        return decode_checkpoint(testing::read_file(path("c")));
    }

    const testing::TemporaryFolder dir{"varno_checkpointer_"};
};

TEST_F(CheckpointerTest, WrittenOnceEveryRunningRunHasHandedInItsRecord) {
    Checkpointer c(settings(1), start(), false, [](std::exception_ptr) { ADD_FAILURE() << "write failed"; });
    c.started(1);
    c.started(2);
    // Longer than the interval of 1 ms, so that a checkpoint is due.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // One time for every question below, so that the answers differ by what was handed in and not
    // by the clock.
    const long now = clock_ms();
    ASSERT_TRUE(c.wants(1, now));
    c.deposit(1, active("a"));
    EXPECT_FALSE(c.wants(1, now));  // once per checkpoint
    // Gives a checkpoint written too early the time to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists(path("c")));  // run 2 has not handed in yet
    ASSERT_TRUE(c.wants(2, now));
    c.deposit(2, active("b"));
    const Checkpoint saved = on_disk();
    ASSERT_EQ(saved.runs.size(), 3u);
    EXPECT_EQ(*saved.runs[0].state, "state a");
    EXPECT_EQ(*saved.runs[1].state, "state b");
    EXPECT_EQ(saved.runs[2].kind, RunRecord::Kind::not_started);
    // No run has finished, so the lengths are still those of start().
    EXPECT_EQ(saved.final_lengths, (std::array<long long, run_file_count>{3, 4, 5, 6}));
    EXPECT_EQ(saved.identity.filename, "E7");
}

TEST_F(CheckpointerTest, ARunThatFinishesDoesNotHoldUpTheCheckpoint) {
    Checkpointer c(settings(1), start(), false, [](std::exception_ptr) {});
    c.started(1);
    c.started(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(c.wants(1, clock_ms()));
    c.deposit(1, active("a"));
    // Run 2 never asked wants: its finished record takes the place of the one the checkpoint was
    // waiting for.
    c.update(2, in_final(40));
    const Checkpoint saved = on_disk();
    EXPECT_EQ(saved.runs[1].kind, RunRecord::Kind::finished);
    // The final files hold the finished run's text up to its end.
    EXPECT_EQ(saved.final_lengths, (std::array<long long, run_file_count>{40, 40, 40, 40}));
}

TEST_F(CheckpointerTest, NothingFallsDueBeforeTheInterval) {
    Checkpointer c(settings(60000), start(), false, [](std::exception_ptr) {});
    c.started(1);
    EXPECT_FALSE(c.wants(1, clock_ms()));
    Checkpointer none(settings(0), start(), false, [](std::exception_ptr) {});
    EXPECT_FALSE(none.writes());
    // Even 1000 seconds ahead nothing is due with an interval of 0.
    EXPECT_FALSE(none.wants(1, clock_ms() + 1000000));
}

// A temporary file goes only once a checkpoint on disk no longer names it:
// the one on disk may be all a resume has.
TEST_F(CheckpointerTest, TemporaryFilesStayWhileACheckpointNamesThem) {
    const RunRecord a = active("a");
    {
        // With an interval of a minute, only the calls to write_now write here.
        Checkpointer c(settings(60000), start(), false, [](std::exception_ptr) {});
        c.update(1, a);
        c.write_now();
        testing::write_file(path(".stray"), "x");
        // No record names this file, yet it stays until the next write: disposal waits for a new
        // checkpoint on disk.
        c.dispose(path(".stray"), FileLease());
        c.dispose(a.files[0].temporary, FileLease());
        EXPECT_TRUE(fs::exists(path(".stray")));
        c.write_now();  // still names run 1's files
        EXPECT_FALSE(fs::exists(path(".stray")));
        EXPECT_TRUE(fs::exists(a.files[0].temporary));
        // Run 1's new record names no temporary file, but the checkpoint on disk still does until
        // the write that follows.
        c.update(1, in_final(9));
        c.write_now();
        EXPECT_FALSE(fs::exists(a.files[0].temporary));
        c.update(2, active("b"));
        c.write_now();
        // Both files are named by the checkpoint just written, so they are still waiting when the
        // checkpointer goes out of scope and must be left there.
        c.dispose(path(".tb0"), FileLease());
        c.dispose(path(".tb1"), FileLease());
    }
    // Gone with the checkpointer: what no checkpoint on disk names; the rest stays.
    EXPECT_TRUE(fs::exists(path(".tb0")));
    EXPECT_TRUE(fs::exists(path(".tb2")));
    EXPECT_TRUE(fs::exists(path("c")));
}

TEST_F(CheckpointerTest, WithoutCheckpointsTemporaryFilesGoAtOnce) {
    Checkpointer c(settings(0), start(), false, [](std::exception_ptr) {});
    testing::write_file(path(".t"), "x");
    c.dispose(path(".t"), FileLease());
    EXPECT_FALSE(fs::exists(path(".t")));
}

TEST_F(CheckpointerTest, TheEndSaysTheSummaryLineThenRemovesEverything) {
    Checkpointer c(settings(60000), start(), false, [](std::exception_ptr) {});
    const RunRecord a = active("a");
    c.update(1, a);
    c.write_now();
    c.update(1, in_final(9));
    c.dispose(a.files[1].temporary, FileLease());
    std::string seen;
    // The callback reads the file itself, which shows that the summary line is on disk before
    // anything is removed. Were it not called, seen would stay empty.
    c.finish("E7(SA),1,\n", [&] { seen = decode_checkpoint(testing::read_file(path("c"))).summary_line; });
    EXPECT_EQ(seen, "E7(SA),1,\n");
    EXPECT_FALSE(fs::exists(path("c")));
    EXPECT_FALSE(fs::exists(a.files[1].temporary));
}

TEST_F(CheckpointerTest, AFailedWriteIsReportedAndGivenToTheNextWriter) {
    // Writing to /dev/full fails for want of space, so the temporary file can be opened but not
    // filled.
    fs::create_symlink("/dev/full", path(".c.tmp"));
    std::promise<std::exception_ptr> reported;
    // A promise takes one value only, so a second report would throw. It is declared before the
    // checkpointer and so outlives it.
    Checkpointer c(settings(1), start(), false, [&](std::exception_ptr e) { reported.set_value(e); });
    c.started(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(c.wants(1, clock_ms()));
    c.deposit(1, active("a"));
    std::future<std::exception_ptr> failure = reported.get_future();
    // A limited wait, so that a failure never reported fails the test and does not hang it.
    ASSERT_EQ(failure.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    try {
        std::rethrow_exception(failure.get());
    } catch (const FatalError& e) {
        EXPECT_EQ(std::string(e.what()), "[ERROR]: Cannot write " + path("c") + ".\n");
    }
    // A second later, far past the interval of 1 ms, no run is asked for a record any more.
    EXPECT_FALSE(c.wants(1, clock_ms() + 1000));
    EXPECT_THROW(c.write_now(), FatalError);
}

}  // namespace
}  // namespace varno
