#pragma once

// Checkpoint bytes edited past their checksum: what only a writer at fault
// could leave, which the checksum cannot tell.

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "checkpoint/checkpoint_file.h"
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

// A checkpoint as its writer would never make it, sealed with a valid
// checksum: bytes decoded, changed by edit, encoded again.
inline std::string reencoded(const std::string& bytes, const std::function<void(Checkpoint&)>& edit) {
    Checkpoint c = decode_checkpoint(bytes);
    edit(c);
    return encode_checkpoint(c);
}

// A checkpoint of a few dozen bytes, checksum and all, whose header and
// compressed frame both claim `claimed` bytes of content, which its one
// block of eight bytes cannot give.
inline std::string claiming_content_of(std::uint64_t claimed) {
    std::string bytes = "VARNOCKP";
    const auto put = [&bytes](auto value) { bytes.append(reinterpret_cast<const char*>(&value), sizeof value); };
    put(std::uint32_t{4});           // version
    put(std::uint32_t{0x01020304});  // byte order mark
    put(std::uint64_t{0});           // the file's length, set by resealed
    put(claimed);
    // A zstd frame: its mark, a descriptor with an 8-byte content size and a
    // window of 1 KiB, the size, and one raw last block of 8 bytes.
    const unsigned char frame[] = {0x28, 0xb5, 0x2f, 0xfd, 0xc0, 0x00};
    bytes.append(reinterpret_cast<const char*>(frame), sizeof frame);
    put(claimed);
    const unsigned char block[] = {0x41, 0x00, 0x00};
    bytes.append(reinterpret_cast<const char*>(block), sizeof block);
    bytes.append(8, 'x');
    bytes.append(32, '\0');  // the checksum, made by resealed
    return resealed(std::move(bytes));
}

}  // namespace varno::testing
