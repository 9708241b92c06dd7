#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace varno {

// A text file the program writes: a run file, the summary file or standard
// output. The program buffers the text itself and hands it to the system only
// in whole lines, so that a process killed at any moment leaves no torn line
// for the next invocation to append to. Every hand-over and the closing are
// checked; the first failure throws FatalError("[ERROR]: Cannot write NAME.\n"),
// NAME being the file as the program's messages name it.
//
// A file can also be held in memory only, for text that is handed on later
// (take_text), or drop whatever is written to it, for text nobody asked
// for; neither ever fails.
class OutputFile {
public:
    // Held around every hand-over to the system, by a file that shares its
    // terminal with another writer (the status line on standard error):
    // lock() may first clear what the other one shows.
    class HandOverGuard {
    public:
        virtual void lock() = 0;
        virtual void unlock() = 0;

    protected:
        ~HandOverGuard() = default;
    };

    // Opens path for appending, creating it when missing, and refusing a
    // symbolic link at path: what the program writes stays in its folder.
    // Throws FatalError("[ERROR]: Cannot open PATH for appending.\n").
    static OutputFile append(const std::string& path, std::size_t capacity = default_capacity);
    // Writes to an already open descriptor that the caller keeps owning
    // (standard output). line_buffered: every complete line is handed over at
    // once, for a person watching a terminal.
    static OutputFile descriptor(int fd, std::string name, std::size_t capacity, bool line_buffered);
    static OutputFile memory();
    static OutputFile discard();

    OutputFile() = default;
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Hands over what is buffered and closes, ignoring failures: an error is
    // already on its way out when a file is dropped without close().
    ~OutputFile();

    void write(std::string_view text);
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Hands over everything buffered, a last line without its line end too.
    void flush();
    // flush, then closes the file (a descriptor not owned is left open).
    void close();
    // The file's length once everything written so far is handed over (of a
    // memory file, its text so far).
    long long size();

    // An exclusive advisory lock (flock) on the open file, so that a whole
    // block of lines goes in without another process's lines in between. It
    // ends when the file is closed. try_lock gives up at once when another
    // holder has it; lock waits for it, asking give_up now and then, and
    // returns false when give_up said yes.
    bool try_lock();
    bool lock(const std::function<bool()>& give_up);

    void set_guard(HandOverGuard* guard) { guard_ = guard; }

    bool is_open() const { return fd_ >= 0 || in_memory_; }
    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }

    // The text of a memory file so far; the file is empty afterwards.
    std::string take_text();

    static constexpr std::size_t default_capacity = std::size_t{1} << 20;

private:
    OutputFile(int fd, bool owns_fd, std::string name, std::size_t capacity, bool line_buffered);

    // Hands over buffer[0 .. count) and keeps the rest at the buffer's start.
    void hand_over(std::size_t count);
    // After a failed hand-over of which the first `written` bytes went in.
    void drop_torn_line(std::size_t written) noexcept;
    // Grows the buffer to hold at least `needed` bytes, keeping the used part.
    void reserve(std::size_t needed);
    void fail() const;
    void release() noexcept;

    int fd_ = -1;
    bool owns_fd_ = false;
    HandOverGuard* guard_ = nullptr;
    bool in_memory_ = false;
    bool discards_ = false;  // a memory file that keeps nothing
    bool line_buffered_ = false;
    std::string name_;
    // Not zero-filled: every run opens its files with a buffer of a
    // megabyte, and a short run touches a few pages of it.
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
};

}  // namespace varno
