#pragma once

// What the campaign tests share: instance folders whose paths hold blanks,
// quotes and ';', campaigns run in scratch folders, and the files a campaign
// leaves read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/kit_run.h"
#include "support/text.h"

namespace varno::testing {

namespace fs = std::filesystem;

// A folder name no shell word survives unquoted.
inline const std::string awkward_folder = "in 'q' \"d\"; x";

inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// P-n16-k8 as the generated instances write it: a COMMENT without values, so
// that the vehicle count comes from the name and the best-known value from
// NAME.sol.
inline std::string p16_without_comment_values() {
    return replaced(read_file(data_path("P-n16-k8.vrp")), "(Augerat et al, No of trucks: 8, Optimal value: 450)",
                    "\"Generated for the tests\"");
}

// folder/NAME.vrp, with NAME_Gurobi.txt or NAME.sol copied from the sample
// named like it when asked.
inline std::string add_instance(const fs::path& folder, const std::string& name, const std::string& text,
                                const std::string& sample, bool gurobi, bool sol) {
    fs::create_directories(folder);
    write_file(folder / (name + ".vrp"), text);
    if (gurobi) fs::copy_file(data_path(sample + "_Gurobi.txt"), folder / (name + "_Gurobi.txt"));
    if (sol) fs::copy_file(data_path(sample + ".sol"), folder / (name + ".sol"));
    return (folder / (name + ".vrp")).string();
}

// The job log's entries without its header, sorted: parallel logs the jobs in
// the order they end, the campaign's rewrite in job order.
inline std::vector<std::string> job_log_entries(const fs::path& campaign) {
    std::vector<std::string> lines = lines_of(read_file(campaign / "jobs.log"));
    if (!lines.empty()) lines.erase(lines.begin());
    std::sort(lines.begin(), lines.end());
    return lines;
}

inline fs::file_time_type modified(const fs::path& path) { return fs::last_write_time(path); }

}  // namespace varno::testing
