/*
 * Opens a file for appending with a 1 MiB buffer and keeps stream and buffer together through
 * moves and closing.
 */
#include "common/append_file.h"

#include <utility>

#include "common/fatal_error.h"

namespace varno {

namespace {
constexpr std::size_t buffer_size = std::size_t{1} << 20;
}

AppendFile AppendFile::open(const std::string& path) {
    AppendFile f;
    f.file_ = std::fopen(path.c_str(), "a");
    if (f.file_ == nullptr) throw FatalError("[ERROR]: Cannot open " + path + " for appending.\n");
    f.buffer_ = std::make_unique<char[]>(buffer_size);
    // Must come before anything is written to the stream.
    std::setvbuf(f.file_, f.buffer_.get(), _IOFBF, buffer_size);
    return f;
}

// The buffer's address survives the move, and the emptied source closes nothing.
AppendFile::AppendFile(AppendFile&& other) noexcept
    : buffer_(std::move(other.buffer_)), file_(std::exchange(other.file_, nullptr)) {}

AppendFile& AppendFile::operator=(AppendFile&& other) noexcept {
    if (this != &other) {
        // Flushes this object's own pending text before its buffer is replaced.
        close();
        buffer_ = std::move(other.buffer_);
        file_ = std::exchange(other.file_, nullptr);
    }
    return *this;
}

void AppendFile::close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    buffer_.reset();
}

}  // namespace varno
