/*
 * Runs the built program through the shell in throwaway folders and compares its console text,
 * exit code and the files it leaves; one last test calls the option parser in-process instead. The
 * process tests share a cycle: a Workdir puts the sample files in place, run() feeds the words and
 * standard input and returns an Outcome, and the test compares that with text assembled from the
 * constants below. Expected texts are exact to the byte, so they also fix the order in which the
 * program reads options, opens files and prints. Settings that the start-up text does not show are
 * read from the RunConfig that parse() fills.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/cli.h"
#include "common/fatal_error.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/shell.h"
#include "support/temporary_folder.h"

namespace varno {
namespace {

namespace fs = std::filesystem;

using testing::read_file;
using testing::write_file;

// What one invocation left behind. The code stays -1 until run() has decoded the status, so an
// Outcome that was never filled equals neither of the codes expected here, 0 and 1.
struct Outcome {
    std::string out;
    std::string err;
    int code = -1;
};

// A fresh working directory holding data/tiny.vrp, data/tiny_Gurobi.txt and
// data/wrong_type.vrp; removed with everything the program wrote there.
class Workdir : public testing::TemporaryFolder {
public:
    Workdir() : TemporaryFolder("varno_cli_") {
        // The data folder has to exist first, because copy_file creates no parent folders.
        fs::create_directory(path() / "data");
        // Copies under data/ let the tests pass short relative paths, which matters because the
        // program repeats paths in its messages ("File data/none was not found.") and derives its
        // fixed name from one.
        for (const char* name : {"tiny.vrp", "tiny_Gurobi.txt", "wrong_type.vrp"})
            fs::copy_file(testing::source_path(std::string("tests/fixtures/instances/") + name),
                          path() / "data" / name);
    }

    // Runs the program here with the given words and standard input.
    Outcome run(const std::vector<std::string>& args, const std::string& input = "") const {
        // Written on each run, also when empty: the dialogue then meets the end of its input
        // instead of waiting at a terminal. A file can also carry the NUL byte of one dialogue
        // case, which no shell command word could.
        write_file(path() / ".stdin", input);
        // The redirections name files relative to the working folder, the same three that are
        // written and read here through path(). Their names start with a dot and stay clear of the
        // output folder whose existence some tests check.
        const std::string command = testing::command_in(path(), VARNO_BINARY, args) + " < .stdin > .stdout 2> .stderr";
        // system() gives a status in the platform's own encoding, not the exit code itself;
        // exit_code_of below does the conversion.
        const int status = std::system(command.c_str());
        Outcome o;
        o.out = read_file(path() / ".stdout");
        o.err = read_file(path() / ".stderr");
        o.code = testing::exit_code_of(status);
        return o;
    }
};

// Compared byte for byte: the first rule of equals signs ends in a space before its line end, the
// second does not. An editor that strips blanks at line ends leaves this intact only because the
// space stands inside the literal.
const std::string banner =
    "=================================================================== \n"
    "                           VARNO for CVRP\n"
    "===================================================================\n\n"
    "DE technique:\n    1 - DE/rand/1/bin\n    2 - DE/rand/1/exp\n    3 - DE/best/1/bin\n    4 - DE/best/1/exp\n";

// What reading data/tiny.vrp prints, transfer car included.
const std::string tiny_lines =
    "Parsed 2 items.\nheader->vehicles_num=2\nheader->best_solution_value=40\nheader->customers_num=5\n"
    "transfer_cost_once= 5\n";

// Builds the block that closes a successful start. Only the technique and the seed vary; NP 15
// belongs to data/tiny.vrp (the P-n16-k8 run of the end-to-end test prints 48), so the block does
// not fit other instances.
std::string parameter_block(const std::string& technique, int seed = 1) {
    return "\nVARNO Parameters:\n- Technique: " + technique +
           "\n- NP: 15\n- F: 0.7\n- CR: 0.7\n- Penalty: 100.00\n- Seed: " + std::to_string(seed) + "\n\n";
}

// Short annealing settings, so that the runs after a successful start are quick.
const std::vector<std::string> quick = {"-I", "1", "-U", "0"};

// Appends the settings at the end, so it suits only word lists that are read to their end. After a
// lone "-F" the added "-I" would become its value, and after a word without '-' the settings would
// be ignored; the case with "stop" therefore places them by hand.
std::vector<std::string> with_quick(std::vector<std::string> args) {
    args.insert(args.end(), quick.begin(), quick.end());
    return args;
}

// One row of the console table: the words and the input that go in, the text and the exit code
// that must come out.
struct CliCase {
    const char* name;
    std::vector<std::string> args;
    // Read by the dialogue, which starts when there are no words at all. The row with a NUL byte
    // joins it as a char, since a plain literal converted to a string would end at that byte.
    std::string input;
    // The complete output when code is 1, but only its beginning when code is 0, because timings
    // and costs of the runs follow.
    std::string expected;
    int code;  // 0: a successful start, only the start-up output is compared
};

// Each of these is the whole output when an option's value is refused, since that happens before
// anything else is printed. This one has a second use: without -c the start goes on as far as "-
// Technique: " and only then ends with the same line.
const std::string bad_technique = "[ERROR]: Bad DE technique.\n";
const std::string missing_f = "[ERROR]: Missing instance file (-f).\n";
const std::string bad_j = "[ERROR]: Bad number of parallel runs.\n";
const std::string bad_k = "[ERROR]: Bad checkpoint interval.\n";
const std::string bad_r = "[ERROR]: Bad resume choice.\n";
const std::string bad_g = "[ERROR]: Bad generation budget.\n";
const std::string bad_l = "[ERROR]: Bad time budget.\n";
const std::string bad_a = "[ERROR]: Bad trace choice.\n";
const std::string bad_v = "[ERROR]: Bad number of vehicles.\n";

TEST(CommandLine, ConsoleTextAndExitCode) {
    const std::string tiny = "data/tiny.vrp";
    const std::string shared = "data/tiny_Gurobi.txt";
    // The fixed name comes from the shared-route path: "data/tiny_Gurobi.txt" gives "tiny",
    // without its folder and without "_Gurobi.txt".
    const std::string start = "fixedfilename= tiny\n" + tiny_lines;
    // Words are taken in pairs from left to right and the first failure ends the program, so the
    // order inside a row matters. "-c 5 -f nowhere.vrp" reports the technique, while "-f
    // nowhere.vrp -c 5" reports the file. In "-x -c -c 2" the unknown -x takes the first "-c" as
    // its value, and the pair "-c 2" then selects DE/rand/1/exp. "-h x" is likewise a pair with an
    // unknown option, which leaves -f missing.
    const CliCase cases[] = {
        {"dialogue: not a number", {}, "abc\n", banner + "\nTechnique: [ERROR]: IO error.\n", 1},
        {"dialogue: no input at all", {}, "", banner + "\nTechnique: [ERROR]: IO error.\n", 1},
        {"dialogue: 7 is refused, 3 accepted",
         {},
         "7\n3\n" + tiny + "\n" + shared + "\n",
         banner + "\nTechnique: Wrong option!\n\nTechnique: Instance file: Shared-route file: " + start +
             parameter_block("DE/best/1/bin"),
         0},
        {"dialogue: no instance word", {}, "3\n", banner + "\nTechnique: Instance file: [ERROR]: IO error.\n", 1},
        {"dialogue: instance not found",
         {},
         "1 nowhere.vrp\n",
         banner + "\nTechnique: Instance file: File nowhere.vrp was not found.\nAborting...\n",
         1},
        {"dialogue: a NUL byte ends the file name",
         {},
         std::string("1 nowhere") + '\0' + ".vrp\n",
         banner + "\nTechnique: Instance file: File nowhere was not found.\nAborting...\n",
         1},
        {"dialogue: no shared-route word",
         {},
         "2\n" + tiny + "\n",
         banner + "\nTechnique: Instance file: Shared-route file: [ERROR]: IO error.\n",
         1},
        {"dialogue: shared-route file not found",
         {},
         "2\n" + tiny + "\nnowhere_Gurobi.txt\n",
         banner +
             "\nTechnique: Instance file: Shared-route file: File nowhere_Gurobi.txt was not found.\nAborting...\n",
         1},
        {"-c 0 stops before later options", {"-c", "0", "-f", "nowhere.vrp"}, "", bad_technique, 1},
        {"-c 5 stops before later options", {"-c", "5", "-f", "nowhere.vrp"}, "", bad_technique, 1},
        {"a missing -f file stops before -c",
         {"-f", "nowhere.vrp", "-c", "5"},
         "",
         "File nowhere.vrp was not found.\nAborting...\n",
         1},
        {"missing -F file",
         {"-c", "1", "-f", tiny, "-F", "data/none"},
         "",
         "File data/none was not found.\nAborting...\n",
         1},
        {"no -f", {"-c", "1", "-F", shared}, "", missing_f, 1},
        {"no -F", {"-c", "1", "-f", tiny}, "", "[ERROR]: Missing shared-route file (-F).\n", 1},
        {"neither file: -f is reported first", {"-c", "1"}, "", missing_f, 1},
        {"no -c: stops in the parameter block",
         {"-f", tiny, "-F", shared},
         "",
         start + "\nVARNO Parameters:\n- Technique: " + bad_technique,
         1},
        {"first word without '-': nothing is read", {"go", "-c", "1", "-f", tiny, "-F", shared}, "", missing_f, 1},
        {"option word without value", {"-c", "1", "-f", tiny, "-F"}, "", "[ERROR]: Option -F needs a value.\n", 1},
        {"unknown option without value", {"-x"}, "", "[ERROR]: Option -x needs a value.\n", 1},
        {"-h among other words is an unknown option", {"-h", "x"}, "", missing_f, 1},
        {"unknown option is skipped with its value", with_quick({"-x", "-c", "-c", "2", "-f", tiny, "-F", shared}), "",
         start + parameter_block("DE/rand/1/exp"), 0},
        {"words after the first without '-' are ignored",
         {"-c", "4", "-f", tiny, "-F", shared, "-I", "1", "-U", "0", "stop", "-c", "0"},
         "",
         start + parameter_block("DE/best/1/exp"),
         0},
        {"-S 7 shows in the Seed line", with_quick({"-c", "1", "-S", "7", "-f", tiny, "-F", shared}), "",
         start + parameter_block("DE/rand/1/bin", 7), 0},
        {"the later -f is read", with_quick({"-c", "1", "-f", "data/wrong_type.vrp", "-f", tiny, "-F", shared}), "",
         start + parameter_block("DE/rand/1/bin"), 0},
        {"a shared-route path in a folder loses the mark", with_quick({"-c", "1", "-f", tiny, "-F", "./" + shared}), "",
         start + parameter_block("DE/rand/1/bin"), 0},
        {"-j 0", {"-j", "0", "-c", "1", "-f", tiny, "-F", shared}, "", bad_j, 1},
        {"-j -2", {"-c", "1", "-f", tiny, "-F", shared, "-j", "-2"}, "", bad_j, 1},
        {"-j x", {"-c", "1", "-f", tiny, "-F", shared, "-j", "x"}, "", bad_j, 1},
        {"-j 2x", {"-c", "1", "-f", tiny, "-F", shared, "-j", "2x"}, "", bad_j, 1},
        {"-j +2", {"-c", "1", "-f", tiny, "-F", shared, "-j", "+2"}, "", bad_j, 1},
        {"-j empty", {"-c", "1", "-f", tiny, "-F", shared, "-j", ""}, "", bad_j, 1},
        {"-j beyond an int", {"-c", "1", "-f", tiny, "-F", shared, "-j", "2147483648"}, "", bad_j, 1},
        {"a bad -j stops before later options", {"-j", "0", "-f", "nowhere.vrp"}, "", bad_j, 1},
        {"-K -1", {"-c", "1", "-K", "-1", "-f", tiny, "-F", shared}, "", bad_k, 1},
        {"-K 1.5", {"-c", "1", "-K", "1.5", "-f", tiny, "-F", shared}, "", bad_k, 1},
        {"-K empty", {"-c", "1", "-f", tiny, "-F", shared, "-K", ""}, "", bad_k, 1},
        {"-r 2", {"-c", "1", "-r", "2", "-f", tiny, "-F", shared}, "", bad_r, 1},
        {"-r yes", {"-c", "1", "-r", "yes", "-f", tiny, "-F", shared}, "", bad_r, 1},
        {"-r -1", {"-c", "1", "-r", "-1", "-f", tiny, "-F", shared}, "", bad_r, 1},
        {"-G -5", {"-c", "1", "-G", "-5", "-f", tiny, "-F", shared}, "", bad_g, 1},
        {"-G 1e3", {"-c", "1", "-G", "1e3", "-f", tiny, "-F", shared}, "", bad_g, 1},
        {"-G beyond an int", {"-c", "1", "-G", "2147483648", "-f", tiny, "-F", shared}, "", bad_g, 1},
        {"-L 2h", {"-c", "1", "-L", "2h", "-f", tiny, "-F", shared}, "", bad_l, 1},
        {"-L -1", {"-c", "1", "-L", "-1", "-f", tiny, "-F", shared}, "", bad_l, 1},
        {"-A 2", {"-c", "1", "-A", "2", "-f", tiny, "-F", shared}, "", bad_a, 1},
        {"-A on", {"-c", "1", "-A", "on", "-f", tiny, "-F", shared}, "", bad_a, 1},
        {"-L 1e3", {"-c", "1", "-L", "1e3", "-f", tiny, "-F", shared}, "", bad_l, 1},
        {"-L 0.5.0", {"-c", "1", "-L", "0.5.0", "-f", tiny, "-F", shared}, "", bad_l, 1},
        {"-L .", {"-c", "1", "-L", ".", "-f", tiny, "-F", shared}, "", bad_l, 1},
        {"-L beyond an int", {"-c", "1", "-L", "2147483648", "-f", tiny, "-F", shared}, "", bad_l, 1},
        {"-L 0.5", with_quick({"-c", "1", "-L", "0.5", "-f", tiny, "-F", shared}), "",
         start + parameter_block("DE/rand/1/bin"), 0},
        {"-V 0", {"-c", "1", "-V", "0", "-f", tiny, "-F", shared}, "", bad_v, 1},
        {"-V -3", {"-c", "1", "-f", tiny, "-F", shared, "-V", "-3"}, "", bad_v, 1},
        {"-V 2.5", {"-c", "1", "-f", tiny, "-F", shared, "-V", "2.5"}, "", bad_v, 1},
        {"a bad -V stops before later options", {"-V", "x", "-f", "nowhere.vrp"}, "", bad_v, 1},
        {"-V 1: fewer vehicles than shared routes", with_quick({"-c", "1", "-V", "1", "-f", tiny, "-F", shared}), "",
         "fixedfilename= tiny\nParsed 2 items.\nheader->vehicles_num=1\n", 0},
        {"-V 3 is the fleet the header shows", with_quick({"-c", "1", "-V", "3", "-f", tiny, "-F", shared}), "",
         "fixedfilename= tiny\nParsed 2 items.\nheader->vehicles_num=3\nheader->best_solution_value=40\n"
         "header->customers_num=5\ntransfer_cost_once= 5\n" +
             parameter_block("DE/rand/1/bin"),
         0},
        {"a bad -K stops before later options", {"-K", "x", "-f", "nowhere.vrp"}, "", bad_k, 1},
        {"checkpoint and budget options",
         with_quick({"-c", "1", "-K", "0", "-r", "1", "-G", "5", "-L", "0", "-f", tiny, "-F", shared}), "",
         start + parameter_block("DE/rand/1/bin"), 0},
        {"-j 3 runs", with_quick({"-c", "1", "-j", "3", "-f", tiny, "-F", shared}), "",
         start + parameter_block("DE/rand/1/bin"), 0},
        {"-j above the ten runs", with_quick({"-c", "1", "-j", "2147483647", "-f", tiny, "-F", shared}), "",
         start + parameter_block("DE/rand/1/bin"), 0},
        {"instance errors come after the fixedfilename line",
         {"-c", "1", "-f", "data/wrong_type.vrp", "-F", shared},
         "",
         "fixedfilename= tiny\nParsed 2 items.\nheader->vehicles_num=2\nheader->best_solution_value=20\n"
         "[ERROR]: The instance is not for the CVRP problem.\n",
         1},
    };
    for (const CliCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each row, so that nothing a run wrote can reach the next one; one row
        // even asks to resume with -r 1.
        Workdir dir;
        const Outcome o = dir.run(c.args, c.input);
        // EXPECT instead of ASSERT, so that a failing row does not hide the rows after it.
        EXPECT_EQ(o.code, c.code);
        // Refusals are printed on standard output as well, so this stream stays empty also when
        // the exit code is 1.
        EXPECT_EQ(o.err, "");
        // Cuts the output to the length of the expected text. substr(0, n) on a shorter output
        // returns all of it, so a start that breaks off early shows up as a difference and not as
        // an exception. The -V 1 row uses this to compare nothing after the vehicles_num line.
        if (c.code == 0)
            EXPECT_EQ(o.out.substr(0, c.expected.size()), c.expected);
        else
            EXPECT_EQ(o.out, c.expected);
    }
}

TEST(CommandLine, SharedRoutePathWithoutFolderStaysWhole) {
    Workdir dir;
    // Placed directly in the working folder so that the -F word can go without a slash; the same
    // file reached through data/ prints "tiny".
    fs::copy_file(dir.path() / "data/tiny_Gurobi.txt", dir.path() / "tiny_Gurobi.txt");
    const Outcome o = dir.run(with_quick({"-c", "1", "-f", "data/tiny.vrp", "-F", "tiny_Gurobi.txt"}));
    EXPECT_EQ(o.code, 0);
    // rfind with position 0 tries a match only at the start, so this is a prefix test.
    EXPECT_EQ(o.out.rfind("fixedfilename= tiny_Gurobi.txt\n", 0), 0u) << o.out;
}

// A name is written into lines (the summary line, an output file's first
// line): one holding a line end would split them, so it is refused before
// anything is written.
TEST(CommandLine, ANameWithALineEndIsRefused) {
    // Covers both line-end characters, \n and \r, in the shared-route name, and \n in the instance
    // name, where the message names the other file.
    const struct {
        const char* instance;
        const char* shared;
        const char* message;
    } cases[] = {
        {"tiny.vrp", "sh\nared_Gurobi.txt",
         "[ERROR]: Bad file name: the shared-route file's name holds a line end.\n"},
        {"tiny.vrp", "shared\r_Gurobi.txt",
         "[ERROR]: Bad file name: the shared-route file's name holds a line end.\n"},
        {"ti\nny.vrp", "tiny_Gurobi.txt", "[ERROR]: Bad file name: the instance file's name holds a line end.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shared);
        Workdir dir;
        // The oddly named copies get a folder of their own, leaving data/ as the constructor made
        // it.
        fs::create_directory(dir.path() / "in");
        // Both files really exist under the names passed below. Without them the program would
        // also exit with 1, but for a file that was not found, and the name check would go
        // untested.
        fs::copy_file(dir.path() / "data/tiny.vrp", dir.path() / "in" / c.instance);
        fs::copy_file(dir.path() / "data/tiny_Gurobi.txt", dir.path() / "in" / c.shared);
        const Outcome o = dir.run(with_quick(
            {"-c", "1", "-f", std::string("in/") + c.instance, "-F", std::string("in/") + c.shared}));
        EXPECT_EQ(o.code, 1);
        // Equality, not a prefix: not even the fixedfilename line, which would itself be split by
        // such a name, may come before the message.
        EXPECT_EQ(o.out, c.message);
        EXPECT_FALSE(fs::exists(dir.path() / "output"));
    }
}

TEST(CommandLine, HelpDescribesOptionsModesAndFiles) {
    Workdir dir;
    // "-h" counts as a request for help when it is the only word; in the console table "-h x" is
    // read as an option with a value.
    const Outcome help = dir.run({"-h"});
    EXPECT_EQ(help.code, 0);
    // Looks for fragments instead of the full text, so the help can be reworded as long as each
    // option, default and file name is still mentioned. The search is case-sensitive, so "-f" and
    // "-F" are separate demands.
    for (const char* item : {"-c",
                             "-f",
                             "-F",
                             "-S",
                             "-T",
                             "-C",
                             "-I",
                             "-U",
                             "-V N",
                             "-j N",
                             "wall-clock",
                             "default 110",
                             "default 0.95",
                             "default 100",
                             "interactive",
                             "./output/all_final_output.csv",
                             "_output_file.csv",
                             "_report.txt",
                             "_solution.csv",
                             "-K N",
                             "./output/FIXED.checkpoint",
                             "-r N",
                             "-G N",
                             "-L N",
                             "-A N",
                             "_trace.csv",
                             "depend on the machine"})
        EXPECT_NE(help.out.find(item), std::string::npos) << item;
    const Outcome long_form = dir.run({"--help"});
    EXPECT_EQ(long_form.code, 0);
    EXPECT_EQ(long_form.out, help.out);
    // Neither form of help may get as far as the step that creates the output folder.
    EXPECT_FALSE(fs::exists(dir.path() / "output"));
}

TEST(CommandLine, FailedInvocationsLeaveTheSummaryFileAsItWas) {
    // One folder for all three failures, so the earlier line has to survive them one after the
    // other.
    Workdir dir;
    fs::create_directory(dir.path() / "output");
    const fs::path summary = dir.path() / "output/all_final_output.csv";
    // Stands for the result of an earlier invocation. The file is opened for appending; opening it
    // for writing would empty it even if the start failed later.
    write_file(summary, "earlier(SA),1,2\n");
    // The three stop at different depths: while the options are read, in the parameter block for
    // want of -c, and while the instance is read. In the last two the summary file has already
    // been opened.
    const std::vector<std::vector<std::string>> failing = {
        {"-c", "0", "-f", "data/tiny.vrp", "-F", "data/tiny_Gurobi.txt"},
        {"-f", "data/tiny.vrp", "-F", "data/tiny_Gurobi.txt"},
        {"-c", "1", "-f", "data/wrong_type.vrp", "-F", "data/tiny_Gurobi.txt"},
    };
    for (const auto& args : failing) {
        EXPECT_EQ(dir.run(args).code, 1);
        EXPECT_EQ(read_file(summary), "earlier(SA),1,2\n");
    }
}

TEST(CommandLine, OutputFolderIsCreatedAtTheSummaryStep) {
    Workdir early;
    // The refusal of -c 0 comes while the options are read, before the summary step, so no folder
    // appears.
    EXPECT_EQ(early.run({"-c", "0"}).code, 1);
    EXPECT_FALSE(fs::exists(early.path() / "output"));

    // Stopped after the summary file was opened: the folder and an empty file remain.
    Workdir late;
    // A missing -c is noticed only in the parameter block, which comes after the summary file was
    // opened.
    EXPECT_EQ(late.run({"-f", "data/tiny.vrp", "-F", "data/tiny_Gurobi.txt"}).code, 1);
    EXPECT_TRUE(fs::is_directory(late.path() / "output"));
    EXPECT_EQ(read_file(late.path() / "output/all_final_output.csv"), "");
}

TEST(CommandLine, UnwritableSummaryFileStopsTheStart) {
    Workdir dir;
    // An ordinary file named "output" blocks both the folder and the file inside it. Unlike a
    // removed write permission, this also holds for a user with full rights.
    write_file(dir.path() / "output", "a file where the folder should be");
    const Outcome o = dir.run({"-c", "1", "-f", "data/tiny.vrp", "-F", "data/tiny_Gurobi.txt"});
    EXPECT_EQ(o.code, 1);
    // "Parsed 2 items." is absent, which fixes the order: the fixed name, then the summary file,
    // then the instance.
    EXPECT_EQ(o.out, "fixedfilename= tiny\n[ERROR]: Cannot open ./output/all_final_output.csv for appending.\n");
}

// In-process: the settings that the console does not show at start-up.
struct Parsed {
    // Starts with the defaults of RunConfig, so a fresh Parsed shows what holds when an option is
    // not given; a reused one would carry over the values of the call before.
    RunConfig config;
};

// Fills p.config as the program's own start would, without starting any run. The word lists passed
// here all include -f and -F, because the parser ends with an error when either is missing.
void parse(const std::vector<std::string>& words, Parsed& p) {
    // The first entry takes the place of the program name, which the parser does not count as an
    // option; argc therefore is one more than the number of words.
    std::vector<const char*> argv = {"varno"};
    // The pointers refer to the strings in words, which outlive the parser call below; words must
    // not be changed in between.
    for (const std::string& w : words) argv.push_back(w.c_str());
    InputFiles files;
    // Keeps the parser's console text in memory and out of the test output. The process tests
    // above check that text.
    OutputFile console = OutputFile::memory();
    parse_command_line(static_cast<int>(argv.size()), argv.data(), stdin, console, p.config, files);
}

TEST(CommandLine, OptionValuesFillTheRunSettings) {
    // Full paths, since this test runs in the test process itself and has no Workdir to make data/
    // available.
    const std::string tiny = testing::source_path("tests/fixtures/instances/tiny.vrp");
    const std::string shared = testing::source_path("tests/fixtures/instances/tiny_Gurobi.txt");

    Parsed defaults;
    parse({"-f", tiny, "-F", shared}, defaults);
    // An absent -c is left open here and not replaced by a default; the refusal comes later, when
    // the parameter block is printed.
    EXPECT_FALSE(defaults.config.technique.has_value());
    EXPECT_EQ(defaults.config.seed, 1);
    EXPECT_EQ(defaults.config.stall_limit, 100);
    EXPECT_DOUBLE_EQ(defaults.config.annealing.start_temperature, 1.0);
    EXPECT_DOUBLE_EQ(defaults.config.annealing.coolingRate, 0.95);
    EXPECT_EQ(defaults.config.annealing.maxIterations, 110);
    EXPECT_TRUE(defaults.config.has_shared_file);
    // Zero can only mean that -j was not given, because a typed "-j 0" is refused. The same holds
    // for vehicles and -V below.
    EXPECT_EQ(defaults.config.parallel_runs, 0);
    EXPECT_EQ(defaults.config.checkpoint_seconds, 300);
    EXPECT_FALSE(defaults.config.resume);
    EXPECT_EQ(defaults.config.budget.generations, 0);
    EXPECT_EQ(defaults.config.budget.seconds, 0);
    EXPECT_EQ(defaults.config.vehicles, 0);

    Parsed long_runs;
    // -r stands three times and the last one counts, so resume ends up true although a 0 came in
    // between.
    parse({"-K", "60", "-r", "1", "-G", "2000", "-L", "86400", "-r", "0", "-r", "1", "-f", tiny, "-F", shared},
          long_runs);
    EXPECT_EQ(long_runs.config.checkpoint_seconds, 60);
    EXPECT_TRUE(long_runs.config.resume);
    EXPECT_EQ(long_runs.config.budget.generations, 2000);
    EXPECT_EQ(long_runs.config.budget.seconds, 86400);

    // A fraction as the nearest double, as any other program reads it.
    const struct {
        // A digit on one side of the point is enough, as in ".25" and "2."; the console table
        // shows that "." alone is refused, and so are a sign and an exponent.
        const char* word;
        double seconds;
    } fractions[] = {{"0.5", 0.5}, {".25", 0.25}, {"2.", 2.0}, {"0.1", 0.1}, {"007.50", 7.5}, {"0", 0.0}};
    for (const auto& f : fractions) {
        Parsed timed;
        parse({"-L", f.word, "-f", tiny, "-F", shared}, timed);
        // Exact comparison on purpose: "0.1" has to give the very double that the compiler makes
        // of 0.1. EXPECT_DOUBLE_EQ would accept neighbouring values too.
        EXPECT_EQ(timed.config.budget.seconds, f.seconds) << f.word;
    }

    Parsed fleet;
    // Leading zeros are allowed, so "007" is 7.
    parse({"-V", "26", "-V", "007", "-f", tiny, "-F", shared}, fleet);
    EXPECT_EQ(fleet.config.vehicles, 7);  // the later -V wins

    Parsed set;
    parse({"-c", "4",  "-T", "2.9", "-C", "0.9", "-I",  "7",  "-U", "3",  "-S",
           "7",  "-c", "3",  "-j",  "12", "-j",  "007", "-f", tiny, "-F", shared},
          set);
    EXPECT_EQ(set.config.parallel_runs, 7);
    EXPECT_EQ(set.config.technique, Technique::best_1_bin);  // the later -c wins
    // -T keeps only the whole part, so 2.9 becomes 2.0, while -C on the next line keeps its
    // fraction.
    EXPECT_DOUBLE_EQ(set.config.annealing.start_temperature, 2.0);
    EXPECT_DOUBLE_EQ(set.config.annealing.coolingRate, 0.9);
    EXPECT_EQ(set.config.annealing.maxIterations, 7);
    EXPECT_EQ(set.config.stall_limit, 3);
    EXPECT_EQ(set.config.seed, 7);
    EXPECT_EQ(set.config.instance_path, tiny);
    EXPECT_EQ(set.config.shared_path, shared);

    Parsed odd;  // atoi and atof take the longest numeric prefix, 0 without one
    // These options accept what -j, -K, -G, -L and -V refuse: " 12x" gives 12 here, whereas "-j
    // 2x" ends the program. "-0.5" loses its fraction and becomes 0, and "abc" has no number at
    // its start and gives 0 as well.
    parse({"-T", "-0.5", "-C", "abc", "-I", " 12x", "-f", tiny, "-F", shared}, odd);
    EXPECT_DOUBLE_EQ(odd.config.annealing.start_temperature, 0.0);
    EXPECT_DOUBLE_EQ(odd.config.annealing.coolingRate, 0.0);
    EXPECT_EQ(odd.config.annealing.maxIterations, 12);
}

}  // namespace
}  // namespace varno
