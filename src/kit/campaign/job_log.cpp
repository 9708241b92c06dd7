#include "kit/campaign/job_log.h"

#include <filesystem>

#include "results/records/output.h"
#include "results/records/text_lines.h"

namespace varno::kit {

using namespace results;

namespace {

// parallel's own first line; parallel skips the first line of a log it
// resumes from, whatever it holds.
constexpr const char* header = "Seq\tHost\tStarttime\tJobRuntime\tSend\tReceive\tExitval\tSignal\tCommand";

// The job number of a line that records a success (exit code and signal 0),
// or 0.
long succeeded_job(const std::string& line) {
    // Eight fields before the command, which may hold tabs of its own.
    const std::vector<std::string_view> fields = split_fields(line, '\t');
    if (fields.size() < 9) return 0;
    long long number = 0;
    if (!parse_long(fields[0], number) || number < 1 || fields[6] != "0" || fields[7] != "0") return 0;
    return static_cast<long>(number);
}

}  // namespace

std::vector<LoggedEnd> logged_ends(const std::string& path, std::size_t count) {
    std::vector<LoggedEnd> ends(count);
    if (!std::filesystem::exists(path)) return ends;
    const std::vector<std::string> lines = read_lines(path);
    for (std::size_t k = 1; k < lines.size(); ++k) {
        const std::vector<std::string_view> fields = split_fields(lines[k], '\t');
        long long number = 0;
        if (fields.size() < 9 || !parse_long(fields[0], number) || number < 1 ||
            static_cast<std::size_t>(number) > count)
            continue;
        ends[static_cast<std::size_t>(number) - 1] =
            LoggedEnd{std::string(fields[1]), std::string(fields[6]), std::string(fields[7])};
    }
    return ends;
}

void rewrite_job_log(const std::string& path, const std::vector<bool>& finished,
                     const std::vector<std::string>& names) {
    const std::size_t count = finished.size();
    std::vector<std::string> kept(count);
    if (std::filesystem::exists(path)) {
        const std::vector<std::string> lines = read_lines(path);
        for (std::size_t k = 1; k < lines.size(); ++k) {
            const long job = succeeded_job(lines[k]);
            if (job < 1 || static_cast<std::size_t>(job) > count) continue;
            const std::size_t at = static_cast<std::size_t>(job) - 1;
            if (finished[at] && kept[at].empty()) kept[at] = lines[k];
        }
    }
    std::string text = std::string(header) + "\n";
    for (std::size_t k = 0; k < count; ++k) {
        if (!finished[k]) continue;
        if (kept[k].empty()) kept[k] = std::to_string(k + 1) + "\t:\t0\t0\t0\t0\t0\t0\t" + names[k];
        text += kept[k] + "\n";
    }
    replace_output(path, text);
}

}  // namespace varno::kit
