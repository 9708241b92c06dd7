#pragma once

#include <string>
#include <vector>

namespace varno::kit {

// A text with every measured time replaced by "<t>" and every other byte
// kept: the run reports' and run files' times, the summary line's mean run
// time, the trace's seconds. What is left is what a run must repeat to the
// byte on any machine.
std::string times_masked(const std::string& text);

// The files varno wrote in a job's folder that a rerun must repeat, by path
// relative to the folder, sorted: everything but the kit's own files (the
// command, the console, which holds the times of the moment, a failure's
// reason), checkpoints, and hidden temporary files.
std::vector<std::string> files_to_compare(const std::string& job_folder);

// The first difference between a job's stored folder and its rerun's, times
// masked: "FILE line N: campaign 'A', rerun 'B'", a file one side lacks, or a
// file cut short; empty when every file is the same.
std::string first_difference(const std::string& stored, const std::string& rerun);

}  // namespace varno::kit
