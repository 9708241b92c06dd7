#pragma once

#include <functional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace varno::kit {

// A subcommand: its parser, holding its options, and what it does once they
// are parsed (returns the exit code). Each subcommand lives in a file of its
// own and is listed once in cli.cpp.
struct Command {
    CLI::App* app = nullptr;
    std::function<int()> run;
    // Where the words after the first "--" go, for a subcommand that hands
    // them on to varno untouched; null for the others, where "--" keeps its
    // usual meaning.
    std::vector<std::string>* words_after_dashes = nullptr;
    // Options whose value is whatever word follows them, one that starts
    // with '-' too (campaign --sbatch --partition=long).
    std::vector<std::string> options_taking_any_word = {};
};

Command add_shared_command(CLI::App& kit);
Command add_sol_command(CLI::App& kit);
Command add_check_command(CLI::App& kit);
Command add_plot_command(CLI::App& kit);
Command add_convergence_command(CLI::App& kit);
Command add_campaign_command(CLI::App& kit);
Command add_table_command(CLI::App& kit);
Command add_report_command(CLI::App& kit);
Command add_run_job_command(CLI::App& kit);
Command add_instance_command(CLI::App& kit);
Command add_verify_command(CLI::App& kit);

}  // namespace varno::kit
