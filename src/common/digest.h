#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace varno {

// A SHA-256 digest: what tells two files apart, and a checkpoint's own
// checksum. The same figure sha256sum prints, so that a user can see which
// file a refusal is about.
using Digest = std::array<std::uint8_t, 32>;

Digest sha256(std::string_view bytes);

// The digest of bytes given in pieces, without joining them first.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(std::string_view bytes);
    Digest finish();

private:
    void* context_;
};

// Lower-case hexadecimal, as sha256sum prints it.
std::string hex(const Digest& digest);

}  // namespace varno
