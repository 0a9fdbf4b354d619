// The parallel decompressor (decompress_parallel.h says what it keeps of DecompressStream).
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
// true token starts, with all output before it written and its last 4096 bytes at hand. From a
// chunk that recorded a token at that bit it takes the chunk's output (markers filled from
// the bytes before, or from the chunk's own output taken before them), and goes on from where
// the chunk stopped; at any other bit it decodes one token itself and tries again. Where the
// stream ends (an end code, or a token whose bits the input does not hold as DecompressStream
// needs them) is taken only from that decoding.
#include "brima/engine/decompress_parallel.h"

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "brima/engine/code_tables.h"
#include "brima/engine/decompress_fast_tables.h"
#include "brima/engine/little_endian.h"

namespace brima {
namespace {

using fast::TokenRecord;

// Bytes past a chunk's end given to its worker, for decoding on until the meeting.
constexpr uint32_t MEETING_ROOM = 8192;
// Zero bytes after a chunk's input, so that an 8-byte load at any bit it holds stays inside.
constexpr uint32_t INPUT_PADDING = 16;
// Output places whose token starts are recorded and whose bytes are read as markers.
constexpr uint32_t MARKED_OUTPUT = 16384;
constexpr uint32_t MAX_STARTS = 4096;
constexpr uint32_t HISTORY = 4096;
constexpr uint32_t MARK_BASE = 256 + HISTORY;  // marker of place p: MARK_BASE + p, p >= -4096
static_assert(MARK_BASE + MARKED_OUTPUT <= 0xFFFF);
// A chunk's output buffers: 16-bit symbols, then plain bytes (behind a copy of the 4096
// symbols before them); a worker stops where the next token might not fit.
constexpr uint32_t SYMBOL_ROOM = 1u << 18;
constexpr uint32_t BYTE_ROOM = 1u << 20;
constexpr uint32_t LONGEST_COPY = 518;
constexpr uint32_t COPY_SLACK = 16;  // a byte copy's blocks may write this far past it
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

// The token at `bit` of in (which holds at least 8 readable bytes from bit / 8 on).
inline Token DecodeAt(const Setting& s, const uint8_t* in, uint64_t bit) {
    const uint64_t bits = LoadLittle64(in + (bit >> 3)) >> (bit & 7);
    const uint32_t entry = s.primary[bits & fast::FAST_MASK];
    if (!fast::IsSpecialEntry(entry)) [[likely]] {
        const TokenRecord& r = s.records[fast::EntryRecord(entry)];
        const uint32_t value =
            r.base + (static_cast<uint32_t>(bits >> r.decoded_bits) & r.field_mask);
        if (r.kind == fast::KIND_LITERAL) return {entry & fast::TAKEN_MASK, 1, fast::kByteRamp[value], TOKEN_LITERAL};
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
    const unsigned de = fast::kDistance[rest & 0xFF];
    const unsigned code_bits = de & 0xFF;
    const unsigned low = length == 2 ? 2u : s.dict_bits;
    const uint32_t distance =
        ((de >> 8) << low | static_cast<uint32_t>((rest >> code_bits) & ((1u << low) - 1))) + 1;
    return {taken + code_bits + low, length, distance, TOKEN_COPY};
}

// Whether DecompressStream decodes the token at `bit` from an input of total_bits, rather than
// running out: it keeps 8 bits of look-ahead past every field it consumes, except past the end
// code's last field.
inline bool Complete(const Token& t, uint64_t bit, uint64_t total_bits) {
    return t.kind == TOKEN_END ? bit + END_CODE_BITS <= total_bits
                               : bit + t.bits + 8 <= total_bits;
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
    std::unique_ptr<uint16_t[]> symbols;
    std::unique_ptr<uint8_t[]> bytes;  // HISTORY bytes before place symbol_count, then output
    uint32_t symbol_count = 0;         // places held as symbols (all, unless bytes were reached)
    bool in_bytes = false;
    uint32_t stop_bit = 0;  // the token at which decoding stopped
    uint32_t stop_out = 0;  // the output place there
    Stop stop = STOP_FULL;
    uint32_t overrun = 0;  // tokens decoded past the chunk's end until the meeting
    bool done = false;     // guarded by the pool's mutex
};

void DecodeChunk(Chunk& c, const Setting& s) {
    const uint8_t* const in = c.in.get();
    const uint64_t total_bits = uint64_t{c.in_size} * 8;
    const uint64_t end_bit = uint64_t{c.own_bytes} * 8;
    uint64_t next_parse = end_bit;  // the next chunk's tokens, parsed beside
    uint64_t bit = c.start_bit;
    uint32_t op = 0;
    int64_t last_marker = -1;
    uint16_t* const sym = c.symbols.get();
    uint8_t* const bytes = c.bytes.get();
    c.start_count = 0;
    c.in_bytes = false;
    c.overrun = 0;
    Stop stop;
    for (;;) {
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
            const int32_t from = static_cast<int32_t>(op) - static_cast<int32_t>(t.value);
            for (uint32_t k = 0; k < t.length; ++k) {
                const int32_t src = from + static_cast<int32_t>(k);
                uint16_t v;
                if (src < static_cast<int32_t>(MARKED_OUTPUT))
                    v = static_cast<uint16_t>(static_cast<int32_t>(MARK_BASE) + src);
                else
                    v = sym[src];
                sym[op + k] = v;
                if (v >= 256) last_marker = op + k;
            }
        }
        op += t.length;
        bit += t.bits;
        if (!c.in_bytes && op >= MARKED_OUTPUT + HISTORY &&
            static_cast<int64_t>(op) > last_marker + static_cast<int64_t>(HISTORY)) {
            // No copy from here on can reach a marker: plain bytes.
            for (uint32_t k = 0; k < HISTORY; ++k)
                bytes[k] = static_cast<uint8_t>(sym[op - HISTORY + k]);
            c.symbol_count = op;
            c.in_bytes = true;
        }
    }
    if (!c.in_bytes) c.symbol_count = op;
    c.stop = stop;
    c.stop_bit = static_cast<uint32_t>(bit);
    c.stop_out = op;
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
        for (std::thread& t : threads_) t.join();
    }
    ChunkPool(const ChunkPool&) = delete;
    ChunkPool& operator=(const ChunkPool&) = delete;

    // Chunk number n (in slot n % slots) is filled and may be decoded.
    void Submit(uint64_t n) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            chunks_[n % chunks_.size()].done = false;
            submitted_ = n + 1;
        }
        work_ready_.notify_one();
    }

    Chunk& WaitDone(uint64_t n) {
        Chunk& c = chunks_[n % chunks_.size()];
        std::unique_lock<std::mutex> lock(mutex_);
        chunk_done_.wait(lock, [&c] { return c.done; });
        return c;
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
            Chunk& c = chunks_[n % chunks_.size()];
            DecodeChunk(c, setting_);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                c.done = true;
            }
            chunk_done_.notify_all();
        }
    }

    std::vector<Chunk>& chunks_;
    const Setting setting_;
    std::mutex mutex_;  // guards submitted_, taken_, closing_ and every chunk's done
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

// The output: 4096 bytes of history (zero before the first byte), then the bytes not yet
// written; written in blocks of 4096 and one last write, as DecompressStream writes.
struct OutputSink {
    WriteFunc write_fn;
    void* user_param;
    uint8_t window[HISTORY + DECOMPRESS_OUTPUT_BLOCK + LONGEST_COPY];
    uint32_t pending = 0;  // bytes at window + HISTORY

    const uint8_t* History() const { return window + pending; }  // the last 4096 bytes

    void WriteBlock(uint8_t* block) {
        uint32_t size_word = DECOMPRESS_OUTPUT_BLOCK;
        write_fn(block, &size_word, user_param);
    }
    // After pending reached a block: write it, and keep what follows it with the history.
    void Flush() {
        WriteBlock(window + HISTORY);
        pending -= DECOMPRESS_OUTPUT_BLOCK;
        std::memmove(window, window + DECOMPRESS_OUTPUT_BLOCK, HISTORY + pending);
    }
    void Append(const uint8_t* src, std::size_t n) {
        if (pending > 0) {
            const std::size_t take = std::min<std::size_t>(n, DECOMPRESS_OUTPUT_BLOCK - pending);
            std::memcpy(window + HISTORY + pending, src, take);
            pending += static_cast<uint32_t>(take);
            src += take;
            n -= take;
            if (pending == DECOMPRESS_OUTPUT_BLOCK) Flush();
        }
        if (n >= DECOMPRESS_OUTPUT_BLOCK) {
            // Whole blocks straight from the chunk's output.
            const uint8_t* last = nullptr;
            while (n >= DECOMPRESS_OUTPUT_BLOCK) {
                WriteBlock(const_cast<uint8_t*>(src));
                last = src;
                src += DECOMPRESS_OUTPUT_BLOCK;
                n -= DECOMPRESS_OUTPUT_BLOCK;
            }
            std::memcpy(window, last, HISTORY);
        }
        std::memcpy(window + HISTORY + pending, src, n);
        pending += static_cast<uint32_t>(n);
    }
    void Put(const Token& t) {
        uint8_t* const out = window + HISTORY + pending;
        if (t.kind == TOKEN_LITERAL) {
            *out = static_cast<uint8_t>(t.value);
        } else {
            const uint8_t* const src = out - t.value;
            for (uint32_t k = 0; k < t.length; ++k) out[k] = src[k];
        }
        pending += t.length;
        if (pending >= DECOMPRESS_OUTPUT_BLOCK) Flush();
    }
    void Finish() {
        uint32_t size_word = pending;
        write_fn(window + HISTORY, &size_word, user_param);
    }
};
static_assert(HISTORY == DECOMPRESS_OUTPUT_BLOCK);

uint32_t Threads(uint32_t threads) {
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    return std::min(threads, PARALLEL_DECOMPRESS_MAX_THREADS);
}
uint32_t Slots(uint32_t threads) { return threads + std::max(2u, threads / 2); }
uint32_t ChunkBytes(const ParallelDecompressShape& shape) {
    return std::clamp(shape.chunk_bytes, 1u, LARGEST_CHUNK);
}

struct Run {
    InputQueue input;
    OutputSink* sink;
    std::vector<Chunk>* chunks;
    ChunkPool* pool = nullptr;
    uint32_t chunk_bytes;
    uint64_t filled = 0;  // chunks filled and handed out
    bool last_filled = false;
    std::unique_ptr<uint8_t[]> resolved;  // a chunk's symbols as bytes
    ParallelDecompressStats stats;
};

// Hands out chunks while slots are free: chunk n may use its slot once chunk n - slots is
// done with (all chunks before `current`).
void FillChunks(Run& r, uint64_t current) {
    std::vector<Chunk>& chunks = *r.chunks;
    while (!r.last_filled && r.filled < current + chunks.size()) {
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

// Writes the chunk's output from place `from` to place `to` (from below MARKED_OUTPUT), its
// markers filled in: a marker of a place before `from` from the bytes before, of a later one
// from the output just filled.
void TakeOutput(Run& r, const Chunk& c, uint32_t from, uint32_t to) {
    const uint32_t symbols_to = std::min(to, c.symbol_count);
    if (symbols_to > from) {
        uint8_t history[HISTORY];
        std::memcpy(history, r.sink->History(), HISTORY);
        uint8_t* const res = r.resolved.get();
        const int32_t base = static_cast<int32_t>(from);
        for (uint32_t x = from; x < symbols_to; ++x) {
            const uint16_t v = c.symbols[x];
            uint8_t b;
            if (v < 256) {
                b = static_cast<uint8_t>(v);
            } else {
                const int32_t src = static_cast<int32_t>(v) - static_cast<int32_t>(MARK_BASE);
                b = src >= base ? res[src - base] : history[HISTORY + src - base];
            }
            res[x - from] = b;
        }
        r.sink->Append(res, symbols_to - from);
    }
    if (c.in_bytes && to > c.symbol_count) {
        const uint32_t at = std::max(from, c.symbol_count);
        r.sink->Append(c.bytes.get() + HISTORY + (at - c.symbol_count), to - at);
    }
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

// The stream from its first token on. *end_bit: where the end code starts (RESULT_OK).
uint32_t Restore(Run& r, const Setting& s, uint64_t* end_bit) {
    uint64_t current = 0;  // the chunk that holds `bit`
    uint64_t bit = 16;     // where the next true token starts
    bool after_meeting = false;
    FillChunks(r, current);
    for (;;) {
        Chunk& c = r.pool->WaitDone(current);
        const uint64_t first_bit = c.first_byte * 8;
        if (c.has_next && bit >= first_bit + uint64_t{c.own_bytes} * 8) {
            ++current;
            FillChunks(r, current);
            continue;
        }
        const uint64_t at = bit - first_bit;
        const int64_t found = FindStart(c, at);
        if (found >= 0) {
            const uint32_t from = c.starts[found].out & ~END_FLAG;
            ++r.stats.taken;
            if (current > 0 && after_meeting) {
                r.stats.dropped_tokens += static_cast<uint64_t>(found);
                r.stats.dropped_max = std::max<uint64_t>(r.stats.dropped_max, found);
            }
            for (uint32_t k = static_cast<uint32_t>(found); k < c.start_count; ++k) {
                if (c.starts[k].out & END_FLAG) {
                    TakeOutput(r, c, from, c.starts[k].out & ~END_FLAG);
                    *end_bit = first_bit + c.starts[k].bit;
                    return SYMBOL_END;
                }
            }
            TakeOutput(r, c, from, c.stop_out);
            bit = first_bit + c.stop_bit;
            switch (c.stop) {
            case STOP_ENDED:
                *end_bit = bit;
                return SYMBOL_END;
            case STOP_TRUNCATED:
                return SYMBOL_ERROR;
            case STOP_MET:
                r.stats.overrun_tokens += c.overrun;
                r.stats.overrun_max = std::max<uint64_t>(r.stats.overrun_max, c.overrun);
                after_meeting = true;
                break;
            case STOP_FULL:
                after_meeting = false;
                break;
            }
            continue;
        }
        // No recorded token here: one token on this thread, from the true history.
        after_meeting = false;
        const Token t = DecodeAt(s, c.in.get(), at);
        if (c.input_ends && !Complete(t, at, uint64_t{c.in_size} * 8)) return SYMBOL_ERROR;
        if (t.kind == TOKEN_END) {
            *end_bit = bit;
            return SYMBOL_END;
        }
        r.sink->Put(t);
        bit += t.bits;
        ++r.stats.own_tokens;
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
                               BYTE_ROOM + COPY_SLACK;
    // The input queue holds a chunk and its room, and up to a block more.
    const uint64_t queue = 2 * (uint64_t{ChunkBytes(shape)} + MEETING_ROOM + DECOMPRESS_INPUT_BLOCK);
    return Slots(Threads(shape.threads)) * per_chunk + SYMBOL_ROOM + queue +
           sizeof(OutputSink);
}

uint32_t DecompressStreamParallelShaped(ReadFunc read_fn, WriteFunc write_fn,
                                        DecompressWork* work, void* user_param,
                                        const ParallelDecompressShape& shape,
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
    const Setting s{fast::kPrimary[head[0]][head[1] - 4]->data(),
                    fast::kRecords[head[1] - 4]->data(), head[1]};
    r.input.Fill(std::size_t{r.chunk_bytes} + 1);
    if (r.input.Held() <= r.chunk_bytes) return ReplayOneThread(r.input, write_fn, work, stream_bytes);

    std::vector<Chunk> chunks;
    std::unique_ptr<OutputSink> sink;
    std::unique_ptr<ChunkPool> pool;
    try {
        chunks.resize(Slots(threads));
        for (Chunk& c : chunks) {
            c.in = std::make_unique_for_overwrite<uint8_t[]>(std::size_t{r.chunk_bytes} +
                                                             MEETING_ROOM + INPUT_PADDING);
            c.starts = std::make_unique_for_overwrite<TokenStart[]>(MAX_STARTS);
            c.symbols = std::make_unique_for_overwrite<uint16_t[]>(SYMBOL_ROOM);
            c.bytes = std::make_unique_for_overwrite<uint8_t[]>(HISTORY + BYTE_ROOM + COPY_SLACK);
        }
        r.resolved = std::make_unique_for_overwrite<uint8_t[]>(SYMBOL_ROOM);
        sink = std::make_unique<OutputSink>();
        pool = std::make_unique<ChunkPool>(chunks, s, threads);
    } catch (...) {
        pool.reset();
        chunks.clear();
        return ReplayOneThread(r.input, write_fn, work, stream_bytes);
    }
    sink->write_fn = write_fn;
    sink->user_param = user_param;
    std::memset(sink->window, 0, HISTORY);
    r.sink = sink.get();
    r.chunks = &chunks;
    r.pool = pool.get();
    r.stats.parallel = true;

    uint64_t end_bit = 0;
    const uint32_t v = Restore(r, s, &end_bit);
    pool.reset();  // the workers finish the chunks they hold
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
