#pragma once

#include <string>

namespace varno::results {

// The colour of the k-th series (from 0) as "#rrggbb": ten well-separated
// colours first, then hues a golden angle apart, so that neighbouring series
// differ however many there are. No grey: grey is kept for the background.
std::string series_colour(int k);

// The map's greys, which the module's plots take too: the shared routes,
// beneath the solution's, and a transfer customer's tie to its shared route.
inline constexpr const char* shared_grey = "#b8b8b8";
inline constexpr const char* tie_grey = "#555555";

}  // namespace varno::results
