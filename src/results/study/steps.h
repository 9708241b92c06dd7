#pragma once

#include <vector>

namespace varno::results {

// A step function: value[k] holds from x[k] to x[k + 1], the last one up to
// x_end. Empty when there is no step.
struct Steps {
    std::vector<double> x;
    std::vector<double> value;
};

}  // namespace varno::results
