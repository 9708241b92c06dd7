#include "app/cli.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>

#include "common/version_info.h"
#include "common/fatal_error.h"
#include "common/input_file.h"
#include "common/text_format.h"
#include "runs/setting_fields.h"

namespace varno {

namespace {

// Printed once per dialogue: after a wrong number only the prompt line comes again. The numbers
// must stay in step with technique_of_choice, which also decides what -c accepts.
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

// Adds nothing to the text, so each message has to bring its own line end. Callers rely on it not
// returning: the code after a failed check assumes the check held.
[[noreturn]] void fail(const std::string& message) { throw FatalError(message); }

[[noreturn]] void file_not_found(const std::string& path) { fail(file_not_found_message(path)); }

// Opens path for reading in place of whatever slot held before: an option
// given twice reads the later file.
void open_into(const std::string& path, InputFile& slot) {
    // Opened into a local first: when the open fails, the throw comes before the move and slot
    // still holds its earlier stream.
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
    // Only input that ends before any word starts counts as a failure. A last word cut off by the
    // end of input, with no line end after it, is still returned.
    if (ch == EOF) return false;
    word.clear();
    while (ch != EOF && !std::isspace(ch)) {
        word.push_back(static_cast<char>(ch));
        ch = std::fgetc(in);
    }
    // The white space that ended the word goes back, so the stream stands right behind the word,
    // as it would after "%s".
    if (ch != EOF) std::ungetc(ch, in);
    // Cut only after the whole word has been consumed, so the bytes behind the NUL are not taken
    // for the next answer. A word that begins with NUL comes out empty and still counts as read.
    if (const std::size_t nul = word.find('\0'); nul != std::string::npos) word.resize(nul);
    return true;
}

// A whole decimal number in the setting's range, and nothing else; its
// refusal otherwise.
int whole_number_of(const char* value, const SettingSpec& spec) {
    long long n = 0;
    const char* p = value;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        n = n * 10 + (*p - '0');
        if (n > INT_MAX) break;
    }
    if (p == value || *p != '\0' || !in_range(spec, static_cast<double>(n))) fail(spec.refusal);
    return static_cast<int>(n);
}

// What the option word of spec makes of its value word, in config and files.
void read_setting(const SettingSpec& spec, const char* value, RunConfig& config, InputFiles& files) {
    const SettingField& field = field_of(spec);
    switch (spec.kind) {
        case SettingKind::technique: {
            const int choice = std::atoi(value);
            if (!in_range(spec, choice)) fail(spec.refusal);
            field.set(config, choice);
            break;
        }
        case SettingKind::file:
            config.*field.path = value;
            open_into(config.*field.path, files.*field.file);
            field.set(config, 1);
            break;
        // An integer into a double field loses its fraction (-T).
        case SettingKind::atoi: field.set(config, std::atoi(value)); break;
        case SettingKind::atof: field.set(config, std::atof(value)); break;
        case SettingKind::whole: field.set(config, whole_number_of(value, spec)); break;
        case SettingKind::seconds: {
            const auto seconds = decimal_seconds(value);
            if (!seconds) fail(spec.refusal);
            field.set(config, *seconds);
            break;
        }
    }
}

// Sets the technique and the two files, in that order, and leaves the rest of config as the caller
// made it. A number outside the menu is asked for again, but a path that cannot be opened ends the
// dialogue.
void run_dialogue(std::FILE* input, OutputFile& console, RunConfig& config, InputFiles& files) {
    config.technique = Technique::rand_1_bin;
    console.write(banner);
    for (;;) {
        prompt(console, "\nTechnique: ");
        int value = 0;
        // Text that is no number stays unread in the stream, so asking again would meet it
        // forever; hence the stop. A wrong number has been consumed and can be asked for again.
        if (std::fscanf(input, "%d", &value) != 1) fail("[ERROR]: IO error.\n");
        if (const auto chosen = technique_of_choice(value)) {
            config.technique = chosen;
            break;
        }
        console.write("Wrong option!\n");
    }

    prompt(console, "Instance file: ");
    // White space ends a path here, so a path containing a space can only be given through -f or
    // -F, where the value is a whole word.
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
        // Unknown letters are skipped with their value.
        if (const SettingSpec* spec = setting_of(word[1])) read_setting(*spec, argv[i + 1], config, files);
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
        "Options (each takes exactly one value word):\n");
    for (const SettingSpec& s : setting_table) out.write(s.help);
    out.write(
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
