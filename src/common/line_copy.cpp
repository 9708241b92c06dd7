/*
 * Copies a file into an OutputFile through one buffer, either as raw chunks or line by line
 * through an edit. With an edit, the complete lines in the buffer are passed on after each read,
 * and the unfinished rest moves to the front, where the next read continues it.
 */
#include "common/line_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/fatal_error.h"

namespace varno {

namespace {

constexpr std::size_t chunk_size = std::size_t{1} << 20;

// Closes the descriptor on every way out.
struct ReadEnd {
    int fd;
    ~ReadEnd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

void append_file(const std::string& path, OutputFile& to, const LineEdit& edit) {
    const ReadEnd in{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0) throw FatalError("[ERROR]: Cannot read " + path + ".\n");
    // held[0 .. used) is read and not yet passed on: at most a line's start,
    // which grows the buffer only for a line longer than a chunk.
    std::vector<char> held(chunk_size);
    std::size_t used = 0;
    for (;;) {
        // Keeps at least half a chunk free, so read is never asked for zero bytes, whose result
        // would look like the end of the file. A 600 KiB unfinished line leaves 424 KiB of 1 MiB,
        // so the buffer doubles.
        if (held.size() - used < chunk_size / 2) held.resize(held.size() * 2);
        const ssize_t n = ::read(in.fd, held.data() + used, held.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FatalError("[ERROR]: Cannot read " + path + ".\n");
        }
        const bool at_end = n == 0;
        used += static_cast<std::size_t>(n);
        if (!edit) {
            to.write(std::string_view(held.data(), used));
            used = 0;
        } else {
            std::size_t from = 0;
            for (;;) {
                const void* end = std::memchr(held.data() + from, '\n', used - from);
                if (end == nullptr) break;
                const std::size_t next = static_cast<std::size_t>(static_cast<const char*>(end) - held.data()) + 1;
                // The view points into held, which later reads overwrite, so an edit must not keep
                // it.
                edit(std::string_view(held.data() + from, next - from), to);
                from = next;
            }
            // Only at the end is a rest without '\n' known to be a whole line.
            if (at_end && from < used) {
                edit(std::string_view(held.data() + from, used - from), to);
                from = used;
            }
            used -= from;
            if (used > 0) std::memmove(held.data(), held.data() + from, used);
        }
        if (at_end) return;
    }
}

}  // namespace varno
