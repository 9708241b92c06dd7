#pragma once

#include <string>

#include "results/campaign/jobs.h"
#include "results/study/study_stats.h"

namespace varno::kit {

// report.html: one self-contained page (inline CSS and SVG, no script, no
// file fetched from anywhere): the campaign, the techniques side by side with
// the critical-difference diagram and the tests over all instances, a table
// of contents, and per instance (<section class="instance">) the figures of
// every technique, a box plot of the run costs, the pairwise tests, the map
// of the best solution and the convergence chart of its job. A map or chart
// that cannot be drawn is replaced by a note and named on standard error.
std::string html_page(const results::CampaignFolder& folder, const results::Study& study,
                      const results::StudyStats& stats, const std::string& made_at);

}  // namespace varno::kit
