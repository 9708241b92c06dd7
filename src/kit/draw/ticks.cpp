/*
 * Rounds span / count up to 1, 2 or 5 times a power of ten: 730 over 5 is 146, giving 200.
 */
#include "kit/draw/ticks.h"

#include <algorithm>

namespace varno::kit {

long long nice_step(double span, int count) {
    const double raw = std::max(span / count, 1.0);
    long long power = 1;
    while (static_cast<double>(power) * 10 <= raw) power *= 10;
    for (long long factor : {1LL, 2LL, 5LL, 10LL})
        if (static_cast<double>(power * factor) >= raw) return power * factor;
    return power * 10;
}

}  // namespace varno::kit
