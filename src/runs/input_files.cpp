#include <cstdio>
#include <new>

#include "runs/run_config.h"

namespace varno {

namespace {

void take_content(InputFile& file, std::string& text, Digest& digest) {
    text.clear();
    if (file) {
        char chunk[1 << 16];
        std::size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) text.append(chunk, n);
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
    take_content(instance, instance_text, instance_digest);
    take_content(shared, shared_text, shared_digest);
}

}  // namespace varno
