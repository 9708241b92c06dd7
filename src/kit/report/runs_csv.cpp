/*
 * Turns the finished jobs into CSV text, one line per run under the fixed header, and leaves
 * writing it to the caller.
 */
#include "kit/report/runs_csv.h"

#include "kit/campaign/results.h"

namespace varno::kit {

std::string runs_csv(const Study& study) {
    std::string text = runs_header;
    text += '\n';
    for (const FinishedJob& done : study.finished) {
        // Run numbers restart at 1 for every job and follow the order of the run file.
        int run = 0;
        for (const RunResult& result : done.runs) {
            text += csv_field(done.job.name) + ',' + std::to_string(done.job.technique) + ',' + std::to_string(++run) +
                    ',' + std::to_string(result.cost) + ',' + result.seconds + ',' +
                    std::to_string(result.generations) + ',' + (result.feasible ? "yes" : "no") + '\n';
        }
    }
    return text;
}

}  // namespace varno::kit
