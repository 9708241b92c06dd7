#include "app/driver.h"

namespace varno {

// Placeholder until the ten-run driver lands.
int run_driver(const RunConfig&, const Instance&, std::FILE*, std::FILE*) { return 0; }

}  // namespace varno
