// A run's file: streaming into the final file under its lock, or writing a
// temporary file that goes into the final file later, renumbered.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runs/run_file.h"
#include "support/files.h"
#include "support/temporary_folder.h"

namespace varno {
namespace {

namespace fs = std::filesystem;

TEST(TemporaryPath, BesideTheFinalFileWithProcessAndRun) {
    EXPECT_EQ(temporary_path("./output/A_output_file.csv", 1234, 3), "./output/.A_output_file.csv.1234.run3.tmp");
    EXPECT_EQ(temporary_path("A_report.txt", 77, 10), ".A_report.txt.77.run10.tmp");
    EXPECT_EQ(temporary_path("/abs/dir/x", 1, 1), "/abs/dir/.x.1.run1.tmp");
}

TEST(TemporaryPath, RecognisedWhateverProcessAndRun) {
    const struct {
        const char* name;
        bool is;
    } cases[] = {
        {".A_report.txt.1234.run3.tmp", true}, {".A_report.txt.1.run10.tmp", true},
        {".A_report.txt.run3.tmp", false},     {".A_report.txt.12x.run3.tmp", false},
        {".A_report.txt.12.run.tmp", false},   {".A_report.txt.12.run3.tmpx", false},
        {".A_report.txt.12.run3", false},      {"A_report.txt.12.run3.tmp", false},
        {".B_report.txt.12.run3.tmp", false},  {".A_report.txt.x.12.run3.tmp", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_temporary_of(c.name, "A_report.txt"), c.is) << c.name;
    EXPECT_TRUE(
        is_temporary_of(std::filesystem::path(temporary_path("./output/A_output_file.csv", 77, 2)).filename().string(),
                        "A_output_file.csv"));
}

TEST(TemporaryPath, AnUnfinishedOneNamesItsMaker) {
    const struct {
        const char* name;
        long maker;
    } cases[] = {
        {".A_report.txt.1234.run3.tmp.new", 1234},
        {".A_report.txt.1234.run3.tmp", 0},
        {".A_report.txt.run3.tmp.new", 0},
        {".A_report.txt.0.run3.tmp.new", 0},
        {".A_report.txt.99999999999999999999999.run3.tmp.new", 0},
        {".B_report.txt.12.run3.tmp.new", 0},
        {".A_report.txt.12.run3.tmp.newer", 0},
        {".new", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(maker_of_unfinished(c.name, "A_report.txt"), c.maker) << c.name;
    const std::string made = FileLease::unfinished_path(temporary_path("./output/A_output_file.csv", 77, 2));
    EXPECT_EQ(maker_of_unfinished(std::filesystem::path(made).filename().string(), "A_output_file.csv"), 77);
}

class RunFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        final_path = (dir / "F_report.txt").string();
        temp = temporary_path(final_path, static_cast<long>(::getpid()), 2);
    }
    std::string final_text() const { return testing::read_file(final_path); }

    const testing::TemporaryFolder dir{"varno_runfile_"};
    std::string final_path;
    std::string temp;
};

// Diverted first, then streaming: the temporary text goes in first, its
// generation numbers raised; what follows is written as the run writes it.
TEST_F(RunFileTest, TemporaryTextGoesInFirstRenumbered) {
    RunFile file(final_path, 2, true);
    file.divert();
    EXPECT_TRUE(fs::exists(temp));
    file.target().write("filename: ,F(SA),\nGeneration: 1\nBest solution: 9\n");
    file.target().flush();
    EXPECT_EQ(final_text(), "");
    ASSERT_TRUE(file.try_stream(40));
    EXPECT_TRUE(file.streaming());
    EXPECT_FALSE(fs::exists(temp));
    file.target().write("Generation: 42\n");
    file.close_target();
    EXPECT_TRUE(file.settle(40, [] { return true; }));
    EXPECT_EQ(final_text(), "filename: ,F(SA),\nGeneration: 41\nBest solution: 9\nGeneration: 42\n");
}

TEST_F(RunFileTest, OnlyTheReportIsRenumbered) {
    RunFile file(final_path, 2, false);
    file.divert();
    file.target().write("Generation: 1\n");
    file.close_target();
    EXPECT_TRUE(file.settle(40, [] { return false; }));
    EXPECT_EQ(final_text(), "Generation: 1\n");
    EXPECT_FALSE(fs::exists(temp));
}

// Another writer holding the final file (another invocation's streaming
// run): this run keeps to its temporary file and appends its whole block
// only once the other one has closed, however much both write meanwhile.
TEST_F(RunFileTest, AnotherWritersLockKeepsTheBlocksApart) {
    OutputFile other = OutputFile::append(final_path, 64);
    ASSERT_TRUE(other.try_lock());
    RunFile file(final_path, 2, false);
    EXPECT_FALSE(file.try_stream(0));
    file.divert();
    std::string mine;
    std::string theirs;
    for (int i = 0; i < 100; ++i) {
        mine += "mine " + std::to_string(i) + "\n";
        theirs += "theirs " + std::to_string(i) + "\n";
        file.target().write("mine " + std::to_string(i) + "\n");
        other.write("theirs " + std::to_string(i) + "\n");
    }
    file.close_target();
    EXPECT_FALSE(file.settle(0, [] { return true; }));  // gave up: still locked
    EXPECT_TRUE(fs::exists(temp));
    other.close();
    EXPECT_TRUE(file.settle(0, [] { return true; }));
    EXPECT_EQ(final_text(), theirs + mine);
    EXPECT_FALSE(fs::exists(temp));
}

// Where the run's text stands: what a checkpoint records of it.
TEST_F(RunFileTest, ItsPlaceIsTheTemporaryFileThenTheFinalFile) {
    testing::write_file(final_path, "earlier\n");
    RunFile file(final_path, 2, true);
    file.divert();
    file.target().write("Generation: 1\n");
    EXPECT_EQ(file.place(), (FilePlace{false, temp, 14}));
    ASSERT_TRUE(file.try_stream(4));
    EXPECT_EQ(file.place(), (FilePlace{true, "", 8 + 14}));
    file.target().write("Generation: 6\n");
    file.close_target();
    EXPECT_EQ(file.place(), (FilePlace{true, "", 8 + 28}));
}

// A resumed run writes on at the end of its temporary file, which it leases
// meanwhile; done with, the file goes to whoever keeps the temporary files.
TEST_F(RunFileTest, AResumedRunWritesOnItsTemporaryFile) {
    struct Kept final : TemporaryFiles {
        void dispose(const std::string& path, FileLease lease) override {
            names.push_back(path);
            leased = lease.held();
        }
        std::vector<std::string> names;
        bool leased = false;
    } kept;
    const std::string old = (dir / ".F_report.txt.1.run2.tmp").string();
    testing::write_file(old, "Generation: 1\n");
    {
        RunFile file(final_path, 2, true, &kept);
        file.adopt(old, FileLease::try_take(old));
        EXPECT_FALSE(FileLease::try_take(old).held());
        file.target().write("Generation: 2\n");
        EXPECT_EQ(file.place(), (FilePlace{false, old, 28}));
        ASSERT_TRUE(file.try_stream(10));
        file.close_target();
    }
    EXPECT_EQ(final_text(), "Generation: 11\nGeneration: 12\n");
    EXPECT_EQ(kept.names, std::vector<std::string>{old});
    EXPECT_TRUE(kept.leased);
    EXPECT_TRUE(fs::exists(old));  // the keeper decides when it goes
}

TEST_F(RunFileTest, DroppedFileRemovesItsTemporaryFile) {
    {
        RunFile file(final_path, 2, true);
        file.divert();
        file.target().write("Generation: 1\n");
    }
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_EQ(final_text(), "");
}

}  // namespace
}  // namespace varno
