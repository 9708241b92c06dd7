#pragma once

#include <string>
#include <vector>

#include "results/campaign/jobs.h"
#include "results/campaign/provenance.h"

namespace varno::kit {

// Asks varno for its --version and this host for the rest.
results::Provenance collect_provenance(const std::string& varno, const std::vector<std::string>& varno_options,
                                       const std::vector<results::CampaignJob>& jobs);

}  // namespace varno::kit
