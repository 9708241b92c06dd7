#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace varno {

// Numbers and texts laid out one after the other in a byte string, in the
// machine's own byte order: a checkpoint is read back by the same program on
// the same kind of machine, and its header says which kind that was.
class ByteWriter {
public:
    explicit ByteWriter(std::string& out) : out_(out) {}

    template <class T>
    void put(T value) {
        static_assert(std::is_arithmetic_v<T>);
        char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        out_.append(raw, sizeof(T));
    }
    void put_bytes(const void* data, std::size_t size) { out_.append(static_cast<const char*>(data), size); }
    // A text with its length before it.
    void put_text(std::string_view text) {
        put<std::uint64_t>(text.size());
        out_.append(text);
    }
    std::size_t size() const { return out_.size(); }
    std::string_view written() const { return out_; }
    void reserve_more(std::size_t bytes) { out_.reserve(out_.size() + bytes); }

private:
    std::string& out_;
};

// What ByteReader throws when the bytes end before what it was asked to read.
class CutShort : public std::runtime_error {
public:
    CutShort() : std::runtime_error("the data ends early") {}
};

class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

    template <class T>
    T get() {
        static_assert(std::is_arithmetic_v<T>);
        T value;
        std::memcpy(&value, take(sizeof(T)), sizeof(T));
        return value;
    }
    void get_bytes(void* data, std::size_t size) { std::memcpy(data, take(size), size); }
    std::string get_text() {
        const std::uint64_t size = get<std::uint64_t>();
        if (size > bytes_.size() - at_) throw CutShort();
        return std::string(take(static_cast<std::size_t>(size)), static_cast<std::size_t>(size));
    }
    bool at_end() const { return at_ == bytes_.size(); }

private:
    const char* take(std::size_t size) {
        if (size > bytes_.size() - at_) throw CutShort();
        const char* p = bytes_.data() + at_;
        at_ += size;
        return p;
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
};

}  // namespace varno
