// varno-kit campaign's command line: the words it hands to parallel (checked
// through --dry-run, hosts included), the job list, and what it refuses
// before anything runs.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "common/setting_table.h"
#include "kit/campaign_run.h"

namespace varno {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::KitResult;
using testing::ScratchDir;
using testing::with;

// Gives varno-kit campaign its command lines and compares the words it would hand to parallel or
// sbatch, the job list it writes and the messages it refuses with. A dry run prints one word a
// line, so lines_of turns its output into a vector that is compared word for word, blanks and
// quotes included. The expected words are put together from a fixed frame, the shared lists local
// and slurm_defaults, and what each case adds, with DIR replaced by a real path. The time limit
// tests look only at the words before the batch script, which sbatch_words_of cuts out. The
// refusals run without --dry-run and check that no job log appeared.
const std::string kit_binary = fs::path(VARNO_KIT_BINARY).lexically_normal().string();
// Normalized by text alone, without looking at the disk, because the words are compared as
// strings. The case varno_named gives VARNO_BINARY as the build spells it and still expects this
// form.
const std::string varno_binary = fs::path(VARNO_BINARY).lexically_normal().string();

// The job options expected of a campaign of the built varno: -A 1 first
// where its help lists -A (the campaign asks it), then the given ones.
std::vector<std::string> traced(const std::vector<std::string>& job_options) {
    const std::string help = testing::shell_output(testing::shell_quoted(varno_binary) + " -h 2>/dev/null");
    if (help.find("\n  -A ") == std::string::npos) return job_options;
    return testing::with({"-A", "1"}, job_options);
}

// campaign --dry-run on P-n16-k8 in a folder no shell word survives: args,
// then options, the instance, and the varno options after "--" when there
// are any.
KitResult dry_run(const ScratchDir& dir, std::vector<std::string> args, const std::vector<std::string>& options,
                  const std::vector<std::string>& varno_options) {
    // add_instance copies the shared-route file and fails when the copy is already there, so this
    // helper can be called once per scratch folder.
    const std::string instance =
        testing::add_instance(dir / testing::awkward_folder, "P-n16-k8",
                              testing::read_file(testing::data_path("P-n16-k8.vrp")), "P-n16-k8", true, false);
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(instance);
    // Without varno options the "--" is left out too, so the cases with an empty list also cover a
    // command line that ends at the instance.
    if (!varno_options.empty()) args.push_back("--");
    args.insert(args.end(), varno_options.begin(), varno_options.end());
    return dir.kit(args);
}

// One case of the parallel suite. In parallel_options the first word is the value of --jobs, since
// the test puts "parallel" and "--jobs" in front itself, and DIR stands for the scratch folder,
// not the campaign folder.
struct DryRun {
    const char* name;
    std::vector<std::string> options;           // between --dir and the instance
    std::vector<std::string> varno_options;     // after --
    std::vector<std::string> parallel_options;  // expected between --resume-failed ... and -q
    std::vector<std::string> job_options;       // expected after run-job's --
};

void PrintTo(const DryRun& c, std::ostream* os) { *os << c.name; }

class CampaignDryRun : public ::testing::TestWithParam<DryRun> {};

TEST_P(CampaignDryRun, PrintsTheWordsGivenToParallel) {
    ScratchDir dir;
    testing::write_file(dir / "ho sts", ":\n");
    const KitResult run =
        dry_run(dir, {"campaign", "--dir", "c d", "--dry-run"}, GetParam().options, GetParam().varno_options);
    ASSERT_EQ(run.exit_code, 0) << run.err;

    const std::string campaign = (dir / "c d").string();
    std::vector<std::string> expected = {"parallel", "--jobs"};
    expected.insert(expected.end(), GetParam().parallel_options.begin(), GetParam().parallel_options.end());
    for (std::string& word : expected) word = testing::replaced(word, "DIR", dir.path().string());
    expected.insert(expected.end(), {"-q", kit_binary, "run-job", "--varno", varno_binary, "{1}", "{2}", "{3}", "--"});
    const std::vector<std::string> job_options = traced(GetParam().job_options);
    expected.insert(expected.end(), job_options.begin(), job_options.end());
    expected.insert(expected.end(), {"::::", campaign + "/jobs.tsv"});
    EXPECT_EQ(testing::lines_of(run.out), expected);
    EXPECT_FALSE(fs::exists(dir / "c d/jobs.log")) << "a dry run runs nothing";
}

// What parallel gets when no option changes it: one job per core, and a job log that
// --resume-failed reads to go on with failed and unstarted jobs. The separator is a backslash and
// a t, two characters, which parallel itself reads as a tab.
const std::vector<std::string> local = {"100%", "--joblog", "DIR/c d/jobs.log", "--resume-failed", "--colsep", "\\t"};

// "-j 1" goes in front of the varno options unless they hold a -j of their own. The search for one
// ends at the first word that is no option: after "x", "-j 4" is passed on but does not count, so
// "-j 1" is still added. With --transfer the instance {3} and its shared-route source {4} go to
// the host, the job folder {1} comes back, and --cleanup removes the copies there.
INSTANTIATE_TEST_SUITE_P(
    Campaign, CampaignDryRun,
    ::testing::Values(
        DryRun{"defaults", {}, {}, local, {"-j", "1"}},
        DryRun{"jobs_and_options",
               {"--jobs", "3"},
               {"-U", "1", "-I", "3"},
               {"3", "--joblog", "DIR/c d/jobs.log", "--resume-failed", "--colsep", "\\t"},
               {"-j", "1", "-U", "1", "-I", "3"}},
        DryRun{"own_j_kept", {}, {"-U", "1", "-j", "4"}, local, {"-U", "1", "-j", "4"}},
        DryRun{"j_after_a_plain_word_is_no_option",
               {},
               {"-U", "1", "x", "-j", "4"},
               local,
               {"-j", "1", "-U", "1", "x", "-j", "4"}},
        DryRun{"hosts", {"--hosts", "ho sts"}, {}, with(local, {"--sshloginfile", "DIR/ho sts"}), {"-j", "1"}},
        DryRun{"hosts_and_transfer",
               {"--hosts", "ho sts", "--transfer"},
               {},
               with(local, {"--sshloginfile", "DIR/ho sts", "--transferfile", "{3}", "--transferfile", "{4}",
                            "--return", "{1}", "--cleanup"}),
               {"-j", "1"}},
        DryRun{"varno_named", {"--varno", VARNO_BINARY}, {}, local, {"-j", "1"}}),
    [](const auto& p) { return std::string(p.param.name); });

// -A 1 is added where varno's help lists -A and the options give no -A of
// their own; an older varno (no -A in its help) runs as before.
TEST(Campaign, AddsATraceWhereVarnoHasOne) {
    struct Case {
        const char* name;
        bool lists_a;
        std::vector<std::string> varno_options;
        std::vector<std::string> job_options;
    };
    const std::vector<Case> cases = {
        {"varno with -A", true, {}, {"-A", "1", "-j", "1"}},
        {"own -A kept", true, {"-A", "0", "-L", "5"}, {"-j", "1", "-A", "0", "-L", "5"}},
        {"own -j and -A", true, {"-j", "2", "-A", "1"}, {"-j", "2", "-A", "1"}},
        {"older varno", false, {"-L", "5"}, {"-j", "1", "-L", "5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const fs::path fake = dir / "fake-varno";
        testing::write_file(fake, std::string("#!/bin/sh\nprintf 'Usage: varno -c TECHNIQUE\\n\\nOptions:\\n") +
                                      "  -G N     a generation budget\\n" +
                                      (c.lists_a ? "  -A N     1: a trace of each run\\n" : "") + "'\n");
        fs::permissions(fake, fs::perms::owner_all);
        std::vector<std::string> args = {
            "campaign", "--dir", "c", "--dry-run", "--varno", fake.string(), testing::data_path("P-n16-k8.vrp")};
        if (!c.varno_options.empty()) args.push_back("--");
        args.insert(args.end(), c.varno_options.begin(), c.varno_options.end());
        const KitResult run = dir.kit(args);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const std::vector<std::string> words = testing::lines_of(run.out);
        const auto dashes = std::find(words.begin(), words.end(), "--");
        ASSERT_NE(dashes, words.end());
        EXPECT_EQ(std::vector<std::string>(dashes + 1, words.end() - 2), c.job_options);
    }
}

// One case of the sbatch suite. Here DIR stands for the campaign folder itself, while in DryRun it
// stands for the scratch folder around it.
struct SlurmDryRun {
    const char* name;
    std::string dir;                          // the campaign folder, in the scratch folder
    std::vector<std::string> options;         // between --dir and the instance
    std::vector<std::string> varno_options;   // after --
    std::vector<std::string> sbatch_options;  // expected after --parsable, DIR standing for the campaign folder
    std::vector<std::string> job_options;     // expected after run-job's --
};

void PrintTo(const SlurmDryRun& c, std::ostream* os) { *os << c.name; }

class CampaignSlurmDryRun : public ::testing::TestWithParam<SlurmDryRun> {};

TEST_P(CampaignSlurmDryRun, PrintsTheWordsGivenToSbatch) {
    ScratchDir dir;
    const KitResult run =
        dry_run(dir, {"campaign", "--dir", GetParam().dir, "--dry-run", "--slurm", "--techniques", "1,4"},
                GetParam().options, GetParam().varno_options);
    ASSERT_EQ(run.exit_code, 0) << run.err;

    const std::string campaign = (dir / GetParam().dir).string();
    std::vector<std::string> expected = {"sbatch", "--parsable"};
    for (const std::string& word : GetParam().sbatch_options)
        expected.push_back(testing::replaced(word, "DIR", campaign));
    expected.insert(expected.end(), {campaign + "/slurm/task.sh", kit_binary, "run-job", "--varno", varno_binary,
                                     "--task-list", campaign + "/slurm/tasks-1.tsv", "--"});
    const std::vector<std::string> job_options = traced(GetParam().job_options);
    expected.insert(expected.end(), job_options.begin(), job_options.end());
    EXPECT_EQ(testing::lines_of(run.out), expected);
    EXPECT_FALSE(fs::exists(dir / GetParam().dir / "slurm/tasks-1.tsv")) << "a dry run submits nothing";
    EXPECT_TRUE(fs::exists(dir / GetParam().dir / "jobs.tsv"));
}

// Slurm sends TERM to the batch shell 120 seconds before the time limit, which leaves a task time
// to stop in order. --requeue lets it be queued again, and append mode keeps the output of its
// earlier start instead of truncating it.
const std::vector<std::string> slurm_defaults = {"--requeue", "--signal=B:TERM@120", "--open-mode=append",
                                                 "--output=DIR/slurm/%A_%a.out"};

// Time limits are rounded up to whole minutes. With -L 60 it is 10 * 61 + 240 = 850 s, or 14:10,
// so 0:15:00. With -L 3600 -j 3 it is 4 * 3601 + 240 = 14644 s, or 4:04:04, so 4:05:00. With -L
// 86400 it is 10 * 86401 + 240 = 864250 s, ten days and 4:10, so 10-00:05:00. The campaign's own
// --time stands before the --sbatch words and is left out when these give a time.
INSTANTIATE_TEST_SUITE_P(
    Campaign, CampaignSlurmDryRun,
    ::testing::Values(SlurmDryRun{"defaults",
                                  "st udy",
                                  {},
                                  {},
                                  with({"--array=1-2", "--job-name=st udy", "--cpus-per-task=1"}, slurm_defaults),
                                  {"-j", "1"}},
                      SlurmDryRun{"jobs_is_the_throttle_and_j_the_cpus",
                                  "c",
                                  {"--jobs", "3"},
                                  {"-U", "1", "-j", "4"},
                                  with({"--array=1-2%3", "--job-name=c", "--cpus-per-task=4"}, slurm_defaults),
                                  {"-U", "1", "-j", "4"}},
                      SlurmDryRun{"sbatch_words_after_the_defaults_as_given",
                                  "c",
                                  {"--sbatch", "--partition=long queue", "--sbatch", "-A", "--sbatch", "my;project",
                                   "--sbatch", "--time=2-00:00:00"},
                                  {},
                                  with(with({"--array=1-2", "--job-name=c", "--cpus-per-task=1"}, slurm_defaults),
                                       {"--partition=long queue", "-A", "my;project", "--time=2-00:00:00"}),
                                  {"-j", "1"}},
                      // -L 60, one run at a time on P-n16-k8: ten rounds of 61 s, and
                      // the margin of 240 s.
                      SlurmDryRun{"budget_sets_the_time_limit",
                                  "c",
                                  {},
                                  {"-L", "60"},
                                  with(with({"--array=1-2", "--job-name=c", "--cpus-per-task=1"}, slurm_defaults),
                                       {"--time=0:15:00"}),
                                  {"-j", "1", "-L", "60"}},
                      // Three side by side make ten runs in four rounds, not 10/3.
                      SlurmDryRun{"budget_in_rounds_of_the_runs_side_by_side",
                                  "c",
                                  {"--sbatch", "--partition=long"},
                                  {"-L", "3600", "-j", "3"},
                                  with(with({"--array=1-2", "--job-name=c", "--cpus-per-task=3"}, slurm_defaults),
                                       {"--time=4:05:00", "--partition=long"}),
                                  {"-L", "3600", "-j", "3"}},
                      SlurmDryRun{"budget_of_days",
                                  "c",
                                  {},
                                  {"-L", "86400"},
                                  with(with({"--array=1-2", "--job-name=c", "--cpus-per-task=1"}, slurm_defaults),
                                       {"--time=10-00:05:00"}),
                                  {"-j", "1", "-L", "86400"}},
                      SlurmDryRun{"time_given_with_a_budget_is_kept",
                                  "c",
                                  {"--sbatch", "-t", "--sbatch", "900"},
                                  {"-L", "60"},
                                  with(with({"--array=1-2", "--job-name=c", "--cpus-per-task=1"}, slurm_defaults),
                                       {"-t", "900"}),
                                  {"-j", "1", "-L", "60"}},
                      SlurmDryRun{"no_budget_no_time_limit",
                                  "c",
                                  {},
                                  {"-L", "0", "-G", "500"},
                                  with({"--array=1-2", "--job-name=c", "--cpus-per-task=1"}, slurm_defaults),
                                  {"-j", "1", "-L", "0", "-G", "500"}},
                      // sbatch reads % in the output path as its own.
                      SlurmDryRun{"percent_in_the_folder",
                                  "100%",
                                  {},
                                  {},
                                  {"--array=1-2", "--job-name=100%", "--cpus-per-task=1", "--requeue",
                                   "--signal=B:TERM@120", "--open-mode=append", "--output=DIR%/slurm/%A_%a.out"},
                                  {"-j", "1"}}),
    [](const auto& p) { return std::string(p.param.name); });

// The words campaign --slurm --dry-run hands sbatch before its batch script.
std::vector<std::string> sbatch_words_of(const KitResult& run) {
    std::vector<std::string> words;
    for (const std::string& word : testing::lines_of(run.out)) {
        const std::string script = "/slurm/task.sh";
        // The size is compared first because the subtraction is unsigned and would wrap around for
        // a word shorter than the script's name. When no word ends in the script, all of them are
        // returned.
        if (word.size() > script.size() && word.substr(word.size() - script.size()) == script) break;
        words.push_back(word);
    }
    return words;
}

TEST(Campaign, TheLargestInstanceSetsTheArraysTimeLimit) {
    ScratchDir dir;
    const std::string p16 = testing::read_file(testing::data_path("P-n16-k8.vrp"));
    const std::string small = testing::add_instance(dir.path(), "P-n16-k8", p16, "P-n16-k8", true, false);
    // Only the header is read: its nodes.
    const std::string large =
        testing::add_instance(dir.path(), "H-n3000-k8", testing::replaced(p16, "DIMENSION : 16", "DIMENSION : 3000"),
                              "P-n16-k8", true, false);
    const std::string broken = testing::add_instance(
        dir.path(), "B-n16-k8", testing::replaced(p16, "DIMENSION : 16", "DIMENSION : many"), "P-n16-k8", true, false);
    const auto time_word = [&](const std::vector<std::string>& instances, const std::string& budget = "60") {
        std::vector<std::string> args = {"campaign", "--dir", "c", "--slurm", "--dry-run", "--techniques", "1"};
        args.insert(args.end(), instances.begin(), instances.end());
        args.insert(args.end(), {"--", "-L", budget, "-j", "2"});
        const KitResult run = dir.kit(args);
        EXPECT_EQ(run.exit_code, 0) << run.err;
        return sbatch_words_of(run).back();
    };
    // Five rounds of 61 s on P-n16-k8; on 3000 nodes a run's initial
    // generation and one trial take longer than the budget: 207 s.
    EXPECT_EQ(time_word({small}), "--time=0:10:00");
    EXPECT_EQ(time_word({small, large}), "--time=0:22:00");
    // An instance whose size cannot be read fails its own job, and counts
    // for nothing here.
    EXPECT_EQ(time_word({broken, small}), "--time=0:10:00");
    // A fraction of a second is a whole second of a run's time: five rounds
    // of 2 s, where 0.5 would have made them 1 s each.
    EXPECT_EQ(time_word({small}, "1.5"), "--time=0:05:00");
    EXPECT_EQ(time_word({small}, "60.5"), "--time=0:10:00");
}

// A time limit from the user, by sbatch words or by the environment, and the warning it leads to.
// The name of the case is also the test's name, so it is limited to letters, digits and
// underscores.
struct GivenTime {
    const char* name;
    std::vector<std::string> sbatch;  // --sbatch words
    const char* environment;          // SBATCH_TIMELIMIT's value; nullptr: unset
    const char* named;                // how the warning names the time given; nullptr: no warning
};

void PrintTo(const GivenTime& c, std::ostream* os) { *os << c.name; }

class CampaignGivenTime : public ::testing::TestWithParam<GivenTime> {};

// With -L 60 on P-n16-k8 the tasks need 0:15:00; a time limit the user gives
// is kept, and one that is shorter warned of.
TEST_P(CampaignGivenTime, IsKeptAndWarnedOfWhenShorterThanTheBudgetNeeds) {
    ScratchDir dir;
    testing::add_instance(dir.path(), "P-n16-k8", testing::read_file(testing::data_path("P-n16-k8.vrp")), "P-n16-k8",
                          true, false);
    std::vector<std::string> args;
    // Run through env, so that a SBATCH_TIMELIMIT set where the tests run cannot change a case: it
    // is either removed or set to the case's value.
    if (GetParam().environment == nullptr)
        args = {"-u", "SBATCH_TIMELIMIT"};
    else
        args = {std::string("SBATCH_TIMELIMIT=") + GetParam().environment};
    args.insert(args.end(), {VARNO_KIT_BINARY, "campaign", "--dir", "c", "--slurm", "--dry-run", "--techniques", "1"});
    for (const std::string& word : GetParam().sbatch) args.insert(args.end(), {"--sbatch", word});
    args.insert(args.end(), {"P-n16-k8.vrp", "--", "-L", "60"});
    const KitResult run = dir.run("/usr/bin/env", args);
    ASSERT_EQ(run.exit_code, 0) << run.err;

    std::vector<std::string> expected = {"sbatch", "--parsable", "--array=1-1", "--job-name=c", "--cpus-per-task=1"};
    for (const std::string& word : slurm_defaults)
        expected.push_back(testing::replaced(word, "DIR", (dir / "c").string()));
    // The user's words follow the defaults unchanged, and no --time is expected from the campaign
    // although -L 60 is given. This holds for a time from the environment too, because a --time
    // word would override it.
    expected.insert(expected.end(), GetParam().sbatch.begin(), GetParam().sbatch.end());
    EXPECT_EQ(sbatch_words_of(run), expected) << "no time limit of the campaign's own";
    if (GetParam().named == nullptr) {
        EXPECT_EQ(run.err, "");
    } else {
        // The whole text is compared, so its numbers are pinned as well: 10 rounds of 61 s and 240
        // s are 850 s, rounded up to 0:15:00.
        EXPECT_EQ(run.err, std::string("varno-kit: ") + GetParam().named +
                               " is shorter than the 0:15:00 that -L 60 needs (10 rounds of runs side by side, each "
                               "of at most 61 s, and 240 s for the start-up, the last writes and Slurm's signal): a "
                               "task still running then stops at a checkpoint, to go on when the campaign is "
                               "submitted again\n");
    }
}

// The cases follow Slurm's ways of writing a time: "10" is minutes, "14:00" minutes and seconds,
// "1-0" days and hours. 14:01 counts as 15 minutes and is enough, 14:00 is not. A short "-t5" is
// named in the warning as --time=5. In the last case the 10 from the environment would be too
// short, but the word --time=20 goes before it, so nothing is warned of.
INSTANTIATE_TEST_SUITE_P(Campaign, CampaignGivenTime,
                         ::testing::Values(GivenTime{"shorter", {"--time=10"}, nullptr, "--time=10"},
                                           GivenTime{"shorter_by_a_minute", {"--time=14:00"}, nullptr, "--time=14:00"},
                                           // Slurm rounds seconds up to the minute.
                                           GivenTime{"as_long_once_rounded_up", {"--time=14:01"}, nullptr, nullptr},
                                           GivenTime{"as_long", {"--time=0:15:00"}, nullptr, nullptr},
                                           GivenTime{"longer_in_days", {"-t", "1-0"}, nullptr, nullptr},
                                           GivenTime{"the_last_one_counts", {"--time=1-0", "-t5"}, nullptr, "--time=5"},
                                           GivenTime{"unlimited", {"--time=UNLIMITED"}, nullptr, nullptr},
                                           // sbatch's to refuse.
                                           GivenTime{"unreadable", {"--time=soon"}, nullptr, nullptr},
                                           GivenTime{"from_the_environment", {}, "10", "SBATCH_TIMELIMIT=10"},
                                           GivenTime{"words_before_the_environment", {"--time=20"}, "10", nullptr}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Campaign, JobListHoldsEachJobWithItsSharedRouteSource) {
    ScratchDir dir;
    const fs::path folder = dir / testing::awkward_folder;
    const std::string p16 = testing::read_file(testing::data_path("P-n16-k8.vrp"));
    const std::string both = testing::add_instance(folder, "B-n16-k8", p16, "P-n16-k8", true, true);
    const std::string sol = testing::add_instance(folder, "S-n16-k8", p16, "P-n16-k8", false, true);
    const std::string neither = testing::add_instance(folder, "N-n16-k8", p16, "P-n16-k8", false, false);
    // The techniques are given out of order and one of them twice; the list must hold each once,
    // in rising order. The instances keep the order of the command line, which is not alphabetical
    // here.
    const KitResult run = dir.kit({"campaign", "--dir", "c", "--dry-run", "--techniques", "4,2,4", neither, both, sol});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string jobs = (dir / "c/jobs/").string();
    const std::string at = folder.string() + "/";
    // Four columns parted by tabs: job folder, technique, instance, shared-route source. With both
    // files present NAME_Gurobi.txt is taken before NAME.sol. Without either the last column is
    // empty but its tab stays, so that every line has the same number of columns.
    EXPECT_EQ(testing::read_file(dir / "c/jobs.tsv"),
              jobs + "N-n16-k8-c2\t2\t" + neither + "\t\n" +                                //
                  jobs + "N-n16-k8-c4\t4\t" + neither + "\t\n" +                            //
                  jobs + "B-n16-k8-c2\t2\t" + both + "\t" + at + "B-n16-k8_Gurobi.txt\n" +  //
                  jobs + "B-n16-k8-c4\t4\t" + both + "\t" + at + "B-n16-k8_Gurobi.txt\n" +  //
                  jobs + "S-n16-k8-c2\t2\t" + sol + "\t" + at + "S-n16-k8.sol\n" +          //
                  jobs + "S-n16-k8-c4\t4\t" + sol + "\t" + at + "S-n16-k8.sol\n");
}

// A command line the campaign must turn down. The exit code tells the two kinds apart: 2 for words
// that are wrong in themselves, 1 for words that are well formed but name something that is
// missing or clashes.
struct Refusal {
    const char* name;
    std::vector<std::string> args;  // after "campaign --dir c"; INSTANCE stands for a readable instance
    int exit_code;
    std::string message;  // in standard error
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class CampaignRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(CampaignRefuses, BeforeRunningAnything) {
    ScratchDir dir;
    testing::add_instance(dir.path(), "P-n16-k8", testing::read_file(testing::data_path("P-n16-k8.vrp")), "P-n16-k8",
                          true, false);
    fs::create_directories(dir / "other");
    // A second instance with the same file name in another folder. Job folders are named by
    // instance and technique, so both would claim c/jobs/P-n16-k8-c1.
    fs::copy_file(testing::data_path("P-n16-k8.vrp"), dir / "other/P-n16-k8.vrp");
    std::vector<std::string> args = {"campaign", "--dir", "c"};
    // Only a word that is INSTANCE as a whole is exchanged. The path is relative, and the messages
    // are expected to repeat it that way.
    for (const std::string& word : GetParam().args) args.push_back(word == "INSTANCE" ? "P-n16-k8.vrp" : word);
    const KitResult run = dir.kit(args);
    EXPECT_EQ(run.exit_code, GetParam().exit_code);
    EXPECT_THAT(run.err, HasSubstr(GetParam().message));
    // There is no --dry-run in these command lines, so one accepted by mistake would start the
    // campaign and leave this log.
    EXPECT_FALSE(fs::exists(dir / "c/jobs.log"));
}

INSTANTIATE_TEST_SUITE_P(
    Campaign, CampaignRefuses,
    ::testing::Values(
        Refusal{"missing_instance",
                {"INSTANCE", "nowhere.vrp"},
                1,
                "varno-kit: nowhere.vrp: cannot open: No such file or directory\n"},
        Refusal{"same_name_twice",
                {"INSTANCE", "other/P-n16-k8.vrp"},
                1,
                "other/P-n16-k8.vrp: the instance name P-n16-k8 is taken by P-n16-k8.vrp"},
        Refusal{"missing_hosts_file", {"--hosts", "nohosts", "INSTANCE"}, 1, "nohosts: cannot open"},
        Refusal{"varno_not_there", {"--varno", "./novarno", "INSTANCE"}, 1, "./novarno: not an executable program"},
        Refusal{"no_instance", {"--techniques", "1"}, 2, "INSTANCE is required"},
        Refusal{"bad_technique", {"--techniques", "1,5", "INSTANCE"}, 2, "'5' is not a technique"},
        Refusal{"empty_technique", {"--techniques", "1,,2", "INSTANCE"}, 2, "'' is not a technique"},
        Refusal{"jobs_zero", {"--jobs", "0", "INSTANCE"}, 2, "--jobs"},
        Refusal{"transfer_without_hosts", {"--transfer", "INSTANCE"}, 2, "--transfer requires --hosts"},
        Refusal{
            "technique_in_varno_options", {"INSTANCE", "--", "-U", "1", "-c", "2"}, 2, "the campaign sets -c itself"},
        Refusal{"instance_in_varno_options", {"INSTANCE", "--", "-f", "x.vrp"}, 2, "the campaign sets -f itself"},
        Refusal{"option_without_value", {"INSTANCE", "--", "-U"}, 2, "the varno option -U needs a value"},
        Refusal{"replacement_string_in_options", {"INSTANCE", "--", "-U", "{}"}, 2, "parallel would rewrite '{}'"},
        Refusal{"resume_in_varno_options", {"INSTANCE", "--", "-r", "0"}, 2, "the campaign sets -r itself"},
        Refusal{"sbatch_without_slurm", {"--sbatch", "-p", "INSTANCE"}, 2, "--sbatch requires --slurm"},
        Refusal{"wait_without_slurm", {"--wait", "INSTANCE"}, 2, "--wait requires --slurm"},
        Refusal{"slurm_and_hosts", {"--slurm", "--hosts", "h", "INSTANCE"}, 2, "--hosts excludes --slurm"},
        Refusal{"array_of_its_own",
                {"--slurm", "--sbatch", "--array=1-9", "INSTANCE"},
                2,
                "--sbatch --array=1-9: the campaign sets the array itself"},
        Refusal{"short_array_of_its_own", {"--slurm", "--sbatch", "-a", "INSTANCE"}, 2, "the campaign sets the array"},
        Refusal{"script_of_its_own",
                {"--slurm", "--sbatch", "--wrap=sleep 1", "INSTANCE"},
                2,
                "the campaign gives sbatch its own batch script"},
        Refusal{"bad_budget_for_the_time_limit",
                {"--slurm", "INSTANCE", "--", "-L", "1m"},
                2,
                "the varno option -L takes a number of seconds"},
        Refusal{"bad_j_for_the_cpus",
                {"--slurm", "INSTANCE", "--", "-j", "x"},
                2,
                "the varno option -j takes a positive number of runs"}),
    [](const auto& p) { return std::string(p.param.name); });

// The options a campaign sets itself are those the settings' table keeps out
// of a campaign's hands, every one of them.
TEST(Campaign, RefusesEachOptionTheSettingsTableKeepsForItself) {
    ScratchDir dir;
    testing::add_instance(dir.path(), "P-n16-k8", testing::read_file(testing::data_path("P-n16-k8.vrp")), "P-n16-k8",
                          true, false);
    for (const SettingSpec& s : setting_table) {
        if (s.campaign) continue;
        const std::string option = std::string("-") + s.letter;
        SCOPED_TRACE(option);
        const KitResult run = dir.kit({"campaign", "--dir", "c", "P-n16-k8.vrp", "--", "-U", "1", option, "1"});
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_THAT(run.err, HasSubstr("the campaign sets " + option + " itself"));
        EXPECT_FALSE(fs::exists(dir / "c/jobs.log"));
    }
}

TEST(Campaign, WithoutParallelSaysHowToInstallIt) {
    ScratchDir dir;
    testing::add_instance(dir.path(), "P-n16-k8", testing::read_file(testing::data_path("P-n16-k8.vrp")), "P-n16-k8",
                          true, false);
    // The PATH without programs hides parallel even where it is installed. varno-kit itself still
    // starts, because env is given its path and does not have to search for it.
    const KitResult run =
        dir.run("/usr/bin/env", {"PATH=/nonexistent", VARNO_KIT_BINARY, "campaign", "--dir", "c", "P-n16-k8.vrp"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err,
              "varno-kit: GNU parallel is not installed: install the Debian package 'parallel' (apt-get install "
              "parallel, or bash scripts/setup.sh --kit in the project folder)\n");
}

TEST(Campaign, WithoutSbatchSaysHowToGetIt) {
    ScratchDir dir;
    testing::add_instance(dir.path(), "P-n16-k8", testing::read_file(testing::data_path("P-n16-k8.vrp")), "P-n16-k8",
                          true, false);
    const KitResult run = dir.run(
        "/usr/bin/env", {"PATH=/nonexistent", VARNO_KIT_BINARY, "campaign", "--dir", "c", "--slurm", "P-n16-k8.vrp"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err,
              "varno-kit: Slurm's sbatch is not on PATH: run the campaign on a login node of the cluster (after "
              "'module load slurm' where the site uses modules), or install Slurm's commands (Debian package "
              "'slurm-client': apt-get install slurm-client)\n");
    EXPECT_FALSE(fs::exists(dir / "c/slurm/arrays.tsv"));
}

// Each job's folder is a line of the job list: a folder named with a line
// end would be read back as jobs in folders outside the campaign's.
TEST(Campaign, RefusesAFolderWhosePathHoldsALineEndOrATab) {
    ScratchDir dir;
    testing::add_instance(dir.path(), "P-n16-k8", testing::read_file(testing::data_path("P-n16-k8.vrp")), "P-n16-k8",
                          true, false);
    for (const std::string folder : {"nl\ndir", "cr\rdir", "tab\tdir", "sub/nl\n/dir"}) {
        for (const bool slurm : {false, true}) {
            SCOPED_TRACE(folder + (slurm ? " --slurm" : ""));
            std::vector<std::string> args = {"campaign", "--dir", folder, "--dry-run"};
            if (slurm) args.push_back("--slurm");
            args.push_back("P-n16-k8.vrp");
            const KitResult run = dir.kit(args);
            EXPECT_EQ(run.exit_code, 1);
            EXPECT_THAT(run.err, HasSubstr("a tab or a line end in the campaign folder's path is not supported"));
            EXPECT_FALSE(fs::exists(dir / folder));
            EXPECT_FALSE(fs::exists(dir / "sub"));
        }
    }
}

TEST(Campaign, SlurmRefusesAFolderWhosePathHoldsABackslash) {
    ScratchDir dir;
    testing::add_instance(dir.path(), "P-n16-k8", testing::read_file(testing::data_path("P-n16-k8.vrp")), "P-n16-k8",
                          true, false);
    // The literal holds one backslash, which Linux allows in a folder name. In an output path
    // sbatch takes it as the sign to leave % symbols alone, so %A_%a would no longer give each
    // task a file of its own. The dry run must refuse it as well.
    const KitResult run = dir.kit({"campaign", "--dir", "back\\slash", "--slurm", "--dry-run", "P-n16-k8.vrp"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_THAT(run.err, HasSubstr("a backslash in the campaign folder's path keeps sbatch from naming each task's "
                                   "output file"));
}

TEST(Campaign, HelpShowsTheCampaignAndTableButNotTheJobRunner) {
    ScratchDir dir;
    const KitResult top = dir.kit({"--help"});
    EXPECT_THAT(top.out, HasSubstr("\n  campaign "));
    EXPECT_THAT(top.out, HasSubstr("\n  table "));
    // run-job is what parallel and the batch script call, not the user, so the help keeps silent
    // about it although the subcommand exists.
    EXPECT_THAT(top.out, ::testing::Not(HasSubstr("run-job")));
    for (const char* name : {"campaign", "table"}) {
        const KitResult help = dir.kit({name, "--help"});
        EXPECT_EQ(help.exit_code, 0);
        EXPECT_THAT(help.out, HasSubstr(std::string("Example: varno-kit ") + name + " "));
    }
}

TEST(Campaign, TableRefusesAFolderWithoutJobList) {
    ScratchDir dir;
    const KitResult run = dir.kit({"table", "."});
    EXPECT_EQ(run.exit_code, 1);
    // The path in the message is the folder as it was given, "." here, joined with the job list's
    // name.
    EXPECT_EQ(run.err, "varno-kit: ./jobs.tsv: cannot open: not a campaign folder (no job list)\n");
}

}  // namespace
}  // namespace varno
