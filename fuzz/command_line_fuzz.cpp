// The command line on any bytes: the option walk, or with no words the
// interactive dialogue. The bytes before the first line end are the words
// after the program's name, separated by NUL bytes (none at all when there
// are no such bytes, an empty word between two NULs); the bytes after it are
// standard input. Paths are opened relative to the working folder, so seeds
// that name data/ files reach the end of a complete command line when the
// fuzzer runs from the project's root.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli.h"
#include "fuzz_input.h"

namespace {

using namespace varno;

std::vector<std::string> words_of(std::string_view line) {
    std::vector<std::string> words;
    if (line.empty()) return words;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find('\0', start);
        words.emplace_back(line.substr(start, end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return words;
}

// The words that print a text (the usage, the version) and run nothing.
bool asks_for_help(const std::vector<std::string>& words) {
    return words.size() == 1 && (words[0] == "-h" || words[0] == "--help" || words[0] == "--version");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = fuzz::bytes_of(data, size);
    const std::size_t line_end = bytes.find('\n');
    const std::vector<std::string> words = words_of(std::string_view(bytes).substr(0, line_end));
    std::string standard_input = line_end == std::string::npos ? std::string() : bytes.substr(line_end + 1);

    std::vector<const char*> argv = {"varno"};
    for (const std::string& word : words) argv.push_back(word.c_str());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(argv.size()) - 1;

    InputFile in = fuzz::memory_stream(standard_input);
    OutputFile console = OutputFile::memory();
    RunConfig config;
    InputFiles files;
    try {
        const bool go_on = parse_command_line(argc, argv.data(), in.get(), console, config, files);
        if (go_on == asks_for_help(words)) fuzz::fault("usage text shown for the wrong words");
        if (go_on && (!files.instance || !files.shared || !config.has_shared_file))
            fuzz::fault("command line accepted without both input files");
        if (go_on && (config.checkpoint_seconds < 0 || config.budget.generations < 0 || config.budget.seconds < 0))
            fuzz::fault("a checkpoint interval or a budget accepted below 0");
    } catch (const FatalError& error) {
        fuzz::check_message(error);
    }
    return 0;
}
