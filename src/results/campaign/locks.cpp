/*
 * Takes and queries a lock over a whole file, by which one process sees that another is running a
 * job. JobLock takes it without waiting and keeps it until destroyed; the two queries only ask.
 */
#include "results/campaign/locks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace varno::results {

namespace {

// A length of 0 reaches to the end of the file however far it grows, so an empty lock file is
// covered too.
struct flock whole_file(short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 0;
    return range;
}

}  // namespace

JobLock::JobLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ < 0) return;
    struct flock range = whole_file(F_WRLCK);
    // Only these two codes mean that another process has the lock. Any other failure leaves
    // held_elsewhere_ false.
    if (::fcntl(fd_, F_SETLK, &range) != 0) held_elsewhere_ = errno == EACCES || errno == EAGAIN;
}

JobLock::~JobLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool job_running(const std::string& lock_path) {
    const int fd = ::open(lock_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock range = whole_file(F_WRLCK);
    // F_GETLK asks whether a write lock could be placed and sets the type to F_UNLCK if so. It
    // does not report the calling process's own locks, so the holder itself gets false here.
    const bool held = ::fcntl(fd, F_GETLK, &range) == 0 && range.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

long job_holder(const std::string& lock_path) {
    const int fd = ::open(lock_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct flock range = whole_file(F_WRLCK);
    const bool held = ::fcntl(fd, F_GETLK, &range) == 0 && range.l_type != F_UNLCK;
    ::close(fd);
    return held && range.l_pid > 0 ? static_cast<long>(range.l_pid) : 0;
}

}  // namespace varno::results
