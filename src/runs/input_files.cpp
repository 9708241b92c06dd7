#include <algorithm>
#include <cstdio>
#include <new>

#include "common/fatal_error.h"
#include "runs/run_config.h"

namespace varno {

namespace {

// too_long gives the reader's refusal of a file longer than any it takes
// (a device such as /dev/zero), from what was read of it.
template <typename Refusal>
void take_content(InputFile& file, std::string& text, Digest& digest, Refusal too_long) {
    text.clear();
    if (file) {
        char chunk[1 << 16];
        std::size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
            text.append(chunk, n);
            if (text.size() > longest_input_file) too_long(text);
        }
    }
    digest = sha256(text);
    if (!file) return;
    // A stream over the text itself: text must outlive it, and does, both
    // being members of the same record.
    file = InputFile(::fmemopen(text.data(), text.size(), "r"));
    if (!file) throw std::bad_alloc();
}

}  // namespace

void InputFiles::take_contents() {
    take_content(instance, instance_text, instance_digest,
                 [](const std::string&) { throw FatalError("[ERROR]: Bad instance.\n"); });
    // The line the shared-route reader would stop on: the one it finds too long.
    take_content(shared, shared_text, shared_digest, [](const std::string& text) {
        const long line = 1 + static_cast<long>(std::count(text.begin(), text.end(), '\n'));
        char message[96];
        std::snprintf(message, sizeof message, "[ERROR]: Bad shared-route file (line %ld).\n", line);
        throw FatalError(message);
    });
}

}  // namespace varno
