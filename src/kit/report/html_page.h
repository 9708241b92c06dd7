#pragma once

#include <string>

#include "results/study/study_stats.h"

namespace varno::kit {

// report.html: one self-contained page (inline CSS and SVG, no script, no
// file fetched from anywhere): the campaign, the techniques side by side with
// the critical-difference diagram and the tests over all instances, a table
// of contents, and per instance (<section class="instance">) the figures of
// every technique, a box plot of the run costs, the pairwise tests, the map
// of the best solution and the convergence chart of its job. A map or chart
// whose files could not be read is replaced by a note. Renders only: the
// study holds all it shows (read_study with its figures).
std::string html_page(const results::Study& study, const results::StudyStats& stats, const std::string& made_at);

// Names on standard error each map or chart the page shows a note in place of,
// and each proved value left out.
void name_missing_figures(const results::Study& study);

}  // namespace varno::kit
