#pragma once

// Checkpoint bytes edited past their checksum: what only a writer at fault
// could leave, which the checksum cannot tell.

#include <cstdint>
#include <cstring>
#include <string>

#include "common/digest.h"

namespace varno::testing {

// The offset of the content's length in the header of a compressed
// checkpoint: after the mark, the version, the byte order mark and the
// file's length.
inline constexpr std::size_t content_length_at = 8 + 4 + 4 + 8;

// bytes with its checksum (the last 32 bytes) made anew, and its length
// field set to its size.
inline std::string resealed(std::string bytes) {
    const std::uint64_t total = bytes.size();
    std::memcpy(bytes.data() + 16, &total, sizeof total);
    const Digest sum = sha256(std::string_view(bytes).substr(0, bytes.size() - 32));
    bytes.replace(bytes.size() - 32, 32, reinterpret_cast<const char*>(sum.data()), sum.size());
    return bytes;
}

// A compressed checkpoint that says its content is `more` bytes longer than
// its compressed frame gives, checksum and all.
inline std::string with_content_length_off(std::string bytes, std::int64_t more) {
    std::uint64_t length = 0;
    std::memcpy(&length, bytes.data() + content_length_at, sizeof length);
    length += static_cast<std::uint64_t>(more);
    std::memcpy(bytes.data() + content_length_at, &length, sizeof length);
    return resealed(std::move(bytes));
}

}  // namespace varno::testing
