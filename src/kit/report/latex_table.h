#pragma once

#include <string>

#include "results/campaign/provenance.h"
#include "results/study/study_stats.h"

namespace varno::kit {

// results.tex: a booktabs tabular (instance, best-known value, then best and
// mean cost per technique, the lowest of each column pair per instance in
// bold, "--" where a technique has not finished), and the Friedman test in a
// line under it; then, where runs have primal integrals, a table of the mean
// primal integral per instance and technique (the lowest in bold, "--"
// without a trace) with its Friedman test. Needs \usepackage{booktabs};
// ready for \input.
std::string latex_table(const results::StudyStats& stats, const std::vector<int>& techniques);

// The study's provenance as comment lines, for the top of results.tex: the
// varno that ran it, the host, the options, the inputs' checksums.
std::string latex_provenance(const results::Provenance& provenance);

// Text with LaTeX's special characters escaped, for instance names.
std::string latex_escaped(const std::string& text);

}  // namespace varno::kit
