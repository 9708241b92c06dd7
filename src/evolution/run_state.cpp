/*
 * Writes the state of a run and its current generation as one plain sequence of fields, and reads
 * them back in the same order. Nothing in the sequence names a field, so save_run and load_run
 * must change together, in order and in width. The counters come first, then the numbers of the
 * generation, then the member records in population order, and last the best's own record if no
 * member is the best. In a debug build save_run also reads its own bytes back before it returns.
 */
#include "evolution/run_state.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "model/solution_io.h"

namespace varno {

namespace {

#ifndef NDEBUG
// A field that the rebuilt record gets wrong would change the resumed run's
// decisions: caught at the first checkpoint rather than in a user's results.
void check_rebuilt(std::string_view bytes, std::size_t records_at, const Generation& current, const Problem& problem) {
    SolutionPool scratch(problem.customers_num, problem.vehicles_num, *problem.shared);
    ByteReader in(bytes.substr(records_at));
    // Each call takes the next record from in, so the calls must follow the order in which
    // save_run wrote the records.
    const auto check = [&](const Solution& saved, std::size_t k) {
        Solution* rebuilt = load_solution(in, scratch, problem);
        const std::string difference = rebuilt_difference(*rebuilt, saved);
        if (!difference.empty()) {
            std::fprintf(stderr, "varno: record %zu of generation %d rebuilt with another %s\n", k, current.number,
                         difference.c_str());
            std::abort();
        }
        release_solution(scratch, rebuilt);
    };
    for (std::size_t k = 0; k < current.population.size(); ++k) check(*current.population[k], k);
    bool best_in_population = false;
    for (const Solution* s : current.population) best_in_population = best_in_population || s == current.best;
    // The same condition as best_at < 0 in save_run: only then does one more record follow. With
    // 100 members, numbered 0 to 99, it is reported as record 100.
    if (!best_in_population) check(*current.best, current.population.size());
}
#endif

}  // namespace

void save_run(ByteWriter& out, const RunState& state, const Generation& current, const Problem& problem) {
    // A few megabytes on a thousand customers: made in one piece.
    if (!current.population.empty())
        out.reserve_more((current.population.size() + 1) * saved_solution_size(*current.population.front()) + 64);
    // The writer may hold bytes from before this call, so the offset of the records is counted
    // from here.
    const std::size_t began = out.size();
    out.put<std::int32_t>(state.level);
    out.put<std::int32_t>(state.step);
    out.put<double>(state.temperature);
    out.put<std::int32_t>(state.stall);
    out.put<std::int32_t>(state.level_best);
    out.put<std::int32_t>(state.total_generation);
    out.put<std::int32_t>(state.generations);
    out.put<std::uint32_t>(state.rng_state);
    out.put<std::int32_t>(state.next_generation_number);
    // Written as 64 bits because the width of long differs between platforms.
    out.put<std::int64_t>(state.elapsed_ms);

    out.put<std::int32_t>(current.number);
    out.put<std::int32_t>(current.feasible_count);
    out.put<std::int32_t>(static_cast<std::int32_t>(current.population.size()));
    // The best is a member, or a record of its own that only the generation's
    // best refers to.
    std::int32_t best_at = -1;
    // Compares addresses, not contents: a member that merely equals the best does not count as it.
    for (std::size_t i = 0; i < current.population.size(); ++i)
        if (current.population[i] == current.best) best_at = static_cast<std::int32_t>(i);
    out.put<std::int32_t>(best_at);
    const std::size_t records_at = out.size() - began;
    for (const Solution* s : current.population) save_solution(out, *s);
    if (best_at < 0) save_solution(out, *current.best);
#ifndef NDEBUG
    check_rebuilt(out.written().substr(began), records_at, current, problem);
#else
    static_cast<void>(records_at);
    static_cast<void>(problem);
#endif
}

RunResume load_run(ByteReader& in, SolutionPool& pool, int NP, const Problem& problem, RecordLayout layout) {
    RunResume r;
    RunState& st = r.state;
    st.level = in.get<std::int32_t>();
    st.step = in.get<std::int32_t>();
    st.temperature = in.get<double>();
    st.stall = in.get<std::int32_t>();
    st.level_best = in.get<std::int32_t>();
    st.total_generation = in.get<std::int32_t>();
    st.generations = in.get<std::int32_t>();
    st.rng_state = in.get<std::uint32_t>();
    st.next_generation_number = in.get<std::int32_t>();
    st.elapsed_ms = static_cast<long>(in.get<std::int64_t>());
    if (st.level < 0 || st.step < 0 || st.generations < 1 || st.total_generation < 1 || st.elapsed_ms < 0)
        throw std::invalid_argument("run state");

    Generation& g = r.current;
    g.number = in.get<std::int32_t>();
    g.feasible_count = in.get<std::int32_t>();
    const std::int32_t size = in.get<std::int32_t>();
    const std::int32_t best_at = in.get<std::int32_t>();
    // Checked before size and best_at are used to reserve and to index. With NP 100, best_at may
    // be 0 to 99, or -1 for a best with its own record.
    if (size != NP || best_at < -1 || best_at >= size || g.feasible_count < 0 || g.feasible_count > size)
        throw std::invalid_argument("generation");
    // Until this function returns, only g.population knows the records made so far. The reserve up
    // front keeps push_back from reallocating, so no record can be lost between its making and its
    // entry in the list.
    try {
        g.population.reserve(static_cast<std::size_t>(size));
        for (int i = 0; i < size; ++i) g.population.push_back(load_record(in, pool, problem, layout));
        g.best =
            best_at >= 0 ? g.population[static_cast<std::size_t>(best_at)] : load_record(in, pool, problem, layout);
    } catch (...) {
        // A best with its own record is loaded last, so if that load throws, the members are all
        // there is to give back.
        for (Solution* s : g.population) release_solution(pool, s);
        throw;
    }
    // Between two generations only a best outside the population carries the mark.
    if (best_at < 0) g.best->survives = 1;
    return r;
}

}  // namespace varno
