#include "kit/campaign/rerun_check.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <utility>

namespace varno::kit {

namespace fs = std::filesystem;

namespace {

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A line as the difference shows it: whole up to a screen's width.
std::string shown(const std::string& line) {
    constexpr std::size_t widest = 160;
    return "'" + (line.size() <= widest ? line : line.substr(0, widest) + "...") + "'";
}

bool kit_file(const std::string& relative) {
    const std::string name = fs::path(relative).filename().string();
    return relative == "command.txt" || relative == "console.txt" || relative == "failure.txt" ||
           relative == "shared.txt" || name.empty() || name[0] == '.' || fs::path(name).extension() == ".checkpoint";
}

}  // namespace

std::string times_masked(const std::string& text) {
    static const std::pair<std::regex, const char*> rules[] = {
        {std::regex("every_time_spend\\[([0-9]+)\\]=[0-9.]+"), "every_time_spend[$1]=<t>"},
        {std::regex("Total_Time = [0-9]+ 毫秒"), "Total_Time = <t> 毫秒"},
        {std::regex("Total_Time = [0-9.]+ 秒"), "Total_Time = <t> 秒"},
        {std::regex("avg once generation= [0-9.]+ 秒"), "avg once generation= <t> 秒"},
        {std::regex("time=[0-9.]+,"), "time=<t>,"},
        {std::regex("Total_Time :, [0-9]+, ms,Total_Time :, [0-9.]+, s,"),
         "Total_Time :, <t>, ms,Total_Time :, <t>, s,"},
        {std::regex("avg once generation=, [0-9.]+, s"), "avg once generation=, <t>, s"},
        // The summary line: the fourth field after the name is the mean run time.
        {std::regex("^([^,\n]*\\(SA\\),[^,\n]*,[^,\n]*,[^,\n]*,)[0-9.]+,", std::regex::multiline), "$1<t>,"},
        // A trace row: run, generation, seconds, cost, feasible, event.
        {std::regex("^([0-9]+,[0-9]+,)[0-9]+\\.[0-9]{3}(,[0-9]+,[01],(initial|improved|end))$", std::regex::multiline),
         "$1<t>$2"},
    };
    std::string out = text;
    for (const auto& [pattern, replacement] : rules) out = std::regex_replace(out, pattern, replacement);
    return out;
}

std::vector<std::string> files_to_compare(const std::string& job_folder) {
    std::vector<std::string> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(job_folder, error); !error && it != fs::end(it);
         it.increment(error)) {
        if (!it->is_regular_file(error) || it->is_symlink(error)) continue;
        const std::string relative = fs::relative(it->path(), job_folder).generic_string();
        if (!kit_file(relative)) files.push_back(relative);
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string first_difference(const std::string& stored, const std::string& rerun) {
    const std::vector<std::string> kept = files_to_compare(stored);
    const std::vector<std::string> made = files_to_compare(rerun);
    std::vector<std::string> all;
    std::set_union(kept.begin(), kept.end(), made.begin(), made.end(), std::back_inserter(all));
    for (const std::string& file : all) {
        if (!std::binary_search(kept.begin(), kept.end(), file))
            return file + ": made by the rerun, not in the campaign";
        if (!std::binary_search(made.begin(), made.end(), file))
            return file + ": in the campaign, not made by the rerun";
        const std::vector<std::string> a = lines_of(times_masked(contents(fs::path(stored) / file)));
        const std::vector<std::string> b = lines_of(times_masked(contents(fs::path(rerun) / file)));
        for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k)
            if (a[k] != b[k])
                return file + " line " + std::to_string(k + 1) + ": campaign " + shown(a[k]) + ", rerun " + shown(b[k]);
        if (a.size() != b.size())
            return file + ": the campaign's has " + std::to_string(a.size()) + " lines, the rerun's " +
                   std::to_string(b.size());
        // Whole lines the same, bytes not: a last line end or a carriage return.
        if (times_masked(contents(fs::path(stored) / file)) != times_masked(contents(fs::path(rerun) / file)))
            return file + ": the same lines, other line ends";
    }
    return {};
}

}  // namespace varno::kit
