#pragma once

namespace varno::kit {

// A step of 1, 2 or 5 times a power of ten, at least 1, giving about count
// intervals over span: the ticks of a cost axis.
long long nice_step(double span, int count);

}  // namespace varno::kit
