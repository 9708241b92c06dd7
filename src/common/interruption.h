#pragma once

#include "common/fatal_error.h"
#include "common/stop_request.h"

namespace varno {

// The program was asked to stop by SIGINT or SIGTERM and has stopped cleanly.
// The entry point prints the message like any error's and ends with the
// shell's code for the signal, 128 + its number (130, 143).
class Interrupted : public FatalError {
public:
    explicit Interrupted(int signal_number) : FatalError("[ERROR]: Interrupted.\n"), exit_code_(128 + signal_number) {}
    int exit_code() const { return exit_code_; }

private:
    int exit_code_;
};

// While a watch is alive, SIGINT and SIGTERM no longer end the process: the
// first one received is recorded and sets the watch's stop flag, for the work
// in progress to notice at its next step. The handlers that were there
// before come back when the watch ends. Only one watch may be alive at a time.
class SignalWatch {
public:
    explicit SignalWatch(StopFlag& stop);
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // The first of the two signals received since the watch began; 0 when none.
    static int received();
    // Whether a watch is alive now: work started under one leaves it to the
    // watch's owner rather than make a second.
    static bool alive();
};

}  // namespace varno
