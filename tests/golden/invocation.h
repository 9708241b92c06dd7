#pragma once

// Runs the real program in a scratch working directory and collects what it
// printed and every file it wrote there, for the end-to-end and the golden
// regression tests.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/shell.h"
#include "support/temporary_folder.h"

namespace varno::testing {

struct Invocation {
    int exit_code = -1;
    std::string console;
    std::map<std::string, std::string> files;  // path relative to the working directory -> content
};

// Runs VARNO_BINARY with args (no standard input) in a fresh directory;
// prepare, when given, can put things into that directory first.
inline Invocation invoke(const std::vector<std::string>& args,
                         const std::function<void(const std::filesystem::path&)>& prepare = {}) {
    namespace fs = std::filesystem;
    const TemporaryFolder scratch("varno_run_");
    const fs::path& dir = scratch.path();
    if (prepare) prepare(dir);
    const std::string command = command_in(dir, VARNO_BINARY, args) + " < /dev/null > console.out 2>&1";
    const int status = std::system(command.c_str());

    Invocation result;
    result.exit_code = exit_code_of(status);
    result.console = read_file(dir / "console.out");
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        const std::string rel = fs::relative(entry.path(), dir).generic_string();
        if (rel != "console.out") result.files[rel] = read_file(entry.path());
    }
    return result;
}

// Replaces every measured time by "<t>", leaving every other byte alone.
inline std::string mask_times(const std::string& text) {
    static const std::pair<std::regex, const char*> rules[] = {
        {std::regex("every_time_spend\\[([0-9]+)\\]=[0-9.]+"), "every_time_spend[$1]=<t>"},
        {std::regex("Total_Time = [0-9]+ 毫秒"), "Total_Time = <t> 毫秒"},
        {std::regex("Total_Time = [0-9.]+ 秒"), "Total_Time = <t> 秒"},
        {std::regex("avg once generation= [0-9.]+ 秒"), "avg once generation= <t> 秒"},
        {std::regex("time=[0-9.]+,"), "time=<t>,"},
        {std::regex("Total_Time :, [0-9]+, ms,Total_Time :, [0-9.]+, s,"),
         "Total_Time :, <t>, ms,Total_Time :, <t>, s,"},
        {std::regex("avg once generation=, [0-9.]+, s"), "avg once generation=, <t>, s"},
        // Summary line: the fourth field after the name is the mean run time.
        {std::regex("^([^,\n]*\\(SA\\),[^,\n]*,[^,\n]*,[^,\n]*,)[0-9.]+,", std::regex::multiline), "$1<t>,"},
    };
    std::string out = text;
    for (const auto& [pattern, replacement] : rules) out = std::regex_replace(out, pattern, replacement);
    return out;
}

// The console and every file, one after the other under a title, times masked.
inline std::string normalised(const Invocation& run) {
    std::string out = "== exit code " + std::to_string(run.exit_code) + "\n== console\n" + mask_times(run.console);
    for (const auto& [path, content] : run.files) out += "\n== " + path + "\n" + mask_times(content);
    return out;
}

}  // namespace varno::testing
