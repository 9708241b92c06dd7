/*
 * Writes the study's runs as CSV text, with the measured primal integrals joined in where a job
 * has them.
 */
#include "results/study/runs_csv.h"

#include <cstdio>

#include "results/campaign/results.h"

namespace varno::results {

std::string runs_csv(const Study& study, const Anytime& measured) {
    std::string text = runs_header;
    text += '\n';
    for (const FinishedJob& done : study.finished) {
        const TracedJob* traced = measured.find(done);
        for (std::size_t k = 0; k < done.runs.size(); ++k) {
            const SolutionRun& result = done.runs[k];
            std::string integral;
            if (traced != nullptr) {
                char value[64];
                // Run k and integral k are paired by position, so a traced job needs an integral
                // for each of its runs, in the same order.
                std::snprintf(value, sizeof value, "%.6f", traced->primal_integrals[k]);
                integral = value;
            }
            text += csv_field(done.job.name) + ',' + std::to_string(done.job.technique) + ',' + std::to_string(k + 1) +
                    ',' + std::to_string(result.cost) + ',' + result.seconds + ',' +
                    std::to_string(result.generations) + ',' + (result.feasible ? "yes" : "no") + ',' + integral + '\n';
        }
    }
    return text;
}

// Measures the same study object it prints, as find matches jobs by address.
std::string runs_csv(const Study& study) { return runs_csv(study, anytime(study)); }

}  // namespace varno::results
