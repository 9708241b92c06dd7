// The local search runs on every trial of every generation: once its
// workspace exists, it must not touch the heap.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "model/construction.h"
#include "search/local_search.h"
#include "support/load_instance.h"

namespace {
long long allocations = 0;
}

// g++ 12 cannot see that this replacement pair is matched and warns about free
// on memory from operator new; the pair is matched by construction.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace varno {
namespace {

TEST(LocalSearch, AllocatesNothingOnceItsWorkspaceExists) {
    auto tp = testing::load_instance(VARNO_SOURCE_DIR, "M-n101-k10");
    const Problem& problem = tp->problem;
    SolutionPool pool(problem.customers_num, problem.vehicles_num, tp->shared);
    SearchWorkspace ws(problem);
    Rng rng(3);
    std::vector<Solution*> sources;
    for (int k = 0; k < 20; ++k) sources.push_back(construct_forward(pool, problem, rng));
    release_solution(pool, copy_solution(pool, *sources[0]));  // the pool's free list has its record

    const long long before = allocations;
    for (Solution* source : sources) {
        Solution* s = copy_solution(pool, *source);
        LS(*s, problem, rng, ws);
        release_solution(pool, s);
    }
    EXPECT_EQ(allocations, before);
}

}  // namespace
}  // namespace varno
