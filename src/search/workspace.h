#pragma once

#include <vector>

namespace varno {

// Working arrays of the local search, made once per run and reused by every
// call, so that the hot path allocates nothing.
struct SearchWorkspace {
    SearchWorkspace(int customers_num, int vehicles_num) {
        candidates.reserve(static_cast<std::size_t>(vehicles_num));
        untransfer.reserve(static_cast<std::size_t>(customers_num));
    }

    std::vector<int> candidates;  // destination routes of strong_drop_one_point
    std::vector<int> untransfer;  // transfer customers gathered by the un-transfer step
};

}  // namespace varno
