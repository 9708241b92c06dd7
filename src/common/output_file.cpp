#include "common/output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "common/fatal_error.h"

namespace varno {

namespace {

constexpr int file_mode = 0666;  // narrowed by the user's umask, as fopen does

}  // namespace

OutputFile::OutputFile(int fd, bool owns_fd, std::string name, std::size_t capacity, bool line_buffered)
    : fd_(fd),
      owns_fd_(owns_fd),
      line_buffered_(line_buffered),
      name_(std::move(name)),
      buffer_(new char[capacity]),
      capacity_(capacity) {}

OutputFile OutputFile::append(const std::string& path, std::size_t capacity) {
    // Not blocking: a pipe planted at the name, with nobody reading it, is a
    // file that cannot be opened rather than a program that waits forever.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, file_mode);
    if (fd < 0) throw FatalError("[ERROR]: Cannot open " + path + " for appending.\n");
    return OutputFile(fd, true, path, capacity, false);
}

OutputFile OutputFile::descriptor(int fd, std::string name, std::size_t capacity, bool line_buffered) {
    return OutputFile(fd, false, std::move(name), capacity, line_buffered);
}

// Starts without a buffer; the first write allocates one through reserve().
OutputFile OutputFile::memory() {
    OutputFile f;
    f.in_memory_ = true;
    return f;
}

OutputFile OutputFile::discard() {
    OutputFile f = memory();
    f.discards_ = true;
    return f;
}

// Leaves other without descriptor, guard or text, so its destructor neither flushes nor closes
// what now belongs here.
OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      owns_fd_(std::exchange(other.owns_fd_, false)),
      guard_(std::exchange(other.guard_, nullptr)),
      in_memory_(std::exchange(other.in_memory_, false)),
      discards_(std::exchange(other.discards_, false)),
      line_buffered_(other.line_buffered_),
      name_(std::move(other.name_)),
      buffer_(std::move(other.buffer_)),
      capacity_(std::exchange(other.capacity_, 0)),
      used_(std::exchange(other.used_, 0)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        // The file held so far is flushed and closed first, its failures dropped as in the
        // destructor.
        release();
        fd_ = std::exchange(other.fd_, -1);
        owns_fd_ = std::exchange(other.owns_fd_, false);
        guard_ = std::exchange(other.guard_, nullptr);
        in_memory_ = std::exchange(other.in_memory_, false);
        discards_ = std::exchange(other.discards_, false);
        line_buffered_ = other.line_buffered_;
        name_ = std::move(other.name_);
        buffer_ = std::move(other.buffer_);
        capacity_ = std::exchange(other.capacity_, 0);
        used_ = std::exchange(other.used_, 0);
    }
    return *this;
}

OutputFile::~OutputFile() { release(); }

// Called from the destructor and from move assignment, neither of which may throw. The descriptor
// is closed only when owned, but buffered text is flushed in either case.
void OutputFile::release() noexcept {
    if (fd_ >= 0) {
        try {
            flush();
        } catch (...) {
            // Dropped on the way out of an error: the first failure is the one reported.
        }
        if (owns_fd_) ::close(fd_);
    }
    fd_ = -1;
    owns_fd_ = false;
    in_memory_ = false;
    discards_ = false;
    used_ = 0;
}

void OutputFile::fail() const { throw FatalError("[ERROR]: Cannot write " + name_ + ".\n"); }

void OutputFile::hand_over(std::size_t count) {
    std::unique_lock<HandOverGuard> hold;
    if (guard_ != nullptr) hold = std::unique_lock<HandOverGuard>(*guard_);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, buffer_.get() + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            drop_torn_line(done);
            fail();
        }
        done += static_cast<std::size_t>(n);
    }
    used_ -= count;
    if (used_ > 0) std::memmove(buffer_.get(), buffer_.get() + count, used_);
}

void OutputFile::drop_torn_line(std::size_t written) noexcept {
    // A file that stopped taking bytes (full, or at its size limit) keeps
    // whole lines only: the start of a line it took in part is cut off again.
    if (written == 0) return;
    const void* last = ::memrchr(buffer_.get(), '\n', written);
    const std::size_t whole =
        last == nullptr ? 0 : static_cast<std::size_t>(static_cast<const char*>(last) - buffer_.get()) + 1;
    if (whole == written) return;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return;
    const off_t end = ::lseek(fd_, 0, SEEK_CUR);
    const off_t torn = static_cast<off_t>(written - whole);
    // Only when the torn line is still the file's end: nobody else's bytes go.
    if (end == st.st_size && end >= torn) (void)!::ftruncate(fd_, end - torn);
}

void OutputFile::reserve(std::size_t needed) {
    if (needed <= capacity_) return;
    // Doubling keeps repeated small writes from copying the whole text each time. From capacity 0,
    // a need of 10 gives 10; a need of 12 then gives 20.
    const std::size_t capacity = std::max(needed, 2 * capacity_);
    std::unique_ptr<char[]> larger(new char[capacity]);
    if (used_ > 0) std::memcpy(larger.get(), buffer_.get(), used_);
    buffer_ = std::move(larger);
    capacity_ = capacity;
}

void OutputFile::write(std::string_view text) {
    if (in_memory_) {
        if (discards_) return;
        reserve(used_ + text.size());
        // An empty text may come with a null pointer, and the buffer itself may be null, neither
        // of which memcpy may be given.
        if (!text.empty()) std::memcpy(buffer_.get() + used_, text.data(), text.size());
        used_ += text.size();
        return;
    }
    if (fd_ < 0) fail();
    // With capacity 10, "one\ntwo" buffered and "three\n" to add, 7 + 6 is too much: "one\n" goes
    // out, and 3 + 6 fits without growing.
    if (used_ + text.size() > capacity_) {
        // Full: hand over the complete lines. A line that still does not fit
        // is longer than the buffer, which then grows rather than cut it.
        const void* last = used_ > 0 ? ::memrchr(buffer_.get(), '\n', used_) : nullptr;
        if (last != nullptr) hand_over(static_cast<std::size_t>(static_cast<const char*>(last) - buffer_.get()) + 1);
        reserve(used_ + text.size());
    }
    if (!text.empty()) std::memcpy(buffer_.get() + used_, text.data(), text.size());
    used_ += text.size();
    // What follows the last '\n' stays buffered until its line is completed or the file is
    // flushed.
    if (line_buffered_) {
        const void* last = ::memrchr(buffer_.get(), '\n', used_);
        if (last != nullptr) hand_over(static_cast<std::size_t>(static_cast<const char*>(last) - buffer_.get()) + 1);
    }
}

void OutputFile::print(const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    // n leaves out the terminating null: 511 characters still fit in small, 512 do not.
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
        va_end(again);
        write(std::string_view(small, static_cast<std::size_t>(n)));
        return;
    }
    // One byte more for the terminating null, cut off again below: 600 characters take 601 bytes.
    // A negative n, a formatting error, ends as an empty text.
    std::string large(n > 0 ? static_cast<std::size_t>(n) + 1 : 1, '\0');
    if (n > 0) std::vsnprintf(large.data(), large.size(), format, again);
    va_end(again);
    large.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    write(large);
}

void OutputFile::flush() {
    if (fd_ >= 0 && used_ > 0) hand_over(used_);
}

void OutputFile::close() {
    if (in_memory_) return;
    if (fd_ < 0) return;
    flush();
    // fd_ is cleared before the result of closing is checked, so that if fail() throws, the
    // destructor does not close the same number again. If flush() throws, fd_ is still set and the
    // destructor closes it.
    const int fd = std::exchange(fd_, -1);
    if (owns_fd_ && ::close(fd) != 0 && errno != EINTR) fail();
    owns_fd_ = false;
}

long long OutputFile::size() {
    if (in_memory_) return static_cast<long long>(used_);
    if (fd_ < 0) fail();
    // fstat sees only what the system has been given, so the buffer goes out first. For an
    // appended file the result includes what was there before the open.
    flush();
    struct stat st {};
    if (::fstat(fd_, &st) != 0) fail();
    return static_cast<long long>(st.st_size);
}

bool OutputFile::try_lock() {
    if (fd_ < 0 || in_memory_) return false;
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return false;
        // A file system without locks: the lines go in unguarded, as they
        // always did.
        if (errno != EINTR) return true;
    }
    return true;
}

bool OutputFile::lock(const std::function<bool()>& give_up) {
    // Polled rather than blocking, so that a stop request is heard while
    // another process holds the file.
    while (!try_lock()) {
        // Without a descriptor try_lock() can never succeed, so the wait would not end by itself.
        if (fd_ < 0 || give_up()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Copies the text out and keeps the buffer, so a memory file that is filled again reuses its
// capacity.
std::string OutputFile::take_text() {
    std::string text = used_ > 0 ? std::string(buffer_.get(), used_) : std::string();
    used_ = 0;
    return text;
}

}  // namespace varno
