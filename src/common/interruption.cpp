#include "common/interruption.h"

#include <signal.h>

#include <atomic>

namespace varno {

namespace {

// Lock-free, so that the handler may touch them.
std::atomic<int> first_signal{0};
std::atomic<StopFlag*> watch_flag{nullptr};
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<StopFlag*>::is_always_lock_free);

struct sigaction previous_int;
struct sigaction previous_term;

void record_signal(int signal_number) {
    int none = 0;
    first_signal.compare_exchange_strong(none, signal_number);
    if (StopFlag* stop = watch_flag.load()) stop->set();
}

}  // namespace

SignalWatch::SignalWatch(StopFlag& stop) {
    first_signal.store(0);
    watch_flag.store(&stop);
    struct sigaction action {};
    action.sa_handler = record_signal;
    sigemptyset(&action.sa_mask);
    // Restarted calls: a write interrupted by the signal simply goes on; the
    // runs look at the flag at their next trial.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previous_int);
    sigaction(SIGTERM, &action, &previous_term);
}

SignalWatch::~SignalWatch() {
    sigaction(SIGINT, &previous_int, nullptr);
    sigaction(SIGTERM, &previous_term, nullptr);
    watch_flag.store(nullptr);
}

int SignalWatch::received() { return first_signal.load(std::memory_order_relaxed); }

bool SignalWatch::alive() { return watch_flag.load() != nullptr; }

}  // namespace varno
