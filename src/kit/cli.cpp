#include "kit/cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <deque>
#include <iostream>
#include <string_view>
#include <vector>

#include "common/version_info.h"
#include "common/fatal_error.h"
#include "kit/commands/command.h"
#include "results/records/input_error.h"

namespace varno::kit {

using namespace results;

int run_kit(int argc, const char* const* argv) {
    CLI::App kit("Companion tools for varno: make shared-route files, export, check and draw solutions.", "varno-kit");
    kit.require_subcommand(1);
    kit.set_version_flag("--version", build_description("varno-kit"),
                         "The version, commit, compiler, byte-deciding flags and architecture of this build");
    kit.footer(
        "Run 'varno-kit SUBCOMMAND --help' for the options of a subcommand.\n"
        "Exit codes: 0 done, 1 bad input (the message names the file and line), 2 wrong command line.");

    const std::vector<Command> commands = {
        add_shared_command(kit), add_sol_command(kit),         add_check_command(kit),
        add_plot_command(kit),   add_convergence_command(kit), add_campaign_command(kit),
        add_table_command(kit),  add_report_command(kit),      add_run_job_command(kit),
        add_instance_command(kit),
        add_verify_command(kit),
    };

    // A word in the subcommand's place that names none: said plainly, where
    // the parser would only ask for a subcommand.
    if (argc > 1 && argv[1][0] != '-') {
        bool known = false;
        for (const Command& command : commands) known = known || command.app->check_name(argv[1]);
        if (!known) {
            std::fprintf(stderr, "varno-kit: no subcommand '%s'\nRun with --help for more information.\n", argv[1]);
            return 2;
        }
    }
    // The words after "--" are varno's own, whatever they look like.
    std::vector<const char*> words(argv, argv + argc);
    std::deque<std::string> joined;  // "--option=word", in place of "--option" "word"; stays where it is
    for (const Command& command : commands) {
        if (argc < 2 || !command.app->check_name(argv[1])) continue;
        if (command.words_after_dashes != nullptr) {
            const auto dashes = std::find(words.begin() + 2, words.end(), std::string_view("--"));
            if (dashes != words.end()) {
                command.words_after_dashes->assign(dashes + 1, words.end());
                words.erase(dashes, words.end());
            }
        }
        // The parser would take a word that starts with '-' for an option of
        // its own; joined to its option it is a value.
        for (std::size_t k = 2; k + 1 < words.size(); ++k) {
            const auto& names = command.options_taking_any_word;
            if (std::find(names.begin(), names.end(), std::string_view(words[k])) == names.end()) continue;
            joined.push_back(std::string(words[k]) + "=" + words[k + 1]);
            words[k] = joined.back().c_str();
            words.erase(words.begin() + static_cast<std::ptrdiff_t>(k) + 1);
        }
    }
    try {
        kit.parse(static_cast<int>(words.size()), words.data());
    } catch (const CLI::ParseError& e) {
        return kit.exit(e, std::cout, std::cerr) == 0 ? 0 : 2;
    }
    try {
        for (const Command& command : commands)
            if (command.app->parsed()) return command.run();
    } catch (const InputError& e) {
        std::cout.flush();
        std::fprintf(stderr, "varno-kit: %s\n", e.what());
        return 1;
    } catch (const FatalError& e) {
        // The solver's layers end their messages with a line end of their own.
        std::fprintf(stderr, "varno-kit: %s", e.what());
        return 1;
    }
    return 2;
}

}  // namespace varno::kit
