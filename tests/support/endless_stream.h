#pragma once

// A stream that gives a text and then one byte over and over, up to a cap,
// for readers that must give up on input without end (a device such as
// /dev/zero) rather than take all of it.

#include <stdio.h>
#include <sys/types.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

namespace varno::testing {

class EndlessStream {
public:
    EndlessStream(std::string text, char filler, std::size_t cap)
        : state_(std::make_unique<State>(State{std::move(text), filler, cap, 0})) {
        const cookie_io_functions_t io{read, nullptr, nullptr, nullptr};
        file_ = ::fopencookie(state_.get(), "r", io);
    }
    ~EndlessStream() {
        if (file_ != nullptr) std::fclose(file_);
    }
    EndlessStream(const EndlessStream&) = delete;
    EndlessStream& operator=(const EndlessStream&) = delete;

    std::FILE* file() const { return file_; }
    // The bytes handed out so far; the cap when the stream has ended.
    std::size_t given() const { return state_->given; }
    std::size_t cap() const { return state_->cap; }

private:
    struct State {
        std::string text;
        char filler;
        std::size_t cap;
        std::size_t given;
    };

    static ssize_t read(void* cookie, char* buffer, std::size_t size) {
        State& s = *static_cast<State*>(cookie);
        const std::size_t n = std::min(size, s.cap - s.given);
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t at = s.given + k;
            buffer[k] = at < s.text.size() ? s.text[at] : s.filler;
        }
        s.given += n;
        return static_cast<ssize_t>(n);
    }

    std::unique_ptr<State> state_;
    std::FILE* file_ = nullptr;
};

}  // namespace varno::testing
