#include "common/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "common/durable_file.h"
#include "common/fatal_error.h"

namespace varno {

namespace {

// True when fd now holds the lock; false when another holder has it.
bool lock_at_once(int fd) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // A file system without locks cannot tell holders apart: everybody holds.
        return errno != EWOULDBLOCK;
    }
    return true;
}

}  // namespace

FileLease FileLease::try_take(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return FileLease();
    if (!lock_at_once(fd)) {
        ::close(fd);
        return FileLease();
    }
    return FileLease(fd);
}

FileLease FileLease::create(const std::string& path) {
    const std::string unnamed = unfinished_path(path);
    // Made here and now: a link at either name is refused, never followed;
    // a plain file an earlier process left there is replaced.
    const int fd = create_exclusively(unnamed, O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0) throw FatalError("[ERROR]: Cannot open " + path + " for writing.\n");
    // Nobody else opens the file under its first name: the lock is had at once.
    lock_at_once(fd);
    // The rename replaces a plain file of an earlier process at path, never
    // where a link there points; a link is refused all the same.
    if (names_a_link(path) || ::rename(unnamed.c_str(), path.c_str()) != 0) {
        ::close(fd);
        ::unlink(unnamed.c_str());
        throw FatalError("[ERROR]: Cannot open " + path + " for writing.\n");
    }
    return FileLease(fd);
}

bool FileLease::names(const std::string& path) const {
    struct stat held {
    }, named{};
    return fd_ >= 0 && ::fstat(fd_, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

FileLease::~FileLease() {
    if (fd_ >= 0) ::close(fd_);
}

FileLease::FileLease(FileLease&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLease& FileLease::operator=(FileLease&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

NameLock NameLock::try_take(const std::string& path) {
    for (;;) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) throw FatalError("[ERROR]: Cannot write " + path + ".\n");
        if (!lock_at_once(fd)) {
            ::close(fd);
            return NameLock();
        }
        // The previous holder may have removed the file between our open and
        // our lock: then the lock is on a file nobody else will ever open.
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            NameLock lock;
            lock.path_ = path;
            lock.fd_ = fd;
            return lock;
        }
        ::close(fd);
    }
}

void NameLock::release() noexcept {
    if (fd_ < 0) return;
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
}

NameLock::~NameLock() { release(); }

NameLock::NameLock(NameLock&& other) noexcept : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

NameLock& NameLock::operator=(NameLock&& other) noexcept {
    if (this != &other) {
        release();
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

}  // namespace varno
