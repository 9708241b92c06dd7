/*
 * Puts files on disk so that a stop midway leaves no half-written result, and opens, measures and
 * cuts files with care for what stands at the name. replace_durably runs create_exclusively,
 * write_all, fsync, rename and sync_folder_of in that order. Failures surface either as a
 * FatalError through cannot_write or as -1 for the caller to handle.
 */
#include "common/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/fatal_error.h"

namespace varno {

namespace {

constexpr int file_mode = 0666;  // narrowed by the user's umask
constexpr std::size_t chunk = std::size_t{1} << 20;

[[noreturn]] void cannot_write(const std::string& name) { throw FatalError("[ERROR]: Cannot write " + name + ".\n"); }

// write may take fewer bytes than asked, so the loop moves on by what was taken; a call
// interrupted before writing anything is repeated.
bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool sync_folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // "F.csv" gives ".", "/F.csv" gives "/" and "out/F.csv" gives "out".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // Some file systems cannot sync a folder; the rename is then as durable as they make it.
    const bool done = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return done;
}

}  // namespace

void replace_durably(const std::string& path, const std::string& temporary_path, std::string_view bytes,
                     const std::string& name, const std::function<void()>& between_chunks) {
    replace_durably(path, temporary_path, std::vector<std::string_view>{bytes}, name, between_chunks);
}

void replace_durably(const std::string& path, const std::string& temporary_path,
                     const std::vector<std::string_view>& pieces, const std::string& name,
                     const std::function<void()>& between_chunks) {
    const int fd = create_exclusively(temporary_path, O_WRONLY | O_CLOEXEC, file_mode);
    if (fd < 0) cannot_write(name);
    bool written = true;
    bool first = true;
    for (const std::string_view bytes : pieces) {
        for (std::size_t at = 0; written && at < bytes.size(); at += chunk) {
            // Called before each write but the first, counted across pieces: one piece of 2.5 MiB
            // makes three writes and two calls.
            if (!first && between_chunks) between_chunks();
            first = false;
            written = write_all(fd, bytes.data() + at, std::min(chunk, bytes.size() - at));
        }
    }
    // The content must be on disk before the rename, or a crash could leave path naming a file
    // with missing data.
    written = written && ::fsync(fd) == 0;
    // close stands first so that it runs even when a write has failed.
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary_path.c_str(), path.c_str()) != 0) {
        ::unlink(temporary_path.c_str());
        cannot_write(name);
    }
    if (!sync_folder_of(path)) cannot_write(name);
}

void sync_file(const std::string& path, const std::string& name) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) cannot_write(name);
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    if (!synced) cannot_write(name);
}

int open_regular_file(const std::string& path, long long& length) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // O_NOFOLLOW reports a link as ELOOP, and opening a socket gives ENXIO; both become the
        // one code for "not a regular file".
        if (errno == ELOOP || errno == ENXIO) errno = EINVAL;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Set after close, which may itself change errno.
        errno = EINVAL;
        return -1;
    }
    length = static_cast<long long>(st.st_size);
    return fd;
}

// Unlike open_regular_file, this follows a link and measures its target.
long long file_length(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

int create_exclusively(const std::string& path, int flags, int mode) {
    for (int attempt = 0;; ++attempt) {
        const int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
        // Only a name already taken on the first attempt leads on to the removal below; if it is
        // taken again after that, the caller gets -1.
        if (fd >= 0 || errno != EEXIST || attempt > 0) return fd;
        struct stat st {};
        // lstat looks at the name itself, so a link counts as a link even when it points to a
        // plain file, and is left in place.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::unlink(path.c_str()) != 0) return -1;
    }
}

bool names_a_link(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

void cut_file(const std::string& path, long long length) {
    // Cut through the descriptor of the file itself: a link at its name
    // would have the cut land wherever it points.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) cannot_write(path);
    const bool cut = ::ftruncate(fd, static_cast<off_t>(length)) == 0;
    if (::close(fd) != 0 || !cut) cannot_write(path);
}

}  // namespace varno
