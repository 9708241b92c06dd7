#pragma once

#include <string>

namespace varno {

// An exclusive advisory lock (flock) on a file of its own, held from
// try_take until the object goes. Another process's try_take of the same file
// fails meanwhile; a process that dies lets go of it by itself.
class FileLease {
public:
    FileLease() = default;
    // Takes the lock on the existing file at path at once; an empty lease when
    // another process holds it or the file cannot be opened.
    static FileLease try_take(const std::string& path);
    // Makes a new empty file at path (replacing any there) that is leased
    // from the moment it bears that name: it is made under a name of its own
    // (path + ".new"), leased, then renamed to path, so that a process looking
    // for files to lease and remove by their names never meets it unleased.
    // Throws FatalError("[ERROR]: Cannot open PATH for writing.\n").
    static FileLease create(const std::string& path);
    // The name create makes the file under before it bears path: a process
    // killed in between leaves the file there, unleased, under this name.
    static std::string unfinished_path(const std::string& path) { return path + ".new"; }
    ~FileLease();
    FileLease(FileLease&& other) noexcept;
    FileLease& operator=(FileLease&& other) noexcept;
    FileLease(const FileLease&) = delete;
    FileLease& operator=(const FileLease&) = delete;

    bool held() const { return fd_ >= 0; }
    // Whether the leased file is the one that path names now: a lease taken
    // through a name that was removed and made again since is on a file
    // nobody else sees any more.
    bool names(const std::string& path) const;

private:
    explicit FileLease(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// A lock on a name rather than on a file: a lock file that exists while
// somebody holds it and is removed when they let go, so that nothing is left
// behind. Holding it means that the lock file at path is the one locked (a
// process that raced with the previous holder's removal tries again).
class NameLock {
public:
    NameLock() = default;
    // Takes the lock at once or gives up: an empty lock when another process
    // holds it. Throws FatalError("[ERROR]: Cannot write PATH.\n") when the
    // lock file cannot be made.
    static NameLock try_take(const std::string& path);
    // Removes the lock file, then lets go.
    ~NameLock();
    NameLock(NameLock&& other) noexcept;
    NameLock& operator=(NameLock&& other) noexcept;
    NameLock(const NameLock&) = delete;
    NameLock& operator=(const NameLock&) = delete;

    bool held() const { return fd_ >= 0; }

private:
    void release() noexcept;

    std::string path_;
    int fd_ = -1;
};

}  // namespace varno
