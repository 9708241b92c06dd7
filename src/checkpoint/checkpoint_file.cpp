/*
 * Turns a checkpoint into bytes and those bytes back into a checkpoint. Writing serializes small
 * values into pieces of its own, puts the large run blobs between them unjoined, compresses the
 * sequence into one zstd frame, and wraps it in a header and a closing SHA-256 digest. Reading
 * goes the other way and parses a field only after the magic, version, byte order, length and
 * digest have held. The put and get functions mirror each other field by field, so a change to one
 * needs the same change in the other and, for files already written, a branch on the version.
 */
#include "checkpoint/checkpoint_file.h"

#include <zstd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "common/byte_io.h"

namespace varno {

namespace {

// Eight characters without a closing zero, so sizeof gives exactly the 8 bytes written and
// compared.
constexpr char magic[8] = {'V', 'A', 'R', 'N', 'O', 'C', 'K', 'P'};
// Written in the machine's own order; read back as another number on a
// machine of the other order.
constexpr std::uint32_t byte_order_mark = 0x01020304;
// Magic, version, byte order mark and total length: 8 + 4 + 4 + 8 = 24 bytes. The content length
// brings the later header to 32, which is where the zstd frame begins.
constexpr std::size_t header_size = sizeof magic + 4 + 4 + 8;
// Version 2's header goes on with the content's length before compression.
constexpr std::size_t compressed_header_size = header_size + 8;
// The raw SHA-256 digest, the last bytes of the file; it covers everything before it and not
// itself.
constexpr std::size_t checksum_size = 32;
// zstd's fast end: a checkpoint of two runs on a thousand customers is
// compressed in tens of milliseconds to a tenth of what version 1 wrote.
constexpr int compression_level = 1;

// Lets unique_ptr free the context on every way out of compress, the throwing ones included.
struct FreeContext {
    void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
};

// The pieces as one zstd frame, without joining them first.
std::string compress(const std::vector<std::shared_ptr<const std::string>>& parts, std::size_t length) {
    const std::unique_ptr<ZSTD_CCtx, FreeContext> context(ZSTD_createCCtx());
    if (!context) throw std::bad_alloc();
    ZSTD_CCtx* const c = context.get();
    ZSTD_CCtx_setParameter(c, ZSTD_c_compressionLevel, compression_level);
    ZSTD_CCtx_setParameter(c, ZSTD_c_checksumFlag, 0);  // the file has a checksum of its own
    // The pledged size goes into the frame's own header, where decompress compares it with the
    // length in ours. zstd also reports an error if the pieces add up to anything else.
    ZSTD_CCtx_setPledgedSrcSize(c, length);
    // Sized for content that does not compress at all; cut down to the bytes really written at the
    // end.
    std::string frame(ZSTD_compressBound(length), '\0');
    ZSTD_outBuffer out{frame.data(), frame.size(), 0};
    // One pass more than there are pieces: with two pieces, k = 0 and 1 feed them and k = 2 gives
    // no input but ends the frame. With no pieces, the single pass writes an empty frame.
    for (std::size_t k = 0; k <= parts.size(); ++k) {
        const bool last = k == parts.size();
        ZSTD_inBuffer in{last ? nullptr : parts[k]->data(), last ? 0 : parts[k]->size(), 0};
        for (;;) {
            const std::size_t left = ZSTD_compressStream2(c, &out, &in, last ? ZSTD_e_end : ZSTD_e_continue);
            if (ZSTD_isError(left)) throw std::runtime_error(ZSTD_getErrorName(left));
            // A piece is done once zstd has taken all its input, even if output is still held back
            // inside the context. The closing pass is done only when nothing is left to flush.
            if (last ? left == 0 : in.pos == in.size) break;
        }
    }
    frame.resize(out.pos);
    return frame;
}

struct FreeDecompression {
    void operator()(ZSTD_DCtx* d) const { ZSTD_freeDCtx(d); }
};

// The content of a version 2 checkpoint; the checksum held, so a frame that
// does not give length bytes was written wrong. The lengths it claims are
// believed no further than the frame delivers: the content grows as it is
// decompressed, so that a few bytes claiming gigabytes take none.
std::string decompress(std::string_view frame, std::uint64_t length) {
    // For a frame that is damaged or does not state its size, zstd returns a value near the top of
    // the 64-bit range, which matches no real content's length.
    const unsigned long long stated = ZSTD_getFrameContentSize(frame.data(), frame.size());
    if (stated != length) throw CheckpointUnreadable("content length");
    const std::unique_ptr<ZSTD_DCtx, FreeDecompression> context(ZSTD_createDCtx());
    if (!context) throw std::bad_alloc();
    std::string content;
    ZSTD_inBuffer in{frame.data(), frame.size(), 0};
    std::size_t made = 0;
    bool ended = false;
    while (!ended) {
        const std::size_t taken = in.pos;
        char more = 0;
        // Full: the frame may only end now; a byte more is more than it claimed.
        const bool full = made == length;
        // Grows by doubling, from zstd's suggested output size up to length. If that size is
        // 131072 and length is 300000, the buffer becomes 131072, then 262144, then 300000 bytes.
        if (!full && made == content.size()) {
            const std::uint64_t grown = std::max<std::uint64_t>(2 * std::uint64_t{made}, ZSTD_DStreamOutSize());
            content.resize(static_cast<std::size_t>(std::min(grown, length)));
        }
        // Once the content is complete the decoder gets one spare byte instead, so that it can
        // still consume the frame's end. A content byte landing there shows that the frame holds
        // more than length. A length of 0 starts in this state.
        ZSTD_outBuffer out = full ? ZSTD_outBuffer{&more, 1, 0} : ZSTD_outBuffer{content.data(), content.size(), made};
        const std::size_t left = ZSTD_decompressStream(context.get(), &out, &in);
        if (ZSTD_isError(left)) throw CheckpointUnreadable("compressed content");
        if (full && out.pos != 0) throw CheckpointUnreadable("content length");
        const bool progressed = in.pos > taken || (!full && out.pos > made);
        if (!full) made = out.pos;
        // zstd returns 0 only when the frame is fully decoded and flushed; other values are just a
        // hint of how much input comes next.
        ended = left == 0;
        // Stuck short of the frame's end: the frame itself stops early.
        if (!ended && !progressed) throw CheckpointUnreadable(full ? "content length" : "compressed content");
    }
    // Input left over after the frame's end is refused too, so the frame must fill its place
    // exactly.
    if (made != length || in.pos != in.size) throw CheckpointUnreadable("content length");
    return content;
}

// Written without a length in front, since a digest's size is fixed; get_digest takes back the
// same number of bytes.
void put_digest(ByteWriter& out, const Digest& d) { out.put_bytes(d.data(), d.size()); }
Digest get_digest(ByteReader& in) {
    Digest d{};
    in.get_bytes(d.data(), d.size());
    return d;
}

// The order and widths here are the file format, and get_identity reads them in the same sequence.
// A new identity field belongs in both and in identity_difference.
void put_identity(ByteWriter& out, const CheckpointIdentity& id) {
    out.put<std::int32_t>(id.technique);
    out.put<std::int32_t>(id.seed);
    out.put<double>(id.start_temperature);
    out.put<double>(id.coolingRate);
    out.put<std::int32_t>(id.maxIterations);
    out.put<std::int32_t>(id.stall_limit);
    out.put<std::int32_t>(id.generation_budget);
    out.put<double>(id.time_budget);
    out.put<std::int32_t>(id.vehicles);
    out.put<std::int32_t>(id.anytime);
    out.put_text(id.filename);
    put_digest(out, id.instance);
    put_digest(out, id.shared);
}

// Files a checkpoint of that version keeps the places of: before the trace
// file, three.
int files_kept(std::uint32_t version) { return version < 4 ? trace_index : run_file_count; }

// Fields that a version did not write keep their defaults: vehicles stays 0 before version 3,
// anytime stays 0 before version 4.
CheckpointIdentity get_identity(ByteReader& in, std::uint32_t version) {
    CheckpointIdentity id;
    id.technique = in.get<std::int32_t>();
    id.seed = in.get<std::int32_t>();
    id.start_temperature = in.get<double>();
    id.coolingRate = in.get<double>();
    id.maxIterations = in.get<std::int32_t>();
    id.stall_limit = in.get<std::int32_t>();
    id.generation_budget = in.get<std::int32_t>();
    if (version < 3) {
        // Older files hold whole seconds as an integer, so a stored 60 becomes 60.0 and compares
        // equal to a budget of 60 given now.
        id.time_budget = static_cast<double>(in.get<std::int64_t>());
    } else {
        id.time_budget = in.get<double>();
        id.vehicles = in.get<std::int32_t>();
    }
    if (version >= 4) id.anytime = in.get<std::int32_t>();
    id.filename = in.get_text();
    id.instance = get_digest(in);
    id.shared = get_digest(in);
    return id;
}

// Writes small values into a piece of its own and shares the large ones.
class PieceWriter {
public:
    ByteWriter& out() { return out_; }
    // Puts the length into the current small piece, closes that piece, then appends the blob by
    // pointer, so the joined bytes read as one text for get_text. A null blob is written as length
    // 0 and comes back as an empty string, not as null.
    void share(const std::shared_ptr<const std::string>& blob) {
        out_.put<std::uint64_t>(blob ? blob->size() : 0);
        if (!blob || blob->empty()) return;
        flush();
        parts_.push_back(blob);
    }
    // Closes the last small piece and hands the list over. To be called once, after everything is
    // written, because the list is moved out.
    std::vector<std::shared_ptr<const std::string>> parts() {
        flush();
        return std::move(parts_);
    }

private:
    void flush() {
        if (current_.empty()) return;
        parts_.push_back(std::make_shared<const std::string>(std::move(current_)));
        // A moved-from string has no specified content; clearing it lets out_ go on writing into
        // an empty one.
        current_.clear();
    }
    std::string current_;
    // Bound to current_, which must therefore be declared before it.
    ByteWriter out_{current_};
    std::vector<std::shared_ptr<const std::string>> parts_;
};

// The kind byte decides what follows: a run not started is that one byte alone, the others go on
// with their file places and then the fields of their kind. get_run branches the same way.
void put_run(PieceWriter& pieces, const RunRecord& r) {
    ByteWriter& out = pieces.out();
    out.put<std::uint8_t>(static_cast<std::uint8_t>(r.kind));
    if (r.kind == RunRecord::Kind::not_started) return;
    for (const FilePlace& f : r.files) {
        out.put<std::uint8_t>(f.in_final ? 1 : 0);
        out.put_text(f.temporary);
        out.put<std::int64_t>(f.length);
    }
    if (r.kind == RunRecord::Kind::active) {
        out.put<std::int32_t>(r.level);
        out.put<std::int32_t>(r.generations);
        pieces.share(r.state);
    } else if (r.kind == RunRecord::Kind::finished) {
        out.put<double>(r.spend);
        out.put<std::int32_t>(r.total_generation);
        pieces.share(r.best);
    }
}

RunRecord get_run(ByteReader& in, std::uint32_t version) {
    RunRecord r;
    const std::uint8_t kind = in.get<std::uint8_t>();
    // Checked before the cast, so that kind holds one of the three enumerators.
    if (kind > 2) throw CheckpointUnreadable("run record");
    r.kind = static_cast<RunRecord::Kind>(kind);
    if (r.kind == RunRecord::Kind::not_started) return r;
    for (int k = 0; k < files_kept(version); ++k) {
        FilePlace& f = r.files[static_cast<std::size_t>(k)];
        f.in_final = in.get<std::uint8_t>() != 0;
        f.temporary = in.get_text();
        f.length = in.get<std::int64_t>();
        // A place is either in the final file with no temporary name, or outside it with one; both
        // or neither is refused.
        if (f.length < 0 || f.in_final != f.temporary.empty()) throw CheckpointUnreadable("file place");
    }
    // Files the older version did not know count as being in the final file with length 0;
    // otherwise all_in_final would be false for a run that has nothing elsewhere.
    for (int k = files_kept(version); k < run_file_count; ++k) r.files[static_cast<std::size_t>(k)].in_final = true;
    if (r.kind == RunRecord::Kind::active) {
        r.level = in.get<std::int32_t>();
        r.generations = in.get<std::int32_t>();
        // A string of its own, because the decompressed content is gone once decode_checkpoint
        // returns.
        r.state = std::make_shared<const std::string>(in.get_text());
        if (r.level < 0 || r.generations < 0) throw CheckpointUnreadable("run record");
    } else if (r.kind == RunRecord::Kind::finished) {
        r.spend = in.get<double>();
        r.total_generation = in.get<std::int32_t>();
        r.best = std::make_shared<const std::string>(in.get_text());
        // A run's time and generations as no run can have spent them.
        if (!std::isfinite(r.spend) || r.spend < 0 || r.total_generation < 0)
            throw CheckpointUnreadable("run record");
    }
    return r;
}

}  // namespace

// Reports only the first difference, input files before options, so a changed instance is named
// even when options changed too. Doubles are compared exactly, which works because their bits are
// stored unrounded.
std::string identity_difference(const CheckpointIdentity& saved, const CheckpointIdentity& now) {
    if (saved.instance != now.instance) return "the instance file differs";
    if (saved.shared != now.shared) return "the shared-route file differs";
    if (saved.filename != now.filename) return "the instance's name differs";
    if (saved.vehicles != now.vehicles) return "-V differs";
    if (saved.technique != now.technique) return "-c differs";
    if (saved.seed != now.seed) return "-S differs";
    if (saved.start_temperature != now.start_temperature) return "-T differs";
    if (saved.coolingRate != now.coolingRate) return "-C differs";
    if (saved.maxIterations != now.maxIterations) return "-I differs";
    if (saved.stall_limit != now.stall_limit) return "-U differs";
    if (saved.generation_budget != now.generation_budget) return "-G differs";
    if (saved.time_budget != now.time_budget) return "-L differs";
    if (saved.anytime != now.anytime) return "-A differs";
    return {};
}

// The views point into the shared strings and hold good only while those are kept alive, by this
// object or another owner.
std::vector<std::string_view> CheckpointBytes::pieces() const {
    std::vector<std::string_view> views;
    for (const auto& part : parts_) views.emplace_back(*part);
    return views;
}

std::size_t CheckpointBytes::size() const {
    std::size_t n = 0;
    for (const auto& part : parts_) n += part->size();
    return n;
}

std::string CheckpointBytes::joined() const {
    std::string bytes;
    bytes.reserve(size());
    for (const auto& part : parts_) bytes += *part;
    return bytes;
}

// Body first, then header, then digest: the header needs the frame's size and the digest needs
// both. The pieces stay separate up to the compressor, so the run states are never copied into one
// plain string.
CheckpointBytes encode_checkpoint_pieces(const Checkpoint& c) {
    PieceWriter body;
    put_identity(body.out(), c.identity);
    for (const long long length : c.final_lengths) body.out().put<std::int64_t>(length);
    body.out().put<std::uint32_t>(static_cast<std::uint32_t>(c.runs.size()));
    for (const RunRecord& r : c.runs) put_run(body, r);
    body.out().put_text(c.summary_line);
    const std::vector<std::shared_ptr<const std::string>> parts = body.parts();
    std::size_t length = 0;
    for (const auto& part : parts) length += part->size();
    auto frame = std::make_shared<std::string>(compress(parts, length));

    std::string header;
    ByteWriter out(header);
    out.put_bytes(magic, sizeof magic);
    out.put<std::uint32_t>(checkpoint_version);
    out.put<std::uint32_t>(byte_order_mark);
    // The size of the whole file, digest included: a frame of 1000 bytes gives 32 + 1000 + 32 =
    // 1064. decode_checkpoint compares it with the bytes it was given.
    out.put<std::uint64_t>(compressed_header_size + frame->size() + checksum_size);
    out.put<std::uint64_t>(length);

    // Fed in file order, so that hashing the joined bytes in decode_checkpoint gives the same
    // digest. It must finish before header is moved away below.
    Sha256 sum;
    sum.update(header);
    sum.update(*frame);
    const Digest digest = sum.finish();

    CheckpointBytes bytes;
    bytes.parts_.push_back(std::make_shared<const std::string>(std::move(header)));
    bytes.parts_.push_back(std::move(frame));
    bytes.parts_.push_back(
        std::make_shared<const std::string>(reinterpret_cast<const char*>(digest.data()), digest.size()));
    return bytes;
}

Checkpoint decode_checkpoint(std::string_view bytes) {
    if (bytes.size() < sizeof magic || std::memcmp(bytes.data(), magic, sizeof magic) != 0) {
        // Fewer than 8 bytes that agree with the start of the magic are a checkpoint cut off
        // early: "VARNO" or an empty file is cut short, "VARNX" is not a checkpoint.
        if (bytes.size() < sizeof magic && std::memcmp(bytes.data(), magic, bytes.size()) == 0)
            throw CheckpointUnreadable("cut short");
        throw CheckpointUnreadable("not a checkpoint");
    }
    if (bytes.size() < header_size) throw CheckpointUnreadable("cut short");
    // Starts behind the magic and keeps its position: version, mark and total are read here, the
    // content length further down and only for versions above 1.
    ByteReader head(bytes.substr(sizeof magic));
    const std::uint32_t version = head.get<std::uint32_t>();
    if (version < oldest_checkpoint_version || version > checkpoint_version)
        throw CheckpointUnreadable("version " + std::to_string(version) + ", this program reads versions " +
                                   std::to_string(oldest_checkpoint_version) + " to " +
                                   std::to_string(checkpoint_version));
    if (head.get<std::uint32_t>() != byte_order_mark) throw CheckpointUnreadable("written on another kind of machine");
    const std::uint64_t total = head.get<std::uint64_t>();
    const std::size_t whole_header = version == 1 ? header_size : compressed_header_size;
    if (bytes.size() < total || bytes.size() < whole_header) throw CheckpointUnreadable("cut short");
    // The lower bound, 56 bytes for version 1 and 64 for later ones, keeps the subtraction below
    // from wrapping and leaves a whole header in front of the digest.
    if (bytes.size() > total || total < whole_header + checksum_size) throw CheckpointUnreadable("checksum");
    const std::string_view body = bytes.substr(0, bytes.size() - checksum_size);
    const Digest sum = sha256(body);
    if (std::memcmp(sum.data(), bytes.data() + body.size(), checksum_size) != 0) throw CheckpointUnreadable("checksum");

    std::string inflated;
    if (version > 1) inflated = decompress(body.substr(whole_header), head.get<std::uint64_t>());
    // Only a view: into inflated, or for version 1 into the caller's bytes, so inflated has to
    // outlive the parsing.
    const std::string_view content = version > 1 ? std::string_view(inflated) : body.substr(header_size);
    try {
        ByteReader in(content);
        Checkpoint c;
        c.version = version;
        c.identity = get_identity(in, version);
        for (int f = 0; f < files_kept(version); ++f) {
            long long& length = c.final_lengths[static_cast<std::size_t>(f)];
            length = in.get<std::int64_t>();
            if (length < 0) throw CheckpointUnreadable("file length");
        }
        const std::uint32_t runs = in.get<std::uint32_t>();
        // Bounds the loop below before any record is read.
        if (runs > 1000) throw CheckpointUnreadable("run count");
        for (std::uint32_t k = 0; k < runs; ++k) c.runs.push_back(get_run(in, version));
        c.summary_line = in.get_text();
        // Content left over means the writer and this reader disagree about the layout, even
        // though the digest held.
        if (!in.at_end()) throw CheckpointUnreadable("trailing bytes");
        return c;
    } catch (const CutShort&) {
        // The checksum held, so the writer itself wrote too little.
        throw CheckpointUnreadable("content ends early");
    }
}

}  // namespace varno
