#pragma once

#include <string>

namespace varno::results {

// The lock a job holds on its lock file while it runs, so that no job runs
// twice at once, whoever starts it (GNU parallel, a Slurm task, a requeued
// task whose old self is still writing its checkpoint). A POSIX record lock:
// the system drops it when the process ends, however it ends, NFS carries it
// between hosts, and another process can ask whether it is held without
// taking it (job_running). A file system without locks takes none and
// refuses none.
class JobLock {
public:
    explicit JobLock(const std::string& path);
    ~JobLock();
    JobLock(const JobLock&) = delete;
    JobLock& operator=(const JobLock&) = delete;
    // Another process holds the lock: the job runs there.
    bool held_elsewhere() const { return held_elsewhere_; }

private:
    int fd_;
    bool held_elsewhere_ = false;
};

// Whether a process holds the lock of path, that is, runs that job now.
bool job_running(const std::string& lock_path);
// The process that holds the lock of path, as the system tells it; 0 when
// none does (or the holder is on another host: the number is not one here).
long job_holder(const std::string& lock_path);

}  // namespace varno::results
