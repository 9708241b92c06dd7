#pragma once

#include <string>

namespace varno::kit {

// The colour of the k-th series (from 0) as "#rrggbb": ten well-separated
// colours first, then hues a golden angle apart, so that neighbouring series
// differ however many there are. No grey: grey is kept for the background.
std::string series_colour(int k);

}  // namespace varno::kit
