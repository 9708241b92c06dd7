#pragma once

// Runs varno-kit (or varno) in a scratch working directory and collects its
// exit code, standard output and standard error apart.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/paths.h"
#include "support/shell.h"
#include "support/temporary_folder.h"

namespace varno::testing {

inline std::string kit_fixture(const std::string& name) { return source_path("tests/kit/fixtures/" + name); }

struct KitResult {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// A fresh directory, removed with everything in it, to run the programs in.
// The programs run there find a home of their own in it (.home), so that
// nothing the user's home holds or caches (GNU parallel's ~/.parallel: its
// options, what it learnt of a host) reaches them, and nothing of theirs is
// left there.
class ScratchDir : public TemporaryFolder {
public:
    ScratchDir() : TemporaryFolder("varno_kit_") {}

    // The environment's words that give a program the home of its own.
    std::vector<std::string> own_home() const {
        const std::string home = (path() / ".home").string();
        return {"HOME=" + home, "PARALLEL_HOME=" + home + "/.parallel", "XDG_CONFIG_HOME=" + home + "/.config",
                "XDG_CACHE_HOME=" + home + "/.cache"};
    }

    // Runs program with args (no standard input) in this directory.
    KitResult run(const std::string& program, const std::vector<std::string>& args) const {
        std::string command = "export";
        for (const std::string& word : own_home()) (command += ' ') += shell_quoted(word);
        command += " && " + command_in(path(), program, args) + " < /dev/null > kit.stdout 2> kit.stderr";
        const int status = std::system(command.c_str());
        KitResult result;
        result.exit_code = exit_code_of(status);
        result.out = read_file(path() / "kit.stdout");
        result.err = read_file(path() / "kit.stderr");
        std::filesystem::remove(path() / "kit.stdout");
        std::filesystem::remove(path() / "kit.stderr");
        return result;
    }

    KitResult kit(const std::vector<std::string>& args) const { return run(VARNO_KIT_BINARY, args); }
    KitResult varno(const std::vector<std::string>& args) const { return run(VARNO_BINARY, args); }
};

// Runs a shell command and returns its standard output; the exit code goes
// to *exit_code when asked for.
inline std::string shell_output(const std::string& command, int* exit_code = nullptr) {
    std::string out;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        const int status = ::pclose(pipe);
        if (exit_code) *exit_code = exit_code_of(status);
    }
    return out;
}

// Whether xmllint finds the file well-formed; its complaints go to *errors.
inline bool well_formed_xml(const std::filesystem::path& file, std::string* errors = nullptr) {
    int code = -1;
    const std::string text = shell_output("xmllint --noout " + shell_quoted(file.string()) + " 2>&1", &code);
    if (errors) *errors = text;
    return code == 0;
}

// The value of an XPath expression over the file, as xmllint prints it
// without its line end.
inline std::string xpath(const std::filesystem::path& file, const std::string& expression) {
    std::string value = shell_output("xmllint --xpath " + shell_quoted(expression) + " " + shell_quoted(file.string()) +
                                     " 2>/dev/null");
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
}

// The number of elements named tag (any namespace; "*" for any element)
// right under the <g> with the given id.
inline int count_in_group(const std::filesystem::path& file, const std::string& group, const std::string& tag) {
    const std::string child = tag == "*" ? "*" : "*[local-name()='" + tag + "']";
    const std::string value = xpath(file, "count(//*[local-name()='g'][@id='" + group + "']/" + child + ")");
    return value.empty() ? -1 : std::stoi(value);
}

}  // namespace varno::testing
