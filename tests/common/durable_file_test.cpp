// Files replaced whole whatever stops the process, run files cut back, and
// the locks that tell one invocation's files from another's.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/durable_file.h"
#include "common/fatal_error.h"
#include "common/file_lock.h"
#include "support/files.h"
#include "support/temporary_folder.h"

namespace varno {
namespace {

namespace fs = std::filesystem;

class DurableFile : public ::testing::Test {
protected:
    std::string path(const char* name) const { return (dir / name).string(); }
    const testing::TemporaryFolder dir{"varno_durable_"};
};

TEST_F(DurableFile, ReplacesWholeAndLeavesNothingBeside) {
    // The arguments are the target, the temporary file beside it, the content and the name used in
    // error messages.
    replace_durably(path("c"), path(".c.tmp"), "first", "c");
    EXPECT_EQ(testing::read_file(path("c")), "first");
    replace_durably(path("c"), path(".c.tmp"), "second, longer", "c");
    EXPECT_EQ(testing::read_file(path("c")), "second, longer");
    EXPECT_FALSE(fs::exists(path(".c.tmp")));
}

// Killed in the middle of writing the new content: the old one is still there, whole.
TEST_F(DurableFile, AKillInTheMiddleLeavesTheOldContent) {
    replace_durably(path("c"), path(".c.tmp"), "old content", "c");
    // 3 MiB and 17 bytes, large enough to have a middle and no round multiple of a block.
    const std::string large((std::size_t{3} << 20) + 17, 'n');
    // Through this pipe the child says that it has reached the hook, where part of the content is
    // written and the target not yet replaced.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child stays in pause until it is killed; its _exit keeps it from running on into the
    // rest of the tests.
    const pid_t child = ::fork();
    if (child == 0) {
        replace_durably(path("c"), path(".c.tmp"), large, "c", [&] {
            (void)!::write(ready[1], "x", 1);
            ::pause();
        });
        ::_exit(0);
    }
    char got = 0;
    // Blocks until the child is in the hook. A kill without this wait could come before anything
    // was written and prove nothing.
    ASSERT_EQ(::read(ready[0], &got, 1), 1);
    EXPECT_GT(fs::file_size(path(".c.tmp")), 0u);  // the new content is half written
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(testing::read_file(path("c")), "old content");
    // The next write takes the leftover's place.
    replace_durably(path("c"), path(".c.tmp"), large, "c");
    EXPECT_EQ(testing::read_file(path("c")), large);
}

TEST_F(DurableFile, AFailedWriteNamesTheFileAndChangesNothing) {
    replace_durably(path("c"), path(".c.tmp"), "kept", "c");
    // The link opens without trouble and then refuses the data, so the failure comes from writing
    // and not from opening.
    fs::create_symlink("/dev/full", path(".c.tmp"));
    try {
        replace_durably(path("c"), path(".c.tmp"), "lost", "./output/X.checkpoint");
        ADD_FAILURE() << "no error";
    } catch (const FatalError& e) {
        EXPECT_STREQ(e.what(), "[ERROR]: Cannot write ./output/X.checkpoint.\n");
    }
    EXPECT_EQ(testing::read_file(path("c")), "kept");
    // Here the temporary file cannot even be created, for its directory is missing; the target
    // must survive this as well.
    EXPECT_THROW(replace_durably(path("c"), path("missing/.c.tmp"), "lost", "c"), FatalError);
    EXPECT_EQ(testing::read_file(path("c")), "kept");
}

TEST_F(DurableFile, LengthsAndCuts) {
    // A missing file gives -1, which keeps it apart from an empty one.
    EXPECT_EQ(file_length(path("none")), -1);
    testing::write_file(path("r"), "line 1\nline 2\n");
    // Two lines of 7 bytes each, so the cut at 7 falls right after the first newline.
    EXPECT_EQ(file_length(path("r")), 14);
    cut_file(path("r"), 7);
    EXPECT_EQ(testing::read_file(path("r")), "line 1\n");
    EXPECT_THROW(cut_file(path("none"), 0), FatalError);
}

TEST_F(DurableFile, ALeaseIsHeldByOneOwnerAtATime) {
    testing::write_file(path("t"), "text");
    // A lease needs an existing file: a missing one is refused without an exception.
    EXPECT_FALSE(FileLease::try_take(path("none")).held());
    FileLease first = FileLease::try_take(path("t"));
    ASSERT_TRUE(first.held());
    EXPECT_FALSE(FileLease::try_take(path("t")).held());
    // The move passes the lock on without letting go of it, and assigning an empty lease then
    // releases it.
    FileLease moved = std::move(first);
    EXPECT_FALSE(FileLease::try_take(path("t")).held());
    moved = FileLease();
    EXPECT_TRUE(FileLease::try_take(path("t")).held());
}

// A file made leased is never there for another to lease: not even under
// the name it is made with, which nobody looks for, and it is empty whatever
// was there before. A lease tells whether its file is still the one of its
// name, so that a sweep never removes a file made again under the name.
TEST_F(DurableFile, AFileMadeLeasedIsNeverThereUnleased) {
    testing::write_file(path("t"), "an earlier process's text");
    FileLease made = FileLease::create(path("t"));
    ASSERT_TRUE(made.held());
    EXPECT_EQ(testing::read_file(path("t")), "");
    EXPECT_FALSE(fs::exists(path("t.new")));
    EXPECT_FALSE(FileLease::try_take(path("t")).held());
    EXPECT_TRUE(made.names(path("t")));

    made = FileLease();
    FileLease stale = FileLease::try_take(path("t"));
    ASSERT_TRUE(stale.held());
    fs::remove(path("t"));
    EXPECT_FALSE(stale.names(path("t")));
    const FileLease again = FileLease::create(path("t"));
    EXPECT_FALSE(stale.names(path("t")));
    EXPECT_TRUE(again.names(path("t")));

    EXPECT_THROW(FileLease::create(path("no folder/t")), FatalError);
}

TEST_F(DurableFile, ANameLockLeavesNoFileBehind) {
    {
        NameLock held = NameLock::try_take(path(".lock"));
        ASSERT_TRUE(held.held());
        EXPECT_TRUE(fs::exists(path(".lock")));
        EXPECT_FALSE(NameLock::try_take(path(".lock")).held());
        EXPECT_TRUE(fs::exists(path(".lock")));  // the refused one removed nothing
    }
    // Leaving the block released the lock and removed its file. The next line takes it again with
    // no file there, so a name lock, unlike a lease, creates its own.
    EXPECT_FALSE(fs::exists(path(".lock")));
    EXPECT_TRUE(NameLock::try_take(path(".lock")).held());
    // A missing directory is an error and not a refusal, which would only mean that another owner
    // holds the name.
    EXPECT_THROW(NameLock::try_take(path("missing/.lock")), FatalError);
}

}  // namespace
}  // namespace varno
