#pragma once

#include <atomic>

namespace varno {

// Asked by long work, between two of its steps, whether it is to stop.
class StopRequest {
public:
    virtual bool requested() const = 0;

protected:
    ~StopRequest() = default;
};

// A stop request that, once set, stays set. Setting it is safe from a signal
// handler and from any thread; asking costs one relaxed load.
class StopFlag final : public StopRequest {
public:
    void set() { flag_.store(true, std::memory_order_relaxed); }
    bool requested() const override { return flag_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> flag_{false};
    static_assert(std::atomic<bool>::is_always_lock_free);
};

}  // namespace varno
