#pragma once

#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace varno {

// A thread running work, or std::bad_alloc when the system cannot give it
// one (no memory for its stack, no task left under a limit): the program
// then ends with the message it gives for any memory it cannot have, rather
// than with an exception nothing expects.
template <typename Work>
std::thread start_thread(Work&& work) {
    try {
        return std::thread(std::forward<Work>(work));
    } catch (const std::system_error&) {
        throw std::bad_alloc();
    }
}

}  // namespace varno
