// Every row of the settings' table reaches its uses: the command line reads
// the letter into its field and refuses what is out of range with the row's
// message, the usage text lists it, the module's keyword checks take the
// same range, and the checkpoint's identity changes with it exactly when the
// row says so. Driven by the table itself: a new row is covered as it is.

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "app/cli.h"
#include "common/fatal_error.h"
#include "common/setting_table.h"
#include "runs/setting_fields.h"
#include "support/paths.h"

namespace varno {
namespace {

const std::string instance = testing::source_path("tests/fixtures/instances/tiny.vrp");
const std::string shared = testing::source_path("tests/fixtures/instances/tiny_Gurobi.txt");

std::string number_word(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// A value word the row accepts that is not its default, and the value it reads as.
std::pair<std::string, double> accepted(const SettingSpec& s) {
    switch (s.kind) {
        case SettingKind::atoi: return {"7.9", 7};
        case SettingKind::atof: return {"0.5", 0.5};
        case SettingKind::seconds: return {"1.25", 1.25};
        default: {
            const double v = s.least != s.fallback ? s.least : s.least + 1;
            return {number_word(v), v};
        }
    }
}

// A value word just outside the row's range.
std::string refused(const SettingSpec& s) {
    if (s.kind == SettingKind::seconds) return number_word(s.most);
    return number_word(s.most < INT_MAX ? s.most + 1 : s.least - 1);
}

struct Parsed {
    RunConfig config;
    InputFiles files;
};

// The words after the program's name, both files given first.
Parsed parse(std::vector<std::string> words) {
    words.insert(words.begin(), {"varno", "-f", instance, "-F", shared});
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    Parsed p;
    OutputFile console = OutputFile::discard();
    EXPECT_TRUE(parse_command_line(static_cast<int>(argv.size()), argv.data(), stdin, console, p.config, p.files));
    return p;
}

std::string refusal_of(std::vector<std::string> words) {
    try {
        parse(std::move(words));
    } catch (const FatalError& e) {
        return e.what();
    }
    return "(accepted)";
}

std::string label(const SettingSpec& s) { return std::string("-") + s.letter; }

TEST(SettingTable, EachLetterIsReadIntoItsFieldAndRefusedWithItsMessage) {
    for (const SettingSpec& s : setting_table) {
        SCOPED_TRACE(label(s));
        const SettingField& field = field_of(s);
        if (s.kind == SettingKind::file) {
            const Parsed p = parse({label(s), instance});
            EXPECT_EQ(p.config.*field.path, instance);
            EXPECT_TRUE(p.files.*field.file);
            EXPECT_EQ(refusal_of({label(s), "/nonexistent/x"}), file_not_found_message("/nonexistent/x"));
            continue;
        }
        const auto [word, value] = accepted(s);
        EXPECT_NE(field.get(RunConfig{}), value);
        EXPECT_EQ(field.get(parse({label(s), word}).config), value);
        if (s.refusal != nullptr) {
            EXPECT_EQ(refusal_of({label(s), refused(s)}), s.refusal);
        }
    }
}

TEST(SettingTable, TheUsageTextListsEachRow) {
    OutputFile out = OutputFile::memory();
    print_usage(out);
    const std::string usage = out.take_text();
    for (const SettingSpec& s : setting_table) {
        SCOPED_TRACE(label(s));
        EXPECT_NE(usage.find(std::string("\n") + s.help), std::string::npos);
        EXPECT_EQ(std::string(s.help).rfind("  " + label(s) + " ", 0), 0u);
    }
}

TEST(SettingTable, EachKeywordTakesTheCommandLinesRangeOrItsDefault) {
    for (const SettingSpec& s : setting_table) {
        if (s.python == nullptr) continue;
        SCOPED_TRACE(s.python);
        RunConfig config;
        config.technique = Technique::rand_1_bin;
        ASSERT_TRUE(set_by_keyword(config, s.python, accepted(s).second));
        EXPECT_EQ(field_of(s).get(config), accepted(s).second);
        EXPECT_NO_THROW(check_keyword_settings(config));
        if (!s.required) {
            set_by_keyword(config, s.python, s.fallback);
            EXPECT_NO_THROW(check_keyword_settings(config));
        }
        if (s.refusal == nullptr) continue;
        std::vector<double> outside_values = {s.least - 1};
        if (s.kind == SettingKind::seconds) outside_values.push_back(s.most);
        if (s.kind != SettingKind::seconds && s.most < INT_MAX) outside_values.push_back(s.most + 1);
        for (const double outside : outside_values) {
            if (!s.required && outside == s.fallback) continue;
            set_by_keyword(config, s.python, outside);
            try {
                check_keyword_settings(config);
                ADD_FAILURE() << outside << " accepted";
            } catch (const FatalError& e) {
                EXPECT_EQ(std::string(e.what()), s.refusal);
            }
        }
    }
    RunConfig config;
    EXPECT_FALSE(set_by_keyword(config, "no_such_keyword", 1));
}

TEST(SettingTable, TheCheckpointIdentityFollowsEachIdentityRow) {
    // As the instance reader makes the header: -V, when given, is the fleet.
    const auto header_of = [](const RunConfig& config) {
        Header h;
        h.vehicles_read = 5;
        h.vehicles_num = config.vehicles > 0 ? config.vehicles : 5;
        return h;
    };
    RunConfig base;
    base.technique = technique_of_choice(4);  // not the one the table's probe gives
    base.filename = "tiny";
    InputFiles files;
    files.instance_digest = sha256("instance");
    files.shared_digest = sha256("shared");
    const CheckpointIdentity before = checkpoint_identity(base, header_of(base), files);
    for (const SettingSpec& s : setting_table) {
        SCOPED_TRACE(label(s));
        RunConfig changed = base;
        InputFiles other;
        other.instance_digest = files.instance_digest;
        other.shared_digest = files.shared_digest;
        if (s.kind == SettingKind::file)
            (s.letter == 'f' ? other.instance_digest : other.shared_digest) = sha256("other");
        else
            field_of(s).set(changed, accepted(s).second);
        EXPECT_EQ(checkpoint_identity(changed, header_of(changed), other) != before, s.identity);
    }
    // The file's own fleet given with -V is the invocation without it.
    RunConfig own = base;
    own.vehicles = 5;
    EXPECT_EQ(checkpoint_identity(own, header_of(own), files), before);
}

}  // namespace
}  // namespace varno
