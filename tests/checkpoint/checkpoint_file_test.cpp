// The checkpoint's bytes: what goes in comes out, compressed, a checkpoint
// of the first format is read still, and a file that is not a whole
// checkpoint of a version this program reads is told apart by why.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "checkpoint/checkpoint_bytes.h"
#include "checkpoint/checkpoint_file.h"
#include "support/files.h"
#include "support/paths.h"

namespace varno {
namespace {

// Tests the checkpoint's byte form and the comparison of two identities, all from one sample
// checkpoint. The sample holds a finished run, an active one and eight left as they were made, so
// a round trip meets each kind of record. The failure cases edit its encoded bytes, some with the
// checksum made anew so that a later check is the one that refuses them. The identity cases change
// copies of its identity and expect the first difference in words. Checkpoints kept on disk from
// older versions are decoded too.
Checkpoint sample() {
    Checkpoint c;
    c.identity.technique = 3;
    c.identity.seed = 7;
    c.identity.start_temperature = 2.0;
    c.identity.coolingRate = 0.9;
    c.identity.maxIterations = 30;
    c.identity.stall_limit = 5;
    c.identity.generation_budget = 4000;
    c.identity.time_budget = 0.1;  // no double is 0.1: the bits must come back
    c.identity.vehicles = 26;
    c.identity.anytime = 1;
    c.identity.filename = "A-n32-k5";
    c.identity.instance = sha256("instance");
    c.identity.shared = sha256("shared");
    c.final_lengths = {100, 20000, 300, 80};
    // Runs 3 to 10 keep the record that resize makes, and the round trip expects them to come back
    // as not started.
    c.runs.resize(10);
    RunRecord& done = c.runs[0];
    done.kind = RunRecord::Kind::finished;
    // A finished run's text is in the final files, so no place names a temporary file. The four
    // lengths are those of final_lengths above.
    done.files = {FilePlace{true, "", 100}, FilePlace{true, "", 20000}, FilePlace{true, "", 300},
                  FilePlace{true, "", 80}};
    done.spend = 1.25;
    done.total_generation = 181;
    // The length of 10 takes in the zero byte (4 + 1 + 5); without it the string would end at
    // "best" and a cut at a zero byte would go unseen.
    done.best = std::make_shared<const std::string>(std::string("best\0bytes", 10));
    RunRecord& going = c.runs[1];
    going.kind = RunRecord::Kind::active;
    going.files = {FilePlace{false, "./output/.x.1.run2.tmp", 7}, FilePlace{false, ".y.1.run2.tmp", 0},
                   FilePlace{false, ".z.1.run2.tmp", 12}, FilePlace{false, "./output/.w.1.run2.tmp", 30}};
    going.level = 4;
    going.generations = 121;
    going.state = std::make_shared<const std::string>(std::string(5000, '\x7f'));
    c.summary_line = "A-n32-k5(SA),757,\n";
    return c;
}

TEST(CheckpointFile, WhatGoesInComesOut) {
    const Checkpoint in = sample();
    const std::string bytes = encode_checkpoint(in);
    // Byte 8 is the first of the version, right after the mark of eight bytes. One byte is enough
    // to compare while the version is small and its low byte comes first.
    EXPECT_EQ(static_cast<std::uint32_t>(bytes[8]), checkpoint_version);
    EXPECT_LT(bytes.size(), 1000u);  // the run state's 5000 bytes repeat one
    const Checkpoint out = decode_checkpoint(bytes);
    EXPECT_EQ(out.version, checkpoint_version);
    EXPECT_EQ(out.identity, in.identity);
    EXPECT_EQ(out.final_lengths, in.final_lengths);
    EXPECT_EQ(out.summary_line, in.summary_line);
    ASSERT_EQ(out.runs.size(), in.runs.size());
    for (std::size_t k = 0; k < in.runs.size(); ++k) {
        SCOPED_TRACE(k);
        const RunRecord& a = in.runs[k];
        const RunRecord& b = out.runs[k];
        EXPECT_EQ(a.kind, b.kind);
        // For a run not started only the kind is compared, and the rest of its record is left
        // open.
        if (a.kind == RunRecord::Kind::not_started) continue;
        EXPECT_EQ(a.files, b.files);
        EXPECT_EQ(a.level, b.level);
        EXPECT_EQ(a.generations, b.generations);
        EXPECT_EQ(a.spend, b.spend);
        EXPECT_EQ(a.total_generation, b.total_generation);
        // Either pointer may be null: the finished run has no state and the active one no best.
        // Null counts as empty here, so the test does not tell the two apart.
        EXPECT_EQ(a.state ? *a.state : "", b.state ? *b.state : "");
        EXPECT_EQ(a.best ? *a.best : "", b.best ? *b.best : "");
    }
}

TEST(CheckpointFile, WhyAFileIsNoCheckpoint) {
    const std::string good = encode_checkpoint(sample());
    // Each edit works on its own copy, so no case carries the damage of another.
    const auto edited = [&good](const std::function<void(std::string&)>& edit) {
        std::string bytes = good;
        edit(bytes);
        return bytes;
    };
    // Whatever version this program writes: a new field of the identity moves it on.
    const std::string reads = ", this program reads versions " + std::to_string(oldest_checkpoint_version) + " to " +
                              std::to_string(checkpoint_version);
    // These two strings are named because the cases keep only pointers into them; a temporary's
    // text would be gone before the loop reads it.
    const std::string later_version = "version " + std::to_string(checkpoint_version + 1) + reads;
    const std::string version_0 = "version 0" + reads;
    // The reasons also fix the order of the checks. A wrong version or byte order is edited in
    // without a new checksum and must still be told by its own reason, so it is found before the
    // checksum is. The content cases are resealed, or they would stop at the checksum. The one cut
    // short keeps 24 + 8 bytes of header and 10 of the compressed content, then 32 bytes for
    // resealed to write the new checksum over.
    const struct {
        const char* name;
        std::string bytes;
        const char* why;
    } cases[] = {
        {"empty", "", "cut short"},
        {"the mark only in part", good.substr(0, 5), "cut short"},
        {"the header only in part", good.substr(0, 14), "cut short"},
        {"its last byte missing", good.substr(0, good.size() - 1), "cut short"},
        {"half of it", good.substr(0, good.size() / 2), "cut short"},
        {"another file", "filename: ,A-n32-k5(SA),\n", "not a checkpoint"},
        {"a byte more", good + "x", "checksum"},
        {"a flipped bit inside", edited([](std::string& b) { b[b.size() / 2] ^= 1; }), "checksum"},
        {"a flipped bit in the checksum", edited([](std::string& b) { b.back() ^= 1; }), "checksum"},
        {"a later version", edited([](std::string& b) { b[8] = static_cast<char>(checkpoint_version + 1); }),
         later_version.c_str()},
        {"version 0", edited([](std::string& b) { b[8] = 0; }), version_0.c_str()},
        {"a content length too long", testing::with_content_length_off(good, 1), "content length"},
        {"a content length too short", testing::with_content_length_off(good, -1), "content length"},
        {"the compressed content cut short",
         testing::resealed(good.substr(0, testing::content_length_at + 8 + 10) + good.substr(good.size() - 32)),
         "compressed content"},
        {"another byte order", edited([](std::string& b) { std::swap(b[12], b[15]); }),
         "written on another kind of machine"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            decode_checkpoint(c.bytes);
            // Without this a damaged file that decodes would pass in silence. An exception of
            // another type is not caught below and fails the test as well.
            ADD_FAILURE() << "read as a checkpoint";
        } catch (const CheckpointUnreadable& e) {
            // The whole message is compared, so a case refused for the wrong reason fails too.
            EXPECT_STREQ(e.what(), c.why);
        }
    }
}

// Written by older programs (see tests/app/fixtures/README.md): two runs
// active; version 1 kept its records whole. Their -L was whole seconds and
// their fleet the instance's own, which read as today's identity of the
// same invocation.
TEST(CheckpointFile, OlderVersionsAreRead) {
    const struct {
        const char* folder;
        std::uint32_t version;
        double time_budget;
    } cases[] = {{"stopped_v1", 1, 0.0}, {"stopped_v2", 2, 3600.0}};
    for (const auto& f : cases) {
        SCOPED_TRACE(f.folder);
        const Checkpoint c = decode_checkpoint(testing::read_file(
            testing::source_path(std::string("tests/app/fixtures/") + f.folder + "/output/A-n32-k5.checkpoint")));
        EXPECT_EQ(c.version, f.version);
        EXPECT_EQ(c.identity.filename, "A-n32-k5");
        EXPECT_EQ(c.identity.time_budget, f.time_budget);
        EXPECT_EQ(c.identity.vehicles, 0);
        ASSERT_EQ(c.runs.size(), 10u);
        // Indexes count from 0, so these are the seventh and eighth runs, and index 9 is the tenth
        // and last.
        for (int k : {6, 7}) EXPECT_EQ(c.runs[static_cast<std::size_t>(k)].kind, RunRecord::Kind::active);
        EXPECT_EQ(c.runs[9].kind, RunRecord::Kind::not_started);
    }
}

TEST(CheckpointFile, TheFirstDifferenceOfTwoIdentitiesInWords) {
    const CheckpointIdentity base = sample().identity;
    // An empty string means that the identities agree. The last case changes both -U and the
    // instance file and expects only the file, so the files must be compared before the options.
    // The case of the next double after 0.1 rules out a comparison with a tolerance.
    const struct {
        std::function<void(CheckpointIdentity&)> change;
        const char* words;
    } cases[] = {
        {[](CheckpointIdentity&) {}, ""},
        {[](CheckpointIdentity& i) { i.instance = sha256("other"); }, "the instance file differs"},
        {[](CheckpointIdentity& i) { i.shared = sha256("other"); }, "the shared-route file differs"},
        {[](CheckpointIdentity& i) { i.filename.push_back('2'); }, "the instance's name differs"},
        {[](CheckpointIdentity& i) { i.technique = 1; }, "-c differs"},
        {[](CheckpointIdentity& i) { i.seed = 1; }, "-S differs"},
        {[](CheckpointIdentity& i) { i.start_temperature = 1.0; }, "-T differs"},
        {[](CheckpointIdentity& i) { i.coolingRate = 0.95; }, "-C differs"},
        {[](CheckpointIdentity& i) { i.maxIterations = 110; }, "-I differs"},
        {[](CheckpointIdentity& i) { i.stall_limit = 100; }, "-U differs"},
        {[](CheckpointIdentity& i) { i.generation_budget = 0; }, "-G differs"},
        {[](CheckpointIdentity& i) { i.time_budget = 0; }, "-L differs"},
        {[](CheckpointIdentity& i) { i.anytime = 0; }, "-A differs"},
        {[](CheckpointIdentity& i) { i.time_budget = 0.5; }, "-L differs"},
        {[](CheckpointIdentity& i) { i.time_budget = 0.10000000000000002; }, "-L differs"},  // the next double
        {[](CheckpointIdentity& i) { i.vehicles = 25; }, "-V differs"},
        {[](CheckpointIdentity& i) { i.vehicles = 0; }, "-V differs"},
        {[](CheckpointIdentity& i) {
             i.stall_limit = 1;
             i.instance = sha256("other");
         },
         "the instance file differs"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, or the changes would add up and an earlier one would be
        // named first.
        CheckpointIdentity now = base;
        c.change(now);
        EXPECT_EQ(identity_difference(base, now), c.words);
    }
}

}  // namespace
}  // namespace varno
