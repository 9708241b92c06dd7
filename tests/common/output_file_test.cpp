// The one writer of every file: whole lines handed to the system, every
// failure reported under the file's name, the advisory lock that keeps
// another process's lines out of a block.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/fatal_error.h"
#include "common/output_file.h"
#include "support/files.h"
#include "support/temporary_folder.h"

namespace varno {
namespace {

using testing::read_file;

class OutputFileTest : public ::testing::Test {
protected:
    const testing::TemporaryFolder dir{"varno_output_"};
    const std::string path = (dir / "f.txt").string();
};

// What reaches the file before a close is always whole lines, so a process
// killed at any moment leaves none torn; a line longer than the buffer grows
// the buffer instead of being cut.
TEST_F(OutputFileTest, HandsOverWholeLinesOnly) {
    OutputFile f = OutputFile::append(path, 16);
    f.write("0123456789\n");
    EXPECT_EQ(read_file(path), "");
    f.write("abcdefgh");  // overflows: the complete line goes, the start of the next stays
    EXPECT_EQ(read_file(path), "0123456789\n");
    f.write("ijklmnopqrstuvwxyz0123456789\nAB");
    EXPECT_EQ(read_file(path), "0123456789\n");
    f.write("CDEFGHIJKLMNOPQRSTUVWXYZ\n");
    EXPECT_EQ(read_file(path), "0123456789\nabcdefghijklmnopqrstuvwxyz0123456789\n");
    f.close();
    EXPECT_EQ(read_file(path), "0123456789\nabcdefghijklmnopqrstuvwxyz0123456789\nABCDEFGHIJKLMNOPQRSTUVWXYZ\n");
}

TEST_F(OutputFileTest, LineBufferedHandsOverEveryCompleteLine) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    OutputFile console = OutputFile::descriptor(fd, "console", 1024, true);
    console.write("one\ntw");
    EXPECT_EQ(read_file(path), "one\n");
    console.write("o\n");
    EXPECT_EQ(read_file(path), "one\ntwo\n");
    console.close();
    ::close(fd);
}

TEST_F(OutputFileTest, AFullDeviceIsReportedUnderTheFilesName) {
    const struct {
        const char* what;
        std::size_t capacity;
        bool close;
    } cases[] = {{"on overflow", 8, false}, {"on close", 1024, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OutputFile f = OutputFile::append("/dev/full", c.capacity);
        f.set_name("FIXED_report.txt");
        try {
            f.write("a line\n");
            f.write("another line\n");
            if (c.close) f.close();
            ADD_FAILURE() << "no error";
        } catch (const FatalError& e) {
            EXPECT_STREQ(e.what(), "[ERROR]: Cannot write FIXED_report.txt.\n");
        }
    }
}

// A guard is held around every hand-over, and only then.
TEST_F(OutputFileTest, GuardIsHeldAroundEveryHandOver) {
    struct Counting final : OutputFile::HandOverGuard {
        void lock() override { ++locks; }
        void unlock() override { ++unlocks; }
        int locks = 0;
        int unlocks = 0;
    } guard;
    OutputFile f = OutputFile::append(path, 1024);
    f.set_guard(&guard);
    f.write("buffered\n");
    EXPECT_EQ(guard.locks, 0);
    f.flush();
    EXPECT_EQ(guard.locks, 1);
    EXPECT_EQ(guard.unlocks, 1);
}

// flock belongs to an open file, so two opens in one process stand for two
// processes.
TEST_F(OutputFileTest, LockKeepsOtherWritersOutUntilClosed) {
    OutputFile first = OutputFile::append(path);
    OutputFile second = OutputFile::append(path);
    ASSERT_TRUE(first.try_lock());
    EXPECT_FALSE(second.try_lock());
    int asked = 0;
    EXPECT_FALSE(second.lock([&asked] { return ++asked >= 2; }));
    EXPECT_EQ(asked, 2);
    first.close();
    EXPECT_TRUE(second.lock([] { return true; }));
    EXPECT_FALSE(OutputFile::memory().try_lock());
}

}  // namespace
}  // namespace varno
