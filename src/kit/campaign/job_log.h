#pragma once

#include <string>
#include <vector>

namespace varno::kit {

// Brings parallel's job log in line with the job folders before a campaign
// (re)starts. parallel --resume-failed skips exactly the job numbers that the
// log shows ended with exit code 0 and no signal, so the log is rewritten to
// hold such a line for every finished job (finished[k] for job number k + 1)
// and for no other: a job whose folder was deleted, that failed, or that an
// interrupt cut short runs again, and a finished one never does, even when
// the log went missing. A finished job keeps its old line where the log has
// one; otherwise it gets a line with zero times and its name as the command.
// Other lines are dropped. The rewrite replaces the file in one rename.
void rewrite_job_log(const std::string& path, const std::vector<bool>& finished, const std::vector<std::string>& names);

// How the log says a job ended, its last line for it.
struct LoggedEnd {
    std::string host;  // empty: the log has no line for the job
    std::string exit_code;
    std::string signal;
    bool succeeded() const { return !host.empty() && exit_code == "0" && signal == "0"; }
};

// The end of each job the log holds, by job number (k + 1 at k).
std::vector<LoggedEnd> logged_ends(const std::string& path, std::size_t count);

}  // namespace varno::kit
