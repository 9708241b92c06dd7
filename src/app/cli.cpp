#include "app/cli.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>

#include "common/version_info.h"
#include "common/fatal_error.h"
#include "common/input_file.h"
#include "common/text_format.h"

namespace varno {

namespace {

const char* const banner =
    "=================================================================== \n"
    "                           VARNO for CVRP\n"
    "===================================================================\n"
    "\n"
    "DE technique:\n"
    "    1 - DE/rand/1/bin\n"
    "    2 - DE/rand/1/exp\n"
    "    3 - DE/best/1/bin\n"
    "    4 - DE/best/1/exp\n";

[[noreturn]] void fail(const std::string& message) { throw FatalError(message); }

[[noreturn]] void file_not_found(const std::string& path) { fail(file_not_found_message(path)); }

// Opens path for reading in place of whatever slot held before: an option
// given twice reads the later file.
void open_into(const std::string& path, InputFile& slot) {
    InputFile f = open_for_reading(path);
    if (!f) file_not_found(path);
    slot = std::move(f);
}

// Prompts must be visible before the program waits for an answer.
void prompt(OutputFile& console, const char* text) {
    console.write(text);
    console.flush();
}

// One word up to white space, as "%s" reads it, of any length. A NUL byte in
// the word ends the name there, as it ends the C string "%s" fills: the file
// opened and the name in the messages are then the same, and a message is
// never cut short inside its line.
bool read_word(std::FILE* in, std::string& word) {
    int ch = std::fgetc(in);
    while (ch != EOF && std::isspace(ch)) ch = std::fgetc(in);
    if (ch == EOF) return false;
    word.clear();
    while (ch != EOF && !std::isspace(ch)) {
        word.push_back(static_cast<char>(ch));
        ch = std::fgetc(in);
    }
    if (ch != EOF) std::ungetc(ch, in);
    if (const std::size_t nul = word.find('\0'); nul != std::string::npos) word.resize(nul);
    return true;
}

// A whole decimal number from least to INT_MAX, and nothing else; message
// otherwise.
int whole_number_of(const char* value, int least, const char* message) {
    long long n = 0;
    const char* p = value;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        n = n * 10 + (*p - '0');
        if (n > INT_MAX) break;
    }
    if (p == value || *p != '\0' || n < least || n > INT_MAX) fail(message);
    return static_cast<int>(n);
}

void run_dialogue(std::FILE* input, OutputFile& console, RunConfig& config, InputFiles& files) {
    config.technique = Technique::rand_1_bin;
    console.write(banner);
    for (;;) {
        prompt(console, "\nTechnique: ");
        int value = 0;
        if (std::fscanf(input, "%d", &value) != 1) fail("[ERROR]: IO error.\n");
        if (const auto chosen = technique_of_choice(value)) {
            config.technique = chosen;
            break;
        }
        console.write("Wrong option!\n");
    }

    prompt(console, "Instance file: ");
    if (!read_word(input, config.instance_path)) fail("[ERROR]: IO error.\n");
    open_into(config.instance_path, files.instance);

    prompt(console, "Shared-route file: ");
    if (!read_word(input, config.shared_path)) fail("[ERROR]: IO error.\n");
    open_into(config.shared_path, files.shared);
    config.has_shared_file = true;
}

void walk_options(int argc, const char* const* argv, RunConfig& config, InputFiles& files) {
    for (int i = 1; i < argc; i += 2) {
        const char* word = argv[i];
        if (word[0] != '-') break;
        if (i + 1 >= argc) fail(std::string("[ERROR]: Option ") + word + " needs a value.\n");
        const char* value = argv[i + 1];
        switch (word[1]) {
            case 'c': {
                const auto chosen = technique_of_choice(std::atoi(value));
                if (!chosen) fail(bad_technique_message);
                config.technique = chosen;
                break;
            }
            case 'f':
                config.instance_path = value;
                open_into(config.instance_path, files.instance);
                break;
            case 'F':
                config.shared_path = value;
                open_into(config.shared_path, files.shared);
                config.has_shared_file = true;
                break;
            case 'S': config.seed = std::atoi(value); break;
            case 'T':
                // An integer option: a fractional temperature loses its fraction.
                config.annealing.start_temperature = static_cast<double>(std::atoi(value));
                break;
            case 'C': config.annealing.coolingRate = std::atof(value); break;
            case 'I': config.annealing.maxIterations = std::atoi(value); break;
            case 'U': config.stall_limit = std::atoi(value); break;
            case 'j': config.parallel_runs = whole_number_of(value, 1, bad_parallel_runs_message); break;
            case 'K':
                config.checkpoint_seconds = whole_number_of(value, 0, "[ERROR]: Bad checkpoint interval.\n");
                break;
            case 'r': {
                const int choice = whole_number_of(value, 0, "[ERROR]: Bad resume choice.\n");
                if (choice > 1) fail("[ERROR]: Bad resume choice.\n");
                config.resume = choice == 1;
                break;
            }
            case 'G': config.budget.generations = whole_number_of(value, 0, bad_generation_budget_message); break;
            case 'L': {
                const auto seconds = decimal_seconds(value);
                if (!seconds) fail(bad_time_budget_message);
                config.budget.seconds = *seconds;
                break;
            }
            case 'V': config.vehicles = whole_number_of(value, 1, bad_vehicles_message); break;
            case 'A': {
                const int choice = whole_number_of(value, 0, bad_trace_message);
                if (choice > 1) fail(bad_trace_message);
                config.anytime = choice == 1;
                break;
            }
            default: break;  // unknown letters are skipped with their value
        }
    }
}

}  // namespace

bool parse_command_line(int argc, const char* const* argv, std::FILE* input, OutputFile& console, RunConfig& config,
                        InputFiles& files) {
    if (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help")) {
        print_usage(console);
        return false;
    }
    // A lone --version would otherwise be an option without its value word.
    if (argc == 2 && std::string(argv[1]) == "--version") {
        console.write(build_description("varno") + "\n");
        return false;
    }
    if (argc <= 1) {
        run_dialogue(input, console, config, files);
    } else {
        walk_options(argc, argv, config, files);
    }
    if (!files.instance) fail("[ERROR]: Missing instance file (-f).\n");
    if (!config.has_shared_file) fail("[ERROR]: Missing shared-route file (-F).\n");
    return true;
}

void print_usage(OutputFile& out) {
    out.write(
        "Usage: varno -c TECHNIQUE -f INSTANCE -F SHARED_ROUTES [options]\n"
        "       varno                (no words: interactive mode)\n"
        "       varno -h | --help    (this text)\n"
        "       varno --version      (the version, commit, compiler, byte-deciding flags and\n"
        "                            architecture of this build)\n"
        "\n"
        "Solves a capacitated vehicle routing problem with transfer customers by a\n"
        "discrete differential evolution with simulated annealing and local search.\n"
        "Every invocation makes ten runs, seeded 1 to 10.\n"
        "\n"
        "Options (each takes exactly one value word):\n"
        "  -c N     DE technique, required: 1 DE/rand/1/bin, 2 DE/rand/1/exp,\n"
        "           3 DE/best/1/bin, 4 DE/best/1/exp\n"
        "  -f PATH  instance file, required (CVRPLIB text, TYPE CVRP, EDGE_WEIGHT_TYPE EUC_2D)\n"
        "  -F PATH  shared-route file, required (usually NAME_Gurobi.txt): the number of\n"
        "           routes, one route per line, one residual capacity per line\n"
        "  -V N     the fleet: N vehicle routes in every solution (default: the instance's\n"
        "           COMMENT, or the k of its NAME, which in the X set is the least fleet)\n"
        "  -S N     seed shown in the parameter block (default 1; the runs always use 1 to 10)\n"
        "  -T N     start temperature, an integer (default 1)\n"
        "  -C X     cooling rate per temperature level (default 0.95)\n"
        "  -I N     generations per temperature level (default 110)\n"
        "  -U N     temperature levels without improvement a run tolerates (default 100)\n"
        "  -j N     runs side by side, each on a thread of its own (default: the\n"
        "           machine's hardware threads, at most 10, as far as the CPU affinity and\n"
        "           memory allow); the results are the same for every N. The run times are\n"
        "           wall-clock times: more runs than free cores make them longer\n"
        "  -K N     seconds between two checkpoints in ./output/FIXED.checkpoint (default\n"
        "           300; 0: none), and one more on SIGINT or SIGTERM\n"
        "  -r N     1: go on from ./output/FIXED.checkpoint when there is one, to the bytes\n"
        "           of an invocation never stopped; 0 (default): start afresh, replacing it\n"
        "  -G N     a run ends after the generation that brings its generations, the\n"
        "           initial one included, to N, even within a temperature level (default\n"
        "           0: no limit; 1: after the initial generation)\n"
        "  -L N     a run ends once it has run N seconds (0.5: half a second), over every\n"
        "           resume: at its next trial, with its last complete generation (default\n"
        "           0: no limit); unlike -G, the results then depend on the machine's speed\n"
        "  -A N     1: each run's best over time in ./output/FIXED_trace.csv (default 0)\n"
        "Option words are read up to the first word that does not begin with '-';\n"
        "unknown options are skipped together with their value.\n"
        "\n"
        "Interactive mode: without any word the program asks for the technique, the\n"
        "instance file and the shared-route file; everything else keeps its default.\n"
        "\n"
        "Files written (all appended to; FIXED is the shared-route file name after its\n"
        "last '/' up to \"_Gurobi.txt\", or the whole path when it has no '/'):\n"
        "  ./output/all_final_output.csv      one summary line per invocation\n"
        "  ./output/FIXED_output_file.csv     per run: parameters, one line per level, totals\n"
        "  FIXED_report.txt                   per run: a block per generation (working directory)\n"
        "  FIXED_solution.csv                 per run: the best solution (working directory)\n"
        "The folder ./output/ is created when missing.\n"
        "\n"
        "A failed write stops the program with exit code 1 and no summary line; SIGINT\n"
        "or SIGTERM stops it with 130 or 143, every file ending in a whole line; the same\n"
        "command with -r 1 then goes on from the checkpoint.\n");
}

}  // namespace varno
