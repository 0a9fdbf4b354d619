// SPDX-License-Identifier: MIT
// The parallel decompressor (brima_engine.h says what it keeps of DecompressStream).
//
// Positions. Every bit is counted from the first bit of the input (the stream's bit stream
// starts at bit 16, behind the mode and dictionary-size bytes). Chunk n is the input's bytes
// from n * chunk_bytes on; its worker gets those and MEETING_ROOM bytes more, and decodes from
// the chunk's first bit (chunk 0: bit 16, the one start that is known).
//
// A chunk's output. The worker numbers its output from 0. Until MARKED_OUTPUT symbols are out
// it records where each token starts (bit and output place), so that the caller's thread can
// take the chunk from any of those tokens. A byte that a copy reads from a place below
// MARKED_OUTPUT (or before the chunk) is stored as a marker of that place, never as the byte
// found there: the places before the token the chunk is taken from are the worker's guesses,
// not the stream's bytes. The symbols are 16 bits (0..255 a byte, from MARK_BASE on a marker)
// until the last 4096 hold no marker and a copy can no longer reach below MARKED_OUTPUT; from
// there on the worker decodes plain bytes, much as DecompressStream does.
//
// The meeting. A chunk that has a chunk after it decodes on past its end, and parses that
// chunk's tokens beside its own from the chunk's first bit (as that chunk's worker does),
// until both start a token at the same bit: there the two decodings are one, and the chunk
// stops. The caller's thread then takes the next chunk from that token, which the next
// chunk's worker recorded.
//
// The caller's thread holds the one decoding that counts: a bit position where the stream's
// true token starts, with all output before it decided on and its last 4096 bytes at hand.
// From a chunk that recorded a token at that bit it takes the chunk's output: it fills the
// marked places (from the bytes before, or from the places taken before them), works out the
// chunk's last 4096 bytes for the next chunk, and leaves the rest to the chunk's worker, which
// turns the symbols into bytes while the caller's thread goes on from where the chunk stopped;
// the bytes are written in order once ready. At any other bit it decodes one token itself and
// tries again. Where the stream ends (an end code, or a token whose bits the input does not
// hold as DecompressStream needs them) is taken only from that decoding.
//
// Memory. A fixed number of chunk slots (the threads and half as many again), each with
// buffers of fixed size; a chunk's slot is filled again once its bytes are written. Bytes the
// caller's thread decodes itself wait in pieces of at most a MiB, one at a time.
#include "brima/engine/brima_engine.h"

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "brima/engine/common/code_tables.h"
#include "brima/engine/common/little_endian.h"
#include "brima/engine/decompress/decompress_fast_tables.h"

namespace brima {
namespace {

using fast::TokenRecord;

// Bytes past a chunk's end given to its worker, for decoding on until the meeting.
constexpr uint32_t MEETING_ROOM = 8192;
// Zero bytes after a chunk's input, so that an 8-byte load at any bit it holds stays inside.
constexpr uint32_t INPUT_PADDING = 16;
// Output places whose token starts are recorded and whose bytes are read as markers.
constexpr uint32_t MARKED_OUTPUT = 2048;
constexpr uint32_t MAX_STARTS = 2048;
constexpr uint32_t HISTORY = 4096;
constexpr uint32_t MARK_BASE = 256 + HISTORY;  // marker of place p: MARK_BASE + p, p >= -4096
static_assert(MARK_BASE + MARKED_OUTPUT <= 0xFFFF);
// A chunk's output buffers: 16-bit symbols, then plain bytes (behind a copy of the 4096
// symbols before them); a worker stops where the next token might not fit.
constexpr uint32_t SYMBOL_ROOM = 1u << 19;
constexpr uint32_t BYTE_ROOM = 1u << 20;
constexpr uint32_t LONGEST_COPY = 518;
constexpr uint32_t COPY_SLACK = 16;  // a copy's blocks may write this many bytes past it
// How often (in output places) a chunk's worker looks for markers in the last 4096 symbols.
constexpr uint32_t CHECK_EVERY = 4096;
constexpr uint32_t END_FLAG = 1u << 31;  // in a recorded start: the token is an end code
// Chunk sizes above this are taken as this (bit positions within a chunk fit 32 bits).
constexpr uint32_t LARGEST_CHUNK = 64u << 20;

// --- Tokens -------------------------------------------------------------------------------

struct Setting {
    const uint16_t* primary;
    const TokenRecord* records;
    unsigned dict_bits;
};

enum TokenKind : uint8_t { TOKEN_LITERAL, TOKEN_COPY, TOKEN_END };

struct Token {
    uint32_t bits;    // bits the token takes
    uint32_t length;  // output bytes
    uint32_t value;   // a literal's byte, a copy's distance
    TokenKind kind;
};

// The token whose bits start at bit 0 of `bits` (at least LONGEST_TOKEN_BITS of them).
inline Token DecodeBits(const Setting& s, uint64_t bits) {
    const uint32_t entry = s.primary[bits & fast::FAST_MASK];
    if (!fast::IsSpecialEntry(entry)) [[likely]] {
        const TokenRecord& r = s.records[fast::EntryRecord(entry)];
        const uint32_t value =
            r.base + (static_cast<uint32_t>(bits >> r.decoded_bits) & r.field_mask);
        if (r.kind == fast::KIND_LITERAL)
            return {entry & fast::TAKEN_MASK, 1, fast::BYTE_RAMP[value], TOKEN_LITERAL};
        return {entry & fast::TAKEN_MASK, r.length, value, TOKEN_COPY};
    }
    const TokenRecord& r = s.records[fast::SpecialRecord(entry)];
    unsigned taken = r.decoded_bits;
    uint32_t length = r.length;
    if (r.kind == fast::KIND_COPY_HEAD) {
        length = r.base + (static_cast<uint32_t>(bits >> r.decoded_bits) & r.field_mask);
        taken += static_cast<unsigned>(std::bit_width(static_cast<unsigned>(r.field_mask)));
        if (length == END_LENGTH) return {END_CODE_BITS, 0, 0, TOKEN_END};
    }
    const uint64_t rest = bits >> taken;
    const unsigned de = fast::DISTANCE[rest & 0xFF];
    const unsigned code_bits = de & 0xFF;
    const unsigned low = length == 2 ? 2u : s.dict_bits;
    const uint32_t distance =
        ((de >> 8) << low | static_cast<uint32_t>((rest >> code_bits) & ((1u << low) - 1))) + 1;
    return {taken + code_bits + low, length, distance, TOKEN_COPY};
}

// The token at `bit` of in (which holds at least 8 readable bytes from bit / 8 on).
inline Token DecodeAt(const Setting& s, const uint8_t* in, uint64_t bit) {
    return DecodeBits(s, LoadLittle64(in + (bit >> 3)) >> (bit & 7));
}

// Whether DecompressStream decodes the token at `bit` from an input of total_bits, rather than
// running out: it keeps 8 bits of look-ahead past every field it consumes, except past the end
// code's last field.
inline bool Complete(const Token& t, uint64_t bit, uint64_t total_bits) {
    return t.kind == TOKEN_END ? bit + END_CODE_BITS <= total_bits : bit + t.bits + 8 <= total_bits;
}

// out[k] = out[k - distance] for k = 0 .. length - 1, in ascending order; may write up to
// COPY_SLACK - 1 bytes past the copy.
inline void CopyBytes(uint8_t* out, uint32_t length, uint32_t distance) {
    const uint8_t* src = out - distance;
    if (distance >= 16) {
        for (uint32_t k = 0; k < length; k += 16) std::memcpy(out + k, src + k, 16);
    } else if (distance == 1) {
        std::memset(out, *src, length);
    } else if (distance >= 8) {
        for (uint32_t k = 0; k < length; k += 8) std::memcpy(out + k, src + k, 8);
    } else {
        for (uint32_t k = 0; k < length; ++k) out[k] = src[k];
    }
}

// --- A chunk and its worker ---------------------------------------------------------------

enum Stop : uint8_t { STOP_MET, STOP_ENDED, STOP_TRUNCATED, STOP_FULL };

struct TokenStart {
    uint32_t bit;  // in the chunk's input
    uint32_t out;  // output place, END_FLAG for an end code
};

// How far a chunk has got. The worker decodes it (DECODED), then waits until the caller's
// thread has decided on it: it is not taken (DROPPED), or it is taken from one of its tokens
// (TAKEN), and the worker turns the taken symbols into bytes (READY), in place.
enum ChunkState : uint8_t { FILLED, DECODED, TAKEN, DROPPED, READY };

struct Chunk {
    // Set by the caller's thread before the chunk is handed out.
    std::unique_ptr<uint8_t[]> in;  // the input from the chunk's first byte, then padding
    uint64_t first_byte = 0;        // of the input
    uint32_t in_size = 0;           // bytes of input held
    uint32_t own_bytes = 0;         // the chunk's own; the next chunk starts behind them
    uint32_t start_bit = 0;         // where its worker starts decoding
    bool input_ends = false;        // in holds the input up to its end
    bool has_next = false;          // a chunk follows (input past own_bytes)
    // Set by the worker.
    std::unique_ptr<TokenStart[]> starts;
    uint32_t start_count = 0;
    std::unique_ptr<uint16_t[]> symbols;  // turned into bytes in place once taken
    std::unique_ptr<uint8_t[]> bytes;     // HISTORY bytes before place symbol_count, then output
    uint32_t symbol_count = 0;            // places held as symbols (all, unless bytes were reached)
    bool in_bytes = false;
    uint32_t stop_bit = 0;  // the token at which decoding stopped
    uint32_t stop_out = 0;  // the output place there
    Stop stop = STOP_FULL;
    uint32_t overrun = 0;  // tokens decoded past the chunk's end until the meeting
    // Set by the caller's thread when it takes the chunk: the places taken, and the bytes of
    // places take_from - 4096 to MARKED_OUTPUT (the history before the first place taken, then
    // the places up to the last one a marker may name), from which every marker is filled.
    uint32_t take_from = 0;
    uint32_t take_to = 0;
    std::unique_ptr<uint8_t[]> marked;
    ChunkState state = FILLED;  // guarded by the pool's mutex
    uint64_t number = 0;        // the chunk's number (guarded likewise)
    // The chunk's worker waits here for the decision, alone, so that a decision wakes one.
    std::condition_variable decided;

    // The taken output once READY: the symbols' bytes, then the bytes decoded as such.
    const uint8_t* SymbolBytes() const { return reinterpret_cast<const uint8_t*>(symbols.get()); }
};

// sym[op + k] = sym[op + k - distance] for k = 0 .. length - 1, in ascending order, except
// that a place below MARKED_OUTPUT (or before the chunk) is read as its marker; may write up to
// 7 symbols past the copy.
inline void CopySymbols(uint16_t* sym, uint32_t op, uint32_t length, uint32_t distance) {
    const int32_t from = static_cast<int32_t>(op) - static_cast<int32_t>(distance);
    uint16_t* const dst = sym + op;
    if (from >= static_cast<int32_t>(MARKED_OUTPUT)) [[likely]] {
        const uint16_t* const src = dst - distance;
        if (distance >= 8) {
            for (uint32_t k = 0; k < length; k += 8) std::memcpy(dst + k, src + k, 16);
        } else if (distance == 1) {
            for (uint32_t k = 0; k < length; ++k) dst[k] = src[0];
        } else {
            for (uint32_t k = 0; k < length; ++k) dst[k] = src[k];
        }
        return;
    }
    for (uint32_t k = 0; k < length; ++k) {
        const int32_t src = from + static_cast<int32_t>(k);
        dst[k] = src < static_cast<int32_t>(MARKED_OUTPUT)
                     ? static_cast<uint16_t>(static_cast<int32_t>(MARK_BASE) + src)
                     : sym[src];
    }
}

// Whether the 4096 symbols from `at` hold a marker.
inline bool HoldsMarker(const uint16_t* at) {
    uint16_t high = 0;
    for (uint32_t k = 0; k < HISTORY; ++k) high |= at[k] & 0xFF00;
    return high != 0;
}

// Where the careful loop below has nothing to check: tokens from `bit` while it stays below
// stop_bit and the output place below op_limit, up to the first end code (left for the
// careful loop). The bits are kept in a word, reloaded from the input when fewer than 32 are
// left; out is the place where output place 0 would lie.
template <bool BYTES>
void FastRun(const Setting& s, const uint8_t* in, uint64_t& bit, uint32_t& op, uint64_t stop_bit,
             uint32_t op_limit, uint16_t* sym, uint8_t* out) {
    uint64_t b = bit;
    uint32_t o = op;
    uint64_t word = LoadLittle64(in + (b >> 3)) >> (b & 7);
    unsigned held = 64 - static_cast<unsigned>(b & 7);
    while (b < stop_bit && o < op_limit) {
        if (held < 32) {
            word = LoadLittle64(in + (b >> 3)) >> (b & 7);
            held = 64 - static_cast<unsigned>(b & 7);
        }
        const Token t = DecodeBits(s, word);
        if (t.kind == TOKEN_END) break;
        if constexpr (BYTES) {
            if (t.kind == TOKEN_LITERAL)
                out[o] = static_cast<uint8_t>(t.value);
            else
                CopyBytes(out + o, t.length, t.value);
        } else if (t.kind == TOKEN_LITERAL) {
            sym[o] = static_cast<uint16_t>(t.value);
        } else {
            CopySymbols(sym, o, t.length, t.value);
        }
        word >>= t.bits;
        held -= t.bits;
        b += t.bits;
        o += t.length;
    }
    bit = b;
    op = o;
}

void DecodeChunk(Chunk& c, const Setting& s) {
    const uint8_t* const in = c.in.get();
    const uint64_t total_bits = uint64_t{c.in_size} * 8;
    const uint64_t end_bit = uint64_t{c.own_bytes} * 8;
    uint64_t next_parse = end_bit;  // the next chunk's tokens, parsed beside
    uint64_t bit = c.start_bit;
    uint32_t op = 0;
    uint32_t next_check = MARKED_OUTPUT + HISTORY;
    uint16_t* const sym = c.symbols.get();
    uint8_t* const bytes = c.bytes.get();
    c.start_count = 0;
    c.in_bytes = false;
    c.overrun = 0;
    // The fast run stays clear of the chunk's end (the meeting) and of the input's last 64 bits.
    const uint64_t fast_stop =
        std::min(c.has_next ? end_bit : total_bits, total_bits >= 64 ? total_bits - 64 : 0);
    Stop stop;
    for (;;) {
        if (op >= MARKED_OUTPUT || c.start_count >= MAX_STARTS) {
            if (c.in_bytes)
                FastRun<true>(s, in, bit, op, fast_stop,
                              c.symbol_count + BYTE_ROOM - LONGEST_COPY + 1, sym,
                              bytes + HISTORY - c.symbol_count);
            else
                FastRun<false>(s, in, bit, op, fast_stop,
                               std::min(SYMBOL_ROOM - LONGEST_COPY + 1, next_check), sym, nullptr);
        }
        if (!c.input_ends && bit + fast::LONGEST_TOKEN_BITS > total_bits) {
            stop = STOP_FULL;
            break;
        }
        if (c.has_next && bit >= end_bit) {
            while (next_parse < bit) next_parse += DecodeAt(s, in, next_parse).bits;
            if (next_parse == bit) {
                stop = STOP_MET;
                break;
            }
            ++c.overrun;
        }
        if (c.in_bytes ? op - c.symbol_count + LONGEST_COPY > BYTE_ROOM
                       : op + LONGEST_COPY > SYMBOL_ROOM) {
            stop = STOP_FULL;
            break;
        }
        const Token t = DecodeAt(s, in, bit);
        if (c.input_ends && !Complete(t, bit, total_bits)) {
            stop = STOP_TRUNCATED;
            break;
        }
        const bool record = op < MARKED_OUTPUT && c.start_count < MAX_STARTS;
        if (t.kind == TOKEN_END) {
            // Within the recorded tokens an end code may lie before the meeting, where the
            // decoding is a guess: it is recorded and passed. Past them it ends every decoding
            // that could be taken.
            if (!record) {
                stop = STOP_ENDED;
                break;
            }
            c.starts[c.start_count++] = {static_cast<uint32_t>(bit), op | END_FLAG};
            bit += t.bits;
            continue;
        }
        if (record) c.starts[c.start_count++] = {static_cast<uint32_t>(bit), op};
        if (c.in_bytes) {
            uint8_t* const out = bytes + HISTORY + (op - c.symbol_count);
            if (t.kind == TOKEN_LITERAL)
                *out = static_cast<uint8_t>(t.value);
            else
                CopyBytes(out, t.length, t.value);
        } else if (t.kind == TOKEN_LITERAL) {
            sym[op] = static_cast<uint16_t>(t.value);
        } else {
            CopySymbols(sym, op, t.length, t.value);
        }
        op += t.length;
        bit += t.bits;
        if (!c.in_bytes && op >= next_check) {
            // Once no copy from here on can reach a marker, plain bytes.
            next_check = op + CHECK_EVERY;
            if (!HoldsMarker(sym + op - HISTORY)) {
                for (uint32_t k = 0; k < HISTORY; ++k)
                    bytes[k] = static_cast<uint8_t>(sym[op - HISTORY + k]);
                c.symbol_count = op;
                c.in_bytes = true;
            }
        }
    }
    if (!c.in_bytes) c.symbol_count = op;
    c.stop = stop;
    c.stop_bit = static_cast<uint32_t>(bit);
    c.stop_out = op;
}

// The marked places' bytes of a taken chunk: history, then places take_from to the last one
// below MARKED_OUTPUT that the chunk holds as symbols. A marker of place p is marked[p + 4096
// - take_from].
void FillMarked(Chunk& c, const uint8_t* history) {
    uint8_t* const m = c.marked.get();
    std::memcpy(m, history, HISTORY);
    const uint32_t from = c.take_from;
    const uint32_t end = std::min({c.take_to, c.symbol_count, MARKED_OUTPUT});
    for (uint32_t x = from; x < end; ++x) {
        const uint16_t v = c.symbols[x];
        m[HISTORY + x - from] =
            v < 256 ? static_cast<uint8_t>(v) : m[v - MARK_BASE + HISTORY - from];
    }
}

inline uint8_t SymbolByte(const Chunk& c, uint16_t v) {
    return v < 256 ? static_cast<uint8_t>(v) : c.marked[v - MARK_BASE + HISTORY - c.take_from];
}

// The byte of taken place x, before the symbols are turned into bytes.
inline uint8_t PlaceByte(const Chunk& c, uint32_t x) {
    if (x >= c.symbol_count) return c.bytes[HISTORY + (x - c.symbol_count)];
    return SymbolByte(c, c.symbols[x]);
}

// The worker's second part: the taken symbols as bytes, in place, through a table of every
// symbol's byte (a marker names a place from take_from - 4096 on). Sixteen symbols at a time
// are copied out first, so byte x never lands on a symbol not yet read; a block without a
// marker is narrowed as it is.
void SymbolsToBytes(Chunk& c) {
    uint8_t byte_of[MARK_BASE + MARKED_OUTPUT];
    for (uint32_t v = 0; v < 256; ++v) byte_of[v] = static_cast<uint8_t>(v);
    const uint32_t first_named = MARK_BASE + c.take_from - HISTORY;
    const uint32_t named = HISTORY + std::min({c.take_to, c.symbol_count, MARKED_OUTPUT}) -
                           std::min(c.take_from, MARKED_OUTPUT);
    std::memset(byte_of + 256, 0, first_named - 256);
    std::memcpy(byte_of + first_named, c.marked.get(), named);
    std::memset(byte_of + first_named + named, 0, sizeof byte_of - first_named - named);
    const uint16_t* const sym = c.symbols.get();
    uint8_t* const out = reinterpret_cast<uint8_t*>(c.symbols.get());
    const uint32_t end = std::min(c.take_to, c.symbol_count);
    uint32_t x = c.take_from;
    for (; x + 16 <= end; x += 16) {
        uint16_t v[16];
        std::memcpy(v, sym + x, sizeof v);
        uint16_t all = 0;
        for (uint16_t u : v) all |= u;
        uint8_t b[16];
        if (all < 256) {
            for (uint32_t k = 0; k < 16; ++k) b[k] = static_cast<uint8_t>(v[k]);
        } else {
            for (uint32_t k = 0; k < 16; ++k) b[k] = byte_of[v[k]];
        }
        std::memcpy(out + x, b, sizeof b);
    }
    for (; x < end; ++x) out[x] = byte_of[sym[x]];
}

// The worker threads and the chunks they take in order.
class ChunkPool {
public:
    ChunkPool(std::vector<Chunk>& chunks, const Setting& s, uint32_t threads)
        : chunks_(chunks), setting_(s) {
        for (uint32_t t = 0; t < threads; ++t) {
            try {
                threads_.emplace_back([this] { Run(); });
            } catch (...) {
                if (threads_.empty()) throw;
                break;
            }
        }
    }
    ~ChunkPool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closing_ = true;
        }
        work_ready_.notify_all();
        for (Chunk& c : chunks_) c.decided.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    ChunkPool(const ChunkPool&) = delete;
    ChunkPool& operator=(const ChunkPool&) = delete;

    Chunk& Slot(uint64_t n) { return chunks_[n % chunks_.size()]; }

    // Chunk number n (in slot n % slots) is filled and may be decoded.
    void Submit(uint64_t n) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            Slot(n).state = FILLED;
            Slot(n).number = n;
            submitted_ = n + 1;
        }
        work_ready_.notify_one();
    }

    Chunk& WaitFor(uint64_t n, ChunkState state) {
        Chunk& c = Slot(n);
        std::unique_lock<std::mutex> lock(mutex_);
        chunk_done_.wait(lock, [&c, state] { return c.state >= state; });
        return c;
    }

    bool Ready(uint64_t n) {
        std::lock_guard<std::mutex> lock(mutex_);
        return Slot(n).state == READY;
    }

    // TAKEN or DROPPED, for a DECODED chunk.
    void Decide(uint64_t n, ChunkState state) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            Slot(n).state = state;
        }
        Slot(n).decided.notify_one();
    }

private:
    void Run() {
        for (;;) {
            uint64_t n;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                work_ready_.wait(lock, [this] { return closing_ || taken_ < submitted_; });
                if (closing_) return;  // the caller has taken what it needs
                n = taken_++;
            }
            Chunk& c = Slot(n);
            DecodeChunk(c, setting_);
            {
                std::unique_lock<std::mutex> lock(mutex_);
                c.state = DECODED;
                chunk_done_.notify_all();
                // The slot is filled again only after the decision, but this thread may wake
                // later than that.
                c.decided.wait(lock, [this, &c, n] {
                    return closing_ || c.number != n || c.state != DECODED;
                });
                if (c.number != n || c.state != TAKEN) continue;
            }
            SymbolsToBytes(c);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                c.state = READY;
            }
            chunk_done_.notify_one();
        }
    }

    std::vector<Chunk>& chunks_;
    const Setting setting_;
    std::mutex mutex_;  // guards submitted_, taken_, closing_ and every chunk's state
    std::condition_variable work_ready_;
    std::condition_variable chunk_done_;
    uint64_t submitted_ = 0;
    uint64_t taken_ = 0;
    bool closing_ = false;
    std::vector<std::thread> threads_;
};

// --- The caller's side --------------------------------------------------------------------

// The input read so far and not yet given to a chunk, read through the caller's function in
// blocks of 2048 bytes; the first read is the caller's first read.
struct InputQueue {
    ReadFunc read_fn;
    void* user_param;
    std::vector<uint8_t> bytes;
    std::size_t head = 0;    // bytes before it are given away
    uint64_t delivered = 0;  // bytes the reads delivered
    bool ended = false;      // a read returned 0

    std::size_t Held() const { return bytes.size() - head; }

    uint32_t ReadOnce() {
        if (head > 0 && head >= bytes.size() / 2) {
            bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(head));
            head = 0;
        }
        const std::size_t old = bytes.size();
        bytes.resize(old + DECOMPRESS_INPUT_BLOCK);
        uint32_t size_word = DECOMPRESS_INPUT_BLOCK;
        uint32_t got = read_fn(bytes.data() + old, &size_word, user_param);
        if (got > DECOMPRESS_INPUT_BLOCK) got = DECOMPRESS_INPUT_BLOCK;
        bytes.resize(old + got);
        delivered += got;
        if (got == 0) ended = true;
        return got;
    }
    // Reads until `want` bytes are held or the input has ended.
    void Fill(std::size_t want) {
        while (!ended && Held() < want) ReadOnce();
    }
};

// DecompressStream over what the queue holds, then over the caller's reads; its writes go to
// the caller's function with the caller's parameter.
struct Replay {
    InputQueue* queue;
    WriteFunc write_fn;
};
void ReplayWrite(uint8_t* buffer, uint32_t* size, void* param) {
    const Replay* r = static_cast<Replay*>(param);
    r->write_fn(buffer, size, r->queue->user_param);
}
uint32_t ReplayRead(uint8_t* buffer, uint32_t* size, void* param) {
    InputQueue* q = static_cast<Replay*>(param)->queue;
    if (q->Held() == 0) {
        if (q->ended) return 0;
        uint32_t got = q->read_fn(buffer, size, q->user_param);
        if (got > DECOMPRESS_INPUT_BLOCK) got = DECOMPRESS_INPUT_BLOCK;
        q->delivered += got;
        if (got == 0) q->ended = true;
        return got;
    }
    const uint32_t n =
        static_cast<uint32_t>(std::min<std::size_t>(q->Held(), DECOMPRESS_INPUT_BLOCK));
    std::memcpy(buffer, q->bytes.data() + q->head, n);
    q->head += n;
    return n;
}

// The output, written in blocks of 4096 and one last write, as DecompressStream writes.
struct OutputSink {
    WriteFunc write_fn;
    void* user_param;
    uint8_t block[DECOMPRESS_OUTPUT_BLOCK];
    uint32_t pending = 0;  // bytes in block

    void WriteBlock(const uint8_t* from) {
        uint32_t size_word = DECOMPRESS_OUTPUT_BLOCK;
        write_fn(const_cast<uint8_t*>(from), &size_word, user_param);
    }
    void Append(const uint8_t* src, std::size_t n) {
        if (pending > 0) {
            const std::size_t take = std::min<std::size_t>(n, DECOMPRESS_OUTPUT_BLOCK - pending);
            std::memcpy(block + pending, src, take);
            pending += static_cast<uint32_t>(take);
            src += take;
            n -= take;
            if (pending < DECOMPRESS_OUTPUT_BLOCK) return;
            WriteBlock(block);
            pending = 0;
        }
        for (; n >= DECOMPRESS_OUTPUT_BLOCK; n -= DECOMPRESS_OUTPUT_BLOCK) {
            WriteBlock(src);  // straight from the chunk's output
            src += DECOMPRESS_OUTPUT_BLOCK;
        }
        std::memcpy(block, src, n);
        pending = static_cast<uint32_t>(n);
    }
    void Finish() {
        uint32_t size_word = pending;
        write_fn(block, &size_word, user_param);
    }
};

uint32_t Threads(uint32_t threads) {
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    return std::min(threads, PARALLEL_DECOMPRESS_MAX_THREADS);
}
uint32_t Slots(uint32_t threads) { return threads + std::max(2u, threads / 2); }
uint32_t ChunkBytes(const ParallelDecompressShape& shape) {
    return std::clamp(shape.chunk_bytes, 1u, LARGEST_CHUNK);
}

// Output decided on and not yet written, in order: a taken chunk's places, or bytes the
// caller's thread decoded itself.
struct Piece {
    uint64_t chunk;            // the chunk's number, for a chunk's piece
    std::vector<uint8_t> own;  // else these bytes
    bool is_chunk;
};

struct Run {
    InputQueue input;
    OutputSink* sink;
    std::vector<Chunk>* chunks;
    ChunkPool* pool = nullptr;
    uint32_t chunk_bytes;
    uint64_t filled = 0;  // chunks filled and handed out
    bool last_filled = false;
    std::deque<Piece> pieces;
    // The last 4096 bytes of the output decided on (zero before the first).
    uint8_t history[HISTORY] = {};
    // The bytes the caller's thread is decoding itself, behind the history they began after.
    std::vector<uint8_t> own;
    ParallelDecompressStats stats;
};

// The first chunk whose slot is still in use: the oldest piece's, else `current`.
uint64_t OldestInUse(const Run& r, uint64_t current) {
    for (const Piece& p : r.pieces)
        if (p.is_chunk) return p.chunk;
    return current;
}

// Hands out chunks while slots are free: chunk n may use slot n % slots once the chunk
// before it there is done with.
void FillChunks(Run& r, uint64_t current) {
    std::vector<Chunk>& chunks = *r.chunks;
    const uint64_t limit = OldestInUse(r, current) + chunks.size();
    while (!r.last_filled && r.filled < limit) {
        Chunk& c = chunks[r.filled % chunks.size()];
        const std::size_t want = std::size_t{r.chunk_bytes} + MEETING_ROOM;
        r.input.Fill(want);
        const std::size_t held = std::min(r.input.Held(), want);
        std::memcpy(c.in.get(), r.input.bytes.data() + r.input.head, held);
        std::memset(c.in.get() + held, 0, INPUT_PADDING);
        c.first_byte = r.filled * uint64_t{r.chunk_bytes};
        c.in_size = static_cast<uint32_t>(held);
        c.input_ends = r.input.ended && r.input.Held() == held;
        c.has_next = r.input.Held() > r.chunk_bytes;
        c.own_bytes = static_cast<uint32_t>(std::min<std::size_t>(held, r.chunk_bytes));
        c.start_bit = r.filled == 0 ? 16 : 0;
        r.input.head += c.own_bytes;
        if (!c.has_next) r.last_filled = true;
        r.pool->Submit(r.filled);
        ++r.filled;
    }
}

// Writes the pieces in order as far as they are ready; with wait, all of them.
void WritePieces(Run& r, bool wait) {
    while (!r.pieces.empty()) {
        Piece& p = r.pieces.front();
        if (!p.is_chunk) {
            r.sink->Append(p.own.data(), p.own.size());
        } else {
            if (!wait && !r.pool->Ready(p.chunk)) return;
            const Chunk& c = r.pool->WaitFor(p.chunk, READY);
            const uint32_t symbols_to = std::min(c.take_to, c.symbol_count);
            if (symbols_to > c.take_from)
                r.sink->Append(c.SymbolBytes() + c.take_from, symbols_to - c.take_from);
            if (c.in_bytes && c.take_to > c.symbol_count) {
                const uint32_t at = std::max(c.take_from, c.symbol_count);
                r.sink->Append(c.bytes.get() + HISTORY + (at - c.symbol_count), c.take_to - at);
            }
        }
        r.pieces.pop_front();
    }
}

// Adds the last `n` bytes of `from` to the history.
void PushHistory(Run& r, const uint8_t* from, std::size_t n) {
    if (n >= HISTORY) {
        std::memcpy(r.history, from + n - HISTORY, HISTORY);
    } else {
        std::memmove(r.history, r.history + n, HISTORY - n);
        std::memcpy(r.history + HISTORY - n, from, n);
    }
}

// The bytes decoded on this thread so far become a piece.
void EndOwn(Run& r) {
    if (r.own.size() <= HISTORY) return;
    PushHistory(r, r.own.data() + HISTORY, r.own.size() - HISTORY);
    Piece p{0, std::vector<uint8_t>(r.own.begin() + HISTORY, r.own.end()), false};
    r.pieces.push_back(std::move(p));
    r.own.clear();
}

// One token decoded on this thread, from the true history.
void OwnToken(Run& r, const Token& t) {
    if (r.own.empty()) r.own.assign(r.history, r.history + HISTORY);
    const std::size_t at = r.own.size();
    r.own.resize(at + t.length);
    uint8_t* const out = r.own.data() + at;
    if (t.kind == TOKEN_LITERAL) {
        *out = static_cast<uint8_t>(t.value);
    } else {
        const uint8_t* const src = out - t.value;
        for (uint32_t k = 0; k < t.length; ++k) out[k] = src[k];
    }
    ++r.stats.own_tokens;
    if (r.own.size() >= HISTORY + (1u << 20)) {  // one piece of a MiB at most waits
        EndOwn(r);
        WritePieces(r, true);
    }
}

// Takes places from..to of chunk n: fills its marked places from the history, moves the
// history on to its last places, and lets its worker make its bytes.
void TakeChunk(Run& r, uint64_t n, Chunk& c, uint32_t from, uint32_t to) {
    EndOwn(r);
    c.take_from = from;
    c.take_to = to;
    FillMarked(c, r.history);
    uint8_t tail[HISTORY];
    const uint32_t tail_from = to - std::min<uint32_t>(to - from, HISTORY);
    for (uint32_t x = tail_from; x < to; ++x) tail[x - tail_from] = PlaceByte(c, x);
    PushHistory(r, tail, to - tail_from);
    r.pieces.push_back({n, {}, true});
    r.pool->Decide(n, TAKEN);
}

// The index of the recorded token that starts at `bit`, or -1.
int64_t FindStart(const Chunk& c, uint64_t bit) {
    const TokenStart* first = c.starts.get();
    const TokenStart* last = first + c.start_count;
    const TokenStart* it = std::lower_bound(
        first, last, bit, [](const TokenStart& t, uint64_t b) { return t.bit < b; });
    if (it == last || it->bit != bit) return -1;
    return it - first;
}

// The stream from its first token on. *end_bit: where the end code starts (SYMBOL_END).
uint32_t Restore(Run& r, const Setting& s, uint64_t* end_bit) {
    uint64_t current = 0;  // the chunk that holds `bit`
    uint64_t bit = 16;     // where the next true token starts
    bool taken = false;    // whether `current` has been taken
    bool after_meeting = false;
    FillChunks(r, current);
    for (;;) {
        WritePieces(r, false);
        while (current >= r.filled) {  // every slot waits to be written
            WritePieces(r, true);
            FillChunks(r, current);
        }
        Chunk& c = r.pool->WaitFor(current, DECODED);
        const uint64_t first_bit = c.first_byte * 8;
        if (c.has_next && bit >= first_bit + uint64_t{c.own_bytes} * 8) {
            if (!taken) r.pool->Decide(current, DROPPED);
            ++current;
            taken = false;
            FillChunks(r, current);
            continue;
        }
        const uint64_t at = bit - first_bit;
        const int64_t found = taken ? -1 : FindStart(c, at);
        if (found >= 0) {
            const uint32_t from = c.starts[found].out & ~END_FLAG;
            ++r.stats.taken;
            taken = true;
            if (current > 0 && after_meeting) {
                r.stats.dropped_tokens += static_cast<uint64_t>(found);
                r.stats.dropped_max = std::max<uint64_t>(r.stats.dropped_max, found);
            }
            for (uint32_t k = static_cast<uint32_t>(found); k < c.start_count; ++k) {
                if (c.starts[k].out & END_FLAG) {
                    TakeChunk(r, current, c, from, c.starts[k].out & ~END_FLAG);
                    *end_bit = first_bit + c.starts[k].bit;
                    return SYMBOL_END;
                }
            }
            TakeChunk(r, current, c, from, c.stop_out);
            bit = first_bit + c.stop_bit;
            switch (c.stop) {
                case STOP_ENDED: *end_bit = bit; return SYMBOL_END;
                case STOP_TRUNCATED: return SYMBOL_ERROR;
                case STOP_MET:
                    r.stats.overrun_tokens += c.overrun;
                    r.stats.overrun_max = std::max<uint64_t>(r.stats.overrun_max, c.overrun);
                    after_meeting = true;
                    break;
                case STOP_FULL: after_meeting = false; break;
            }
            continue;
        }
        // No recorded token here: tokens on this thread, from the true history, on to the
        // next chunk's start, or token by token while a recorded one may still lie ahead.
        after_meeting = false;
        const uint64_t own_end = c.has_next ? first_bit + uint64_t{c.own_bytes} * 8 : ~uint64_t{0};
        const uint64_t last_start =
            taken || c.start_count == 0 ? 0 : first_bit + c.starts[c.start_count - 1].bit;
        const uint64_t total_bits = uint64_t{c.in_size} * 8;
        do {
            const uint64_t at_now = bit - first_bit;
            const Token t = DecodeAt(s, c.in.get(), at_now);
            if (c.input_ends && !Complete(t, at_now, total_bits)) {
                EndOwn(r);
                return SYMBOL_ERROR;
            }
            if (t.kind == TOKEN_END) {
                EndOwn(r);
                *end_bit = bit;
                return SYMBOL_END;
            }
            OwnToken(r, t);
            bit += t.bits;
        } while (bit < own_end && bit > last_start);
    }
}

uint32_t ReplayOneThread(InputQueue& input, WriteFunc write_fn, DecompressWork* work,
                         uint64_t* stream_bytes) {
    Replay replay{&input, write_fn};
    uint64_t counted = 0;
    const uint32_t code = DecompressStreamCounted(ReplayRead, ReplayWrite, work, &replay, &counted);
    if (stream_bytes) *stream_bytes = counted;
    return code;
}

}  // namespace

uint64_t ParallelDecompressMemory(const ParallelDecompressShape& shape) {
    const uint64_t per_chunk = uint64_t{ChunkBytes(shape)} + MEETING_ROOM + INPUT_PADDING +
                               MAX_STARTS * sizeof(TokenStart) + SYMBOL_ROOM * 2 + HISTORY +
                               BYTE_ROOM + COPY_SLACK + HISTORY + MARKED_OUTPUT;
    // The input queue holds a chunk and its room, and up to a block more.
    const uint64_t queue =
        2 * (uint64_t{ChunkBytes(shape)} + MEETING_ROOM + DECOMPRESS_INPUT_BLOCK);
    // Bytes decoded on the caller's thread wait as one piece of up to a MiB, another grows.
    const uint64_t own = 2 * (uint64_t{HISTORY} + (1u << 20));
    return Slots(Threads(shape.threads)) * per_chunk + own + queue + sizeof(OutputSink);
}

uint32_t DecompressStreamParallelShaped(ReadFunc read_fn, WriteFunc write_fn, DecompressWork* work,
                                        void* user_param, const ParallelDecompressShape& shape,
                                        uint64_t* stream_bytes, ParallelDecompressStats* stats) {
    if (stats) *stats = {};
    const uint32_t threads = Threads(shape.threads);
    if (threads <= 1) {
        uint64_t counted = 0;
        const uint32_t code =
            DecompressStreamCounted(read_fn, write_fn, work, user_param, &counted);
        if (stream_bytes) *stream_bytes = counted;
        return code;
    }
    Run r;
    r.input.read_fn = read_fn;
    r.input.user_param = user_param;
    r.chunk_bytes = ChunkBytes(shape);
    // The header as DecompressStream reads it; a refused one, or an input of one chunk, is
    // DecompressStream's alone.
    const uint32_t got = r.input.ReadOnce();
    const uint8_t* const head = r.input.bytes.data();
    if (got < SHORTEST_STREAM || head[1] < 4 || head[1] > 6 ||
        (head[0] != MODE_BINARY && head[0] != MODE_TEXT))
        return ReplayOneThread(r.input, write_fn, work, stream_bytes);
    const Setting s{fast::PRIMARY[head[0]][head[1] - 4]->data(),
                    fast::RECORD_TABLES[head[1] - 4]->data(), head[1]};
    r.input.Fill(std::size_t{r.chunk_bytes} + 1);
    if (r.input.Held() <= r.chunk_bytes)
        return ReplayOneThread(r.input, write_fn, work, stream_bytes);

    std::vector<Chunk> chunks;
    std::unique_ptr<OutputSink> sink;
    std::unique_ptr<ChunkPool> pool;
    try {
        chunks = std::vector<Chunk>(Slots(threads));  // in place: a chunk does not move
        for (Chunk& c : chunks) {
            c.in = std::make_unique_for_overwrite<uint8_t[]>(std::size_t{r.chunk_bytes} +
                                                             MEETING_ROOM + INPUT_PADDING);
            c.starts = std::make_unique_for_overwrite<TokenStart[]>(MAX_STARTS);
            c.symbols = std::make_unique_for_overwrite<uint16_t[]>(SYMBOL_ROOM + COPY_SLACK / 2);
            c.bytes = std::make_unique_for_overwrite<uint8_t[]>(HISTORY + BYTE_ROOM + COPY_SLACK);
            c.marked = std::make_unique_for_overwrite<uint8_t[]>(HISTORY + MARKED_OUTPUT);
        }
        sink = std::make_unique<OutputSink>();
        pool = std::make_unique<ChunkPool>(chunks, s, threads);
    } catch (...) {
        pool.reset();
        chunks.clear();
        return ReplayOneThread(r.input, write_fn, work, stream_bytes);
    }
    sink->write_fn = write_fn;
    sink->user_param = user_param;
    r.sink = sink.get();
    r.chunks = &chunks;
    r.pool = pool.get();
    r.stats.parallel = true;

    uint64_t end_bit = 0;
    const uint32_t v = Restore(r, s, &end_bit);
    WritePieces(r, true);
    pool.reset();  // the workers leave the chunks they hold
    sink->Finish();
    r.stats.chunks = r.filled;
    if (stats) *stats = r.stats;
    if (v == SYMBOL_END) {
        if (stream_bytes) *stream_bytes = (end_bit + END_CODE_BITS + 7) / 8;
        return RESULT_OK;
    }
    if (stream_bytes) *stream_bytes = r.input.delivered;
    return RESULT_TRUNCATED;
}

uint32_t DecompressStreamParallel(ReadFunc read_fn, WriteFunc write_fn, DecompressWork* work,
                                  void* user_param, uint32_t threads) {
    ParallelDecompressShape shape;
    shape.threads = threads;
    return DecompressStreamParallelShaped(read_fn, write_fn, work, user_param, shape, nullptr,
                                          nullptr);
}

}  // namespace brima
