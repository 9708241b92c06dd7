#pragma once

// A fresh directory under the system's temporary folder, removed with
// everything in it when the object goes, so that no test leaves files behind
// and no two tests (or two test programs run side by side) share one.

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

namespace varno::testing {

class TemporaryFolder {
public:
    // The directory's name is prefix followed by six random characters.
    explicit TemporaryFolder(const std::string& prefix = "varno_") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            throw std::system_error(errno, std::generic_category(), "cannot create " + pattern);
        path_ = pattern;
    }
    ~TemporaryFolder() {
        // Never throws: a file the test made unremovable must not end the
        // test program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }

private:
    std::filesystem::path path_;
};

}  // namespace varno::testing
