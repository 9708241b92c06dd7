#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace varno {

// A file opened for appending with a large buffer of its own. The stream is
// closed before its buffer goes, also when an error unwinds the run, so the
// library never flushes from freed memory.
class AppendFile {
public:
    // Throws FatalError("[ERROR]: Cannot open <path> for appending.\n").
    static AppendFile open(const std::string& path);

    AppendFile() = default;
    AppendFile(AppendFile&& other) noexcept;
    AppendFile& operator=(AppendFile&& other) noexcept;
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;
    ~AppendFile() { close(); }

    std::FILE* get() const { return file_; }
    void close();

private:
    std::unique_ptr<char[]> buffer_;
    std::FILE* file_ = nullptr;
};

}  // namespace varno
