// A run that is asked to stop: the generation in progress is given up, the
// run ends with its last complete generation and writes nothing more; what a
// run tells between generations; the report's generation numbers raised by
// an offset.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "evolution/annealing.h"
#include "golden/invocation.h"
#include "support/files.h"
#include "support/load_instance.h"
#include "support/temporary_folder.h"

namespace varno {
namespace {

namespace fs = std::filesystem;

// Says yes from its allowed + 1st question on.
struct CountedStop final : StopRequest {
    explicit CountedStop(int allowed_questions) : allowed(allowed_questions) {}
    bool requested() const override { return ++asked > allowed; }
    int allowed;
    mutable int asked = 0;
};

// Keeps what the run tells it.
struct Listener final : RunLink {
    void between_generations(const RunStatus& status, const RunState&, const Generation&) override {
        told.push_back(status);
    }
    std::vector<RunStatus> told;
};

// Whenever the request comes (before a trial, between two passes of a
// trial's local search, in the last trial), the generation is given up: its
// trials go back to the pool and the old generation stays whole.
TEST(StopRequest, GivesUpTheGenerationInProgress) {
    const auto tp = testing::load_instance(VARNO_SOURCE_DIR, "P-n16-k8");
    const int NP = 3 * tp->problem.customers_num;
    int questions = 0;
    {
        RunContext ctx(tp->problem, 5, 1);
        Generation g = initial_generation(tp->problem, NP, ctx);
        CountedStop never(1 << 30);
        ctx.set_stop(&never);
        new_generation(g, tp->problem, Technique::best_1_bin, 1.0, ctx);
        questions = never.asked;
    }
    EXPECT_GT(questions, NP + 1);  // the local search asks too
    for (int allowed : {0, 1, 2, questions / 2, questions - 2, questions - 1}) {
        SCOPED_TRACE(allowed);
        RunContext ctx(tp->problem, 5, 1);
        Generation g = initial_generation(tp->problem, NP, ctx);
        const std::vector<Solution*> members = g.population;
        const std::size_t live = ctx.pool.live();
        CountedStop stop(allowed);
        ctx.set_stop(&stop);
        const Generation next = new_generation(g, tp->problem, Technique::best_1_bin, 1.0, ctx);
        EXPECT_TRUE(next.population.empty());
        EXPECT_EQ(next.best, nullptr);
        EXPECT_EQ(ctx.pool.live(), live);
        EXPECT_EQ(g.population, members);
    }
}

TEST(StopRequest, GivesUpTheInitialGenerationInProgress) {
    const auto tp = testing::load_instance(VARNO_SOURCE_DIR, "P-n16-k8");
    RunContext ctx(tp->problem, 5, 1);
    CountedStop stop(10);
    ctx.set_stop(&stop);
    const Generation g = initial_generation(tp->problem, 48, ctx);
    EXPECT_TRUE(g.population.empty());
    EXPECT_EQ(g.best, nullptr);
    EXPECT_EQ(ctx.pool.live(), 0u);
}

class StoppedRun : public ::testing::Test {
protected:
    void SetUp() override { tp = testing::load_instance(VARNO_SOURCE_DIR, "P-n16-k8"); }

    RunResult run(const StopRequest* stop, int offset) {
        AnnealingParams params;
        params.maxIterations = 3;
        // Kept after the run: the result's records live in its pool.
        ctx = std::make_unique<RunContext>(tp->problem, 2, 1);
        ctx->link = &listener;
        ctx->set_stop(stop);
        OutputFile output = OutputFile::append((dir / "out.csv").string());
        OutputFile report = OutputFile::append((dir / "report.txt").string());
        OutputFile solution = OutputFile::append((dir / "solution.csv").string());
        OutputFile screen = OutputFile::memory();
        RunResult r = DE(tp->problem, RunSettings{Technique::rand_1_bin, params, 2, {}, "E7", 2},
                         RunOutputs{screen, {&output, &report, &solution, nullptr}, &offset}, *ctx);
        output.close();
        report.close();
        solution.close();
        console = screen.take_text();
        return r;
    }
    std::string read(const char* name) const { return testing::read_file(dir / name); }

    // The questions an unstopped run asks until the end of its fifth
    // generation; its files are removed again.
    int questions_for_five_generations() {
        struct Counter final : StopRequest {
            bool requested() const override {
                if (listener->told.size() < 5) ++asked;
                return false;
            }
            const Listener* listener = nullptr;
            mutable int asked = 0;
        } counter;
        counter.listener = &listener;
        run(&counter, 0);
        listener.told.clear();
        for (const char* f : {"out.csv", "report.txt", "solution.csv"}) fs::remove(dir / f);
        return counter.asked;
    }

    std::unique_ptr<testing::TestProblem> tp;
    const testing::TemporaryFolder dir{"varno_stop_"};
    std::string console;
    Listener listener;
    std::unique_ptr<RunContext> ctx;
};

std::vector<int> generation_numbers(const std::string& report) {
    std::vector<int> numbers;
    const std::regex head("Generation: ([0-9]+)\n");
    for (auto it = std::sregex_iterator(report.begin(), report.end(), head); it != std::sregex_iterator(); ++it)
        numbers.push_back(std::stoi((*it)[1].str()));
    return numbers;
}

TEST_F(StoppedRun, EndsWithTheLastCompleteGenerationAndNothingMore) {
    // Stopped in the middle of the sixth generation (the fifth step).
    const int questions = questions_for_five_generations();
    CountedStop stop(questions + 40);
    const RunResult r = run(&stop, 100);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.total_generation, 5);
    ASSERT_NE(r.last.best, nullptr);
    EXPECT_EQ(r.last.number, 5);

    // Told after the start and after each step (after its level's end, for a
    // level's last): generations, best, level.
    ASSERT_EQ(listener.told.size(), 5u);
    for (std::size_t k = 0; k < listener.told.size(); ++k) {
        EXPECT_EQ(listener.told[k].generations, static_cast<int>(k) + 1);
        EXPECT_EQ(listener.told[k].level, k < 3 ? 0 : 1);
    }
    EXPECT_EQ(listener.told.back().best_cost, r.last.best->cost);
    EXPECT_DOUBLE_EQ(listener.told.back().temperature, 0.95);

    // The report holds the five blocks, numbered on from the offset, and no totals.
    const std::string report = read("report.txt");
    EXPECT_EQ(generation_numbers(report), (std::vector<int>{101, 102, 103, 104, 105}));
    // The last block whole: its car count and its empty line.
    EXPECT_TRUE(std::regex_search(report, std::regex("\nTransfer_Car_Number: [0-9]+\n\n$")));
    EXPECT_EQ(report.find("Total_Time"), std::string::npos);
    EXPECT_EQ(read("solution.csv").find("Cost:"), std::string::npos);
    EXPECT_EQ(read("out.csv").find("Total_Time"), std::string::npos);
    EXPECT_EQ(console.find("Total_Time"), std::string::npos);
}

TEST_F(StoppedRun, AskedBeforeTheFirstStepStopsAfterTheInitialBlock) {
    const int NP = 3 * tp->problem.customers_num;
    CountedStop stop(NP);
    const RunResult r = run(&stop, 0);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.total_generation, 1);
    EXPECT_EQ(generation_numbers(read("report.txt")), std::vector<int>{1});
}

TEST_F(StoppedRun, AskedDuringTheInitialGenerationWritesNothing) {
    CountedStop stop(3);
    const RunResult r = run(&stop, 0);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.last.best, nullptr);
    for (const char* f : {"out.csv", "report.txt", "solution.csv"}) EXPECT_EQ(read(f), "") << f;
    EXPECT_EQ(console, "");
}

TEST_F(StoppedRun, RequestNeverMadeChangesNothing) {
    CountedStop never(1 << 30);
    const RunResult asked = run(&never, 0);
    const std::string with_request = testing::mask_times(read("report.txt"));
    // Every generation but the last is one the run goes on from.
    EXPECT_EQ(static_cast<int>(listener.told.size()), asked.total_generation - 1);
    fs::remove(dir / "report.txt");
    const RunResult plain = run(nullptr, 0);
    EXPECT_FALSE(asked.stopped);
    EXPECT_EQ(asked.total_generation, plain.total_generation);
    EXPECT_EQ(with_request, testing::mask_times(read("report.txt")));
}

TEST(Renumbering, OnlyGenerationHeadsChange) {
    const struct {
        const char* line;
        int offset;
        const char* expected;
    } cases[] = {
        {"Generation: 1\n", 40, "Generation: 41\n"},
        {"Generation: 12", 40, "Generation: 52"},
        {"Generation: 7\n", 0, "Generation: 7\n"},
        {"Best solution: 12\n", 40, "Best solution: 12\n"},
        {"Generation: x\n", 40, "Generation: x\n"},
        {"Cost: 1\n", 5, "Cost: 1\n"},
        {"\n", 5, "\n"},
    };
    for (const auto& c : cases) {
        OutputFile out = OutputFile::memory();
        write_renumbered(c.line, c.offset, out);
        EXPECT_EQ(out.take_text(), c.expected) << c.line;
    }
}

}  // namespace
}  // namespace varno
