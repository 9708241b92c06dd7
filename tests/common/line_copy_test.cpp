/*
 * Copies files to the end of an in-memory output, once without an edit, when the text must come
 * out unchanged, and once with an edit called line by line. The edit receives each line with its
 * newline and writes the result itself. The expected text is built apart from the copy, by
 * searching for newlines.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/fatal_error.h"
#include "common/line_copy.h"
#include "support/files.h"
#include "support/temporary_folder.h"

namespace varno {
namespace {

class AppendFile : public ::testing::Test {
protected:
    std::string copy(const std::string& text, const LineEdit& edit) {
        const std::string from = (dir / "from").string();
        testing::write_file(from, text);
        OutputFile to = OutputFile::memory();
        append_file(from, to, edit);
        return to.take_text();
    }
    const testing::TemporaryFolder dir{"varno_copy_"};
};

TEST_F(AppendFile, CopiesAsItIsOrLineByLine) {
    // Lines longer than a chunk (1 MiB) and lines across chunk borders.
    const std::string long_line = std::string(3 << 20, 'x') + "\n";
    // About 2.3 million bytes of short lines, so some chunk borders fall inside the text.
    std::string many;
    for (int i = 0; i < 200000; ++i) {
        many += "line ";
        many += std::to_string(i);
        many += '\n';
    }
    // The 3 MiB of x fill three chunks exactly, which leaves the newline as the first byte of the
    // fourth.
    std::string two_long = long_line;
    two_long += "b\n";
    two_long += long_line;
    const std::vector<std::string> texts = {"", "a\nb\n", "no line end", "a\nlast", two_long, many};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size());
        EXPECT_EQ(copy(text, {}), text);
        std::vector<std::string> lines;
        const std::string edited = copy(text, [&lines](std::string_view line, OutputFile& to) {
            lines.emplace_back(line);
            to.write("<");
            to.write(line);
        });
        std::string expected;
        std::size_t count = 0;
        for (std::size_t from = 0; from < text.size(); ++count) {
            const std::size_t end = text.find('\n', from);
            // A last line without a newline runs to the end of the text: "a\nlast" gives "a\n" and
            // "last", while an empty text gives no line.
            const std::size_t next = end == std::string::npos ? text.size() : end + 1;
            expected += '<';
            expected.append(text, from, next - from);
            from = next;
        }
        EXPECT_EQ(lines.size(), count);
        EXPECT_TRUE(edited == expected);
    }
}

TEST_F(AppendFile, MissingFileIsAnError) {
    OutputFile to = OutputFile::memory();
    EXPECT_THROW(append_file((dir / "none").string(), to), FatalError);
}

}  // namespace
}  // namespace varno
