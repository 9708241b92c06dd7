#pragma once

// Runs varno-kit (or varno) in a scratch working directory and collects its
// exit code, standard output and standard error apart.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace varno::testing {

inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string shell_quoted(const std::string& word) {
    std::string q = "'";
    for (char ch : word) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return q + "'";
}

inline std::string data_file(const std::string& name) { return std::string(VARNO_SOURCE_DIR) + "/data/" + name; }
inline std::string kit_fixture(const std::string& name) {
    return std::string(VARNO_SOURCE_DIR) + "/tests/kit/fixtures/" + name;
}

struct KitResult {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// A fresh directory, removed with everything in it.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "varno_kit_XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // Runs program with args (no standard input) in this directory.
    KitResult run(const std::string& program, const std::vector<std::string>& args) const {
        std::string command = "cd ";
        command += shell_quoted(path_.string());
        command += " && ";
        command += shell_quoted(program);
        for (const std::string& a : args) (command += ' ') += shell_quoted(a);
        command += " < /dev/null > kit.stdout 2> kit.stderr";
        const int status = std::system(command.c_str());
        KitResult result;
        result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = read_text(path_ / "kit.stdout");
        result.err = read_text(path_ / "kit.stderr");
        std::filesystem::remove(path_ / "kit.stdout");
        std::filesystem::remove(path_ / "kit.stderr");
        return result;
    }

    KitResult kit(const std::vector<std::string>& args) const { return run(VARNO_KIT_BINARY, args); }
    KitResult varno(const std::vector<std::string>& args) const { return run(VARNO_BINARY, args); }

private:
    std::filesystem::path path_;
};

// Runs a shell command and returns its standard output; the exit code goes
// to *exit_code when asked for.
inline std::string shell_output(const std::string& command, int* exit_code = nullptr) {
    std::string out;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        const int status = ::pclose(pipe);
        if (exit_code) *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
