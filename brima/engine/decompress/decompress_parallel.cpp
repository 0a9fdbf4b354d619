// SPDX-License-Identifier: MIT
// The parallel decompressor (brima_engine.h says what it keeps of DecompressStream).
//
// Positions. Every bit is counted from the first bit of the input (the stream's bit stream
// starts at bit 16, behind the mode and dictionary-size bytes). Chunk n is the input's bytes
// from n * chunk_bytes on; its worker gets those and MEETING_ROOM bytes more, and decodes from
// the chunk's first bit (chunk 0: bit 16, the one start that is known).
//
// Each chunk is decoded twice, both times on a worker.
//
// The survey decodes the chunk without its history, in 16-bit symbols (0..255 a byte, from
// MARK_BASE on a marker: "the byte at output place p"), keeping only a window of them. Its
// output places are numbered from 0. Until MARKED_OUTPUT symbols are out it records where each
// token starts (bit and output place), so that the caller's thread can take the chunk from
// any of those tokens; the symbols of those places are kept aside, and the window holds each
// such place's own marker instead, so that no copy carries on a byte of the tokens before the
// one the chunk is taken from, which are the worker's guesses. The window before place 0
// holds the markers of places -4096 to -1. What the survey leaves: the recorded starts, the
// first places' symbols, where it stopped, and the last 4096 symbols of its window.
//
// The meeting. A chunk that has a chunk after it decodes on past its end, and parses that
// chunk's tokens beside its own from the chunk's first bit (as that chunk's worker does),
// until both start a token at the same bit: there the two decodings are one, and the chunk
// stops. The caller's thread then takes the next chunk from that token, which the next
// chunk's worker recorded.
//
// The caller's thread holds the one decoding that counts: a bit position where the stream's
// true token starts, with all output before it decided on and its last 4096 bytes at hand.
// From a chunk that recorded a token at that bit it takes the chunk: it fills the first
// places' markers (from the bytes before, or from places taken before them), and turns the
// survey's last 4096 symbols into the bytes before the next chunk, a few thousand steps a
// chunk whatever its size. At any other bit it decodes one token itself and tries again. Where
// the stream ends (an end code, or a token whose bits the input does not hold as
// DecompressStream needs them) is taken only from that decoding.
//
// The restore. A taken chunk's tokens from the bit it was taken at to the bit it stopped at
// are all known to be whole, and the 4096 bytes before them are known: a worker decodes them
// into bytes with DecompressStream's own fast loop (decompress_fast_loop.h) in a window laid
// out as DecompressStream's, and hands them to the caller's thread, which writes them in order.
// A chunk whose output is more than its buffer holds is restored in rounds: a worker restores
// the first, and the caller's thread the others as it writes them.
//
// Memory. A fixed number of chunk slots (the threads and half as many again), each with
// buffers of fixed size; a chunk's slot is filled again once its bytes are written. Bytes the
// caller's thread decodes itself wait in pieces of at most a MiB, one at a time.
#include "brima/engine/brima_engine.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "brima/engine/common/brima_assert.h"
#include "brima/engine/common/code_tables.h"
#include "brima/engine/common/little_endian.h"
#include "brima/engine/decompress/decompress_fast_loop.h"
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
constexpr uint32_t LONGEST_COPY = 518;
// The survey's window is laid out as DecompressStream's, in 16-bit symbols; the restore's is
// DecompressStream's, and takes the survey's memory, which is done with by then.
constexpr std::size_t SCRATCH_BYTES = DECOMPRESS_WINDOW_SIZE * sizeof(uint16_t);
// A chunk's restored bytes wait here to be written; a round ends where another span may not fit.
constexpr uint32_t OUT_ROOM = 1u << 20;
constexpr uint32_t ROUND_SPAN = fast::SPAN_END - HISTORY + LONGEST_COPY;
static_assert(OUT_ROOM >= 2 * ROUND_SPAN);
// Bytes the caller's thread decodes itself are written in pieces of about this size.
constexpr uint32_t OWN_PIECE = 1u << 20;
constexpr uint32_t END_FLAG = 1u << 31;  // in a recorded start: the token is an end code
// Every chunk is decoded twice, about three times one thread's work: on fewer threads than
// this the call is DecompressStream.
constexpr uint32_t FEWEST_THREADS = 3;
// Chunk sizes above this are taken as this (bit positions within a chunk fit 32 bits).
constexpr uint32_t LARGEST_CHUNK = 64u << 20;

// --- Tokens -------------------------------------------------------------------------------

struct Setting {
    const uint16_t* primary;        // one literal an entry: the survey's and the caller's
    const uint16_t* restore_table;  // the one DecompressStream decodes with (literal pairs)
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
[[gnu::always_inline]] inline Token DecodeBits(const Setting& s, uint64_t bits) {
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

// --- A chunk and its worker ---------------------------------------------------------------

enum Stop : uint8_t { STOP_MET, STOP_ENDED, STOP_TRUNCATED, STOP_OUT_OF_INPUT };

struct TokenStart {
    uint32_t bit;  // in the chunk's input
    uint32_t out;  // output place, END_FLAG for an end code
};

// How far a chunk has got. A worker surveys it (SURVEYED); the caller's thread decides on it:
// it is not taken (DROPPED), or it is taken from one of its tokens (TAKEN), and a worker
// restores the first round of its bytes (ROUND, more to come, or RESTORED, the last), which
// the caller's thread writes, restoring and writing any further rounds itself.
enum ChunkState : uint8_t { FILLED, SURVEYED, DROPPED, TAKEN, ROUND, RESTORED };

struct Chunk {
    // Set by the caller's thread before the chunk is handed out.
    std::unique_ptr<uint8_t[]> in;  // the input from the chunk's first byte, then padding
    uint64_t first_byte = 0;        // of the input
    uint32_t in_size = 0;           // bytes of input held
    uint32_t own_bytes = 0;         // the chunk's own; the next chunk starts behind them
    uint32_t start_bit = 0;         // where its worker starts decoding
    bool input_ends = false;        // in holds the input up to its end
    bool has_next = false;          // a chunk follows (input past own_bytes)
    // Set by the survey.
    std::unique_ptr<TokenStart[]> starts;
    uint32_t start_count = 0;
    std::unique_ptr<uint16_t[]> first_symbols;  // of places below MARKED_OUTPUT
    // The survey's window, then the restore's: the survey's last 4096 symbols end at
    // window place tail_end; the restore decodes into it as DecompressStream into its window.
    std::unique_ptr<uint8_t[]> scratch;
    uint32_t tail_end = 0;
    uint32_t stop_bit = 0;  // the token at which decoding stopped
    uint32_t stop_out = 0;  // the output place there
    Stop stop = STOP_OUT_OF_INPUT;
    uint32_t overrun = 0;  // tokens decoded past the chunk's end until the meeting
    // Set by the caller's thread when it takes the chunk: the bits of the tokens taken, and
    // the 4096 bytes before them.
    uint32_t from_bit = 0;
    uint32_t to_bit = 0;
    std::unique_ptr<uint8_t[]> history;
    // Kept by the restore from round to round: where it goes on, and the window's next place.
    uint32_t restore_bit = 0;
    uint32_t restore_op = 0;
    bool restoring = false;
    // A round's bytes, for the caller's thread to write.
    std::unique_ptr<uint8_t[]> out;
    uint32_t out_count = 0;
    // Changed under the pool's mutex; read without it by a thread that spins on it.
    std::atomic<ChunkState> state{FILLED};

    uint16_t* Symbols() { return reinterpret_cast<uint16_t*>(scratch.get()); }
};

// The last load position from which a run of the fast loop stays clear of bit `stop` (the
// loop checks its load position every two tokens, at most 38 bits, and then loads 8 bytes).
inline const uint8_t* LastLoadBefore(const uint8_t* in, uint64_t stop) {
    return in + (stop / 8 >= 8 ? stop / 8 - 8 : 0);
}

// The survey (see the top of the file).
void SurveyChunk(Chunk& c, const Setting& s) {
    const uint8_t* const in = c.in.get();
    const uint64_t total_bits = uint64_t{c.in_size} * 8;
    const uint64_t end_bit = uint64_t{c.own_bytes} * 8;
    uint64_t next_parse = end_bit;  // the next chunk's tokens, parsed beside
    uint64_t bit = c.start_bit;
    uint32_t op = 0;  // the output place
    // The window: place op lies at window place w; w starts at HISTORY and goes back there
    // when the span is full, the last 4096 symbols moved to the front.
    uint16_t* const window = c.Symbols();
    uint32_t w = HISTORY;
    for (uint32_t k = 0; k < HISTORY; ++k)
        window[k] = static_cast<uint16_t>(MARK_BASE - HISTORY + k);
    c.start_count = 0;
    c.overrun = 0;
    // The fast run stays clear of the chunk's end (the meeting) and of the input's last 64 bits.
    const uint64_t fast_stop =
        std::min(c.has_next ? end_bit : total_bits, total_bits >= 64 ? total_bits - 64 : 0);
    const uint8_t* const ip_last = LastLoadBefore(in, fast_stop);
    // The fast loop stops at an end code, which the careful loop below decides on.
    const fast::FastSettingOf<uint16_t> setting{
        s.restore_table, s.records, s.dict_bits, in, ip_last, window, window + fast::SPAN_END};
    uint32_t zeroed = 0;  // unused: no guard
    // Every token, in either loop, starts below the span's end.
    const auto slide_when_full = [window, &w] {
        if (w >= fast::SPAN_END) {
            std::memmove(window, window + w - HISTORY, HISTORY * sizeof(uint16_t));
            w = HISTORY;
        }
    };
    Stop stop;
    for (;;) {
        slide_when_full();
        // The first places (their symbols kept aside) and the end codes among their tokens
        // are for the careful loop below.
        if (op >= MARKED_OUTPUT && in + bit / 8 + 1 <= ip_last) {
            fast::FastStateOf<uint16_t> f = fast::StateAt(in, bit, window + w);
            fast::DecodeFastRun<false>(f, setting, zeroed);
            const uint32_t w_after = static_cast<uint32_t>(f.out - window);
            op += w_after - w;
            w = w_after;
            bit = fast::BitPosition(f, in);
            slide_when_full();
        }
        if (!c.input_ends && bit + fast::LONGEST_TOKEN_BITS > total_bits) {
            stop = STOP_OUT_OF_INPUT;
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
        if (t.kind == TOKEN_LITERAL)
            window[w] = static_cast<uint16_t>(t.value);
        else
            fast::CopyMatch(window, w, t.length, t.value);
        // The first places keep their symbols aside and their markers in the window.
        for (uint32_t x = op; x < std::min(op + t.length, MARKED_OUTPUT); ++x) {
            c.first_symbols[x] = window[w + x - op];
            window[w + x - op] = static_cast<uint16_t>(MARK_BASE + x);
        }
        op += t.length;
        w += t.length;
        bit += t.bits;
    }
    c.stop = stop;
    c.stop_bit = static_cast<uint32_t>(bit);
    c.stop_out = op;
    c.tail_end = w;
}

// The restore (see the top of the file): the next round of the taken tokens' bytes into
// c.out. Returns whether it was the last.
bool RestoreChunk(Chunk& c, const Setting& s) {
    uint8_t* const window = c.scratch.get();
    const uint8_t* const in = c.in.get();
    if (!c.restoring) {
        std::memcpy(window, c.history.get(), HISTORY);
        c.restore_op = HISTORY;
        c.restore_bit = c.from_bit;
        c.restoring = true;
    }
    uint32_t op = c.restore_op;
    uint64_t bit = c.restore_bit;
    const uint64_t to_bit = c.to_bit;
    const uint8_t* const ip_last = LastLoadBefore(in, to_bit);
    const fast::FastSetting setting{
        s.restore_table, s.records, s.dict_bits, in, ip_last, window, window + fast::SPAN_END};
    uint32_t zeroed = 0;  // the history is whole: no guard
    c.out_count = 0;
    for (;;) {
        if (in + bit / 8 + 1 <= ip_last) {
            fast::FastState f = fast::StateAt(in, bit, window + op);
            fast::DecodeFastRun<false>(f, setting, zeroed);
            BRIMA_ASSERT(!f.ended);  // the tokens taken hold no end code
            op = static_cast<uint32_t>(f.out - window);
            bit = fast::BitPosition(f, in);
        }
        while (bit < to_bit && op < fast::SPAN_END) {
            const Token t = DecodeAt(s, in, bit);
            if (t.kind == TOKEN_LITERAL)
                window[op] = static_cast<uint8_t>(t.value);
            else
                fast::CopyMatch(window, op, t.length, t.value);
            op += t.length;
            bit += t.bits;
        }
        BRIMA_ASSERT(bit <= to_bit);
        if (op < fast::SPAN_END && bit < to_bit) continue;
        std::memcpy(c.out.get() + c.out_count, window + HISTORY, op - HISTORY);
        c.out_count += op - HISTORY;
        std::memmove(window, window + op - HISTORY, HISTORY);
        op = HISTORY;
        if (bit == to_bit) return true;
        if (c.out_count + ROUND_SPAN > OUT_ROOM) break;
    }
    c.restore_op = op;
    c.restore_bit = static_cast<uint32_t>(bit);
    return false;
}

// A wait that ends within some tens of microseconds is cheaper spun than slept: waking a
// sleeping thread costs the waker a system call, and there are a few of them per chunk. So
// both sides spin on the state they wait for that long before they sleep on it.
constexpr int SPINS = 1000;
inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}
template <typename Ready>
bool SpinUntil(Ready ready) {
    for (int k = 0; k < SPINS; ++k) {
        if (ready()) return true;
        Pause();
    }
    return ready();
}

// The worker threads and the chunks they survey and restore, oldest first; a restore before
// any survey, since the caller's thread writes in order.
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
            closing_.store(true, std::memory_order_relaxed);
        }
        work_ready_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    ChunkPool(const ChunkPool&) = delete;
    ChunkPool& operator=(const ChunkPool&) = delete;

    Chunk& Slot(uint64_t n) { return chunks_[n % chunks_.size()]; }

    // Chunk number n (in slot n % slots) is filled and may be surveyed.
    void Submit(uint64_t n) { Queue(n, FILLED, surveys_); }

    // Waits until chunk n has reached `state` (or passed it); returns where it is.
    ChunkState WaitFor(uint64_t n, ChunkState state) {
        Chunk& c = Slot(n);
        const auto reached = [&c, state] {
            return c.state.load(std::memory_order_acquire) >= state;
        };
        if (!SpinUntil(reached)) {
            std::unique_lock<std::mutex> lock(mutex_);
            chunk_done_.wait(lock, reached);
        }
        return c.state.load(std::memory_order_acquire);
    }

    bool Reached(uint64_t n, ChunkState state) {
        return Slot(n).state.load(std::memory_order_acquire) >= state;
    }

    void Drop(uint64_t n) {
        std::lock_guard<std::mutex> lock(mutex_);
        Slot(n).state.store(DROPPED, std::memory_order_relaxed);
    }

    const Setting& setting() const { return setting_; }

    // Chunk n is taken: its first round.
    void Restore(uint64_t n) { Queue(n, TAKEN, restores_); }

private:
    // Chunk n, now in `state`, waits in `queue` for a worker.
    void Queue(uint64_t n, ChunkState state, std::deque<uint64_t>& queue) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            Slot(n).state.store(state, std::memory_order_relaxed);
            queue.push_back(n);
            queued_.fetch_add(1);
        }
        WakeIfNeeded();
    }

    // A chunk is queued: a sleeping worker is woken unless the spinning ones are enough.
    void WakeIfNeeded() {
        if (queued_.load() > spinning_.load()) work_ready_.notify_one();
    }

    // Takes one queued chunk for this worker, if one is there.
    bool Claim() {
        uint32_t q = queued_.load(std::memory_order_relaxed);
        while (q > 0)
            if (queued_.compare_exchange_weak(q, q - 1)) return true;
        return false;
    }

    void Run() {
        for (;;) {
            uint64_t n;
            bool restore;
            spinning_.fetch_add(1);
            bool claimed =
                SpinUntil([this] { return closing_.load(std::memory_order_relaxed) || Claim(); });
            spinning_.fetch_sub(1);
            // A chunk queued while this worker was claiming found it still counted as
            // spinning: it wakes a sleeper for that one now.
            if (claimed) WakeIfNeeded();
            {
                std::unique_lock<std::mutex> lock(mutex_);
                if (!claimed || closing_.load(std::memory_order_relaxed)) {
                    work_ready_.wait(lock, [this] {
                        return closing_.load(std::memory_order_relaxed) || Claim();
                    });
                }
                if (closing_.load(std::memory_order_relaxed)) return;  // all taken that counts
                // The claim holds a place in one of the queues.
                restore = !restores_.empty();
                std::deque<uint64_t>& queue = restore ? restores_ : surveys_;
                n = queue.front();
                queue.pop_front();
            }
            Chunk& c = Slot(n);
            ChunkState reached;
            if (restore) {
                reached = RestoreChunk(c, setting_) ? RESTORED : ROUND;
            } else {
                SurveyChunk(c, setting_);
                c.restoring = false;
                reached = SURVEYED;
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                c.state.store(reached, std::memory_order_release);
            }
            chunk_done_.notify_one();  // only the caller's thread waits there
        }
    }

    std::vector<Chunk>& chunks_;
    const Setting setting_;
    // Guards the queues and every change of queued_, closing_ and a chunk's state, which a
    // spinning thread reads without it.
    std::mutex mutex_;
    std::condition_variable work_ready_;
    std::condition_variable chunk_done_;
    std::deque<uint64_t> surveys_;       // chunks filled, oldest first
    std::deque<uint64_t> restores_;      // chunks taken, oldest first
    std::atomic<uint32_t> queued_{0};    // chunks in the two queues that no worker claimed
    std::atomic<uint32_t> spinning_{0};  // workers spinning for a claim
    std::atomic<bool> closing_{false};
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

    // One read of the caller's into dst, with the caller's size word; a count above the
    // block is taken as the block, as DecompressStream takes it.
    uint32_t ReadInto(uint8_t* dst, uint32_t* size_word) {
        uint32_t got = read_fn(dst, size_word, user_param);
        if (got > DECOMPRESS_INPUT_BLOCK) got = DECOMPRESS_INPUT_BLOCK;
        delivered += got;
        if (got == 0) ended = true;
        return got;
    }
    // One read behind what the queue holds (before any chunk is filled).
    uint32_t ReadOnce() {
        const std::size_t old = bytes.size();
        bytes.resize(old + DECOMPRESS_INPUT_BLOCK);
        uint32_t size_word = DECOMPRESS_INPUT_BLOCK;
        const uint32_t got = ReadInto(bytes.data() + old, &size_word);
        bytes.resize(old + got);
        return got;
    }
    // Reads until `want` bytes are held or the input has ended.
    void Fill(std::size_t want) {
        while (!ended && Held() < want) ReadOnce();
    }
    // Moves what the queue holds to dst, then reads into dst behind it until `want` bytes are
    // there or the input has ended: a read may bring up to a block more. Returns the bytes.
    std::size_t TakeInto(uint8_t* dst, std::size_t want) {
        std::size_t got = Held();
        std::memcpy(dst, bytes.data() + head, got);
        bytes.clear();
        head = 0;
        while (!ended && got < want) {
            uint32_t size_word = DECOMPRESS_INPUT_BLOCK;
            got += ReadInto(dst + got, &size_word);
        }
        return got;
    }
    // Bytes read for a chunk that the next one starts with.
    void PutBack(const uint8_t* from, std::size_t n) {
        bytes.assign(from, from + n);
        head = 0;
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
    if (q->Held() == 0) return q->ended ? 0 : q->ReadInto(buffer, size);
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
// A chunk's input buffer: its bytes, the meeting room, a read's more, the padding.
std::size_t InputRoom(uint32_t chunk_bytes) {
    return std::size_t{chunk_bytes} + MEETING_ROOM + DECOMPRESS_INPUT_BLOCK + INPUT_PADDING;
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
    uint32_t own_pieces = 0;  // of them, bytes this thread decoded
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
        // The chunk's input is read into its buffer, and what follows its own bytes put back.
        const std::size_t want = std::size_t{r.chunk_bytes} + MEETING_ROOM;
        const std::size_t got = r.input.TakeInto(c.in.get(), want);
        const std::size_t held = std::min(got, want);
        c.first_byte = r.filled * uint64_t{r.chunk_bytes};
        c.in_size = static_cast<uint32_t>(held);
        c.input_ends = r.input.ended && got == held;
        c.has_next = got > r.chunk_bytes;
        c.own_bytes = static_cast<uint32_t>(std::min<std::size_t>(held, r.chunk_bytes));
        c.start_bit = r.filled == 0 ? 16 : 0;
        r.input.PutBack(c.in.get() + c.own_bytes, got - c.own_bytes);
        std::memset(c.in.get() + held, 0, INPUT_PADDING);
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
            r.pieces.pop_front();
            --r.own_pieces;
            continue;
        }
        if (!wait && !r.pool->Reached(p.chunk, ROUND)) return;
        const ChunkState state = r.pool->WaitFor(p.chunk, ROUND);
        Chunk& c = r.pool->Slot(p.chunk);
        r.sink->Append(c.out.get(), c.out_count);
        // The rounds after the first are restored here, each written as it comes: a worker
        // would only wait for each to be written before the next.
        for (bool last = state == RESTORED; !last;) {
            last = RestoreChunk(c, r.pool->setting());
            ++r.stats.rounds;
            r.sink->Append(c.out.get(), c.out_count);
        }
        r.pieces.pop_front();
    }
}

constexpr std::array<uint8_t, 256> IDENTITY = [] {
    std::array<uint8_t, 256> bytes{};
    for (unsigned b = 0; b < 256; ++b) bytes[b] = static_cast<uint8_t>(b);
    return bytes;
}();

// Adds the last `n` bytes of `from` to the history.
void PushHistory(Run& r, const uint8_t* from, std::size_t n) {
    if (n >= HISTORY) {
        std::memcpy(r.history, from + n - HISTORY, HISTORY);
    } else {
        std::memmove(r.history, r.history + n, HISTORY - n);
        std::memcpy(r.history + HISTORY - n, from, n);
    }
}

// The bytes decoded on this thread so far become a piece; one waiting behind chunks not yet
// restored is written first, so that one piece at most waits.
void EndOwn(Run& r) {
    if (r.own.size() <= HISTORY) return;
    if (r.own_pieces > 0) WritePieces(r, true);
    PushHistory(r, r.own.data() + HISTORY, r.own.size() - HISTORY);
    Piece p{0, std::vector<uint8_t>(r.own.begin() + HISTORY, r.own.end()), false};
    r.pieces.push_back(std::move(p));
    ++r.own_pieces;
    r.own.clear();
}

// One token decoded on this thread, from the true history.
void OwnToken(Run& r, const Token& t) {
    if (r.own.empty()) {
        r.own.reserve(HISTORY + OWN_PIECE + LONGEST_COPY);  // never grown past a piece
        r.own.assign(r.history, r.history + HISTORY);
    }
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
    if (r.own.size() >= HISTORY + OWN_PIECE) {  // one piece at most waits
        EndOwn(r);
        WritePieces(r, true);
    }
}

// Takes places from..to of chunk n, the tokens from from_bit to to_bit: fills the markers of
// its first places from the history, moves the history on to its last places, and hands the
// chunk to a worker to restore.
void TakeChunk(Run& r, uint64_t n, Chunk& c, uint32_t from, uint32_t to, uint32_t from_bit,
               uint32_t to_bit) {
    EndOwn(r);
    c.from_bit = from_bit;
    c.to_bit = to_bit;
    std::memcpy(c.history.get(), r.history, HISTORY);
    // Every symbol's byte: a byte's own, and a marker's, of place p from from - 4096 on (a
    // taken token copies from 4096 places back at most): the history, then the first places
    // taken, filled in order (a marker names an earlier place).
    uint8_t byte_of[MARK_BASE + MARKED_OUTPUT];
    std::memcpy(byte_of, IDENTITY.data(), IDENTITY.size());
    uint8_t* const marked = byte_of + MARK_BASE + from - HISTORY;  // place from - 4096 on
    std::memcpy(marked, r.history, HISTORY);
    const uint32_t first_end = std::min(to, MARKED_OUTPUT);
    for (uint32_t x = from; x < first_end; ++x)
        marked[HISTORY + x - from] = byte_of[c.first_symbols[x]];
    // The last places: with no place past the first ones, as just filled; else (the chunk
    // taken to where its survey stopped) from the survey's window, where the first places
    // hold their own markers.
    uint8_t tail[HISTORY];
    const uint32_t tail_size = std::min<uint32_t>(to - from, HISTORY);
    if (to <= MARKED_OUTPUT) {
        std::memcpy(tail, marked + HISTORY + (to - tail_size) - from, tail_size);
    } else {
        BRIMA_ASSERT(to == c.stop_out);
        const uint16_t* const last = c.Symbols() + c.tail_end - tail_size;
        for (uint32_t k = 0; k < tail_size; ++k) tail[k] = byte_of[last[k]];
    }
    PushHistory(r, tail, tail_size);
    r.pieces.push_back({n, {}, true});
    r.pool->Restore(n);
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
        r.pool->WaitFor(current, SURVEYED);
        Chunk& c = r.pool->Slot(current);
        const uint64_t first_bit = c.first_byte * 8;
        if (c.has_next && bit >= first_bit + uint64_t{c.own_bytes} * 8) {
            if (!taken) r.pool->Drop(current);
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
                    TakeChunk(r, current, c, from, c.starts[k].out & ~END_FLAG, c.starts[found].bit,
                              c.starts[k].bit);
                    *end_bit = first_bit + c.starts[k].bit;
                    return SYMBOL_END;
                }
            }
            TakeChunk(r, current, c, from, c.stop_out, c.starts[found].bit, c.stop_bit);
            bit = first_bit + c.stop_bit;
            switch (c.stop) {
                case STOP_ENDED: *end_bit = bit; return SYMBOL_END;
                case STOP_TRUNCATED: return SYMBOL_ERROR;
                case STOP_MET:
                    r.stats.overrun_tokens += c.overrun;
                    r.stats.overrun_max = std::max<uint64_t>(r.stats.overrun_max, c.overrun);
                    after_meeting = true;
                    break;
                case STOP_OUT_OF_INPUT: after_meeting = false; break;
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
    const uint64_t per_chunk = InputRoom(ChunkBytes(shape)) + MAX_STARTS * sizeof(TokenStart) +
                               MARKED_OUTPUT * sizeof(uint16_t) + SCRATCH_BYTES + HISTORY +
                               OUT_ROOM;
    // The input queue holds a chunk and its room, and up to a block more.
    const uint64_t queue =
        2 * (uint64_t{ChunkBytes(shape)} + MEETING_ROOM + DECOMPRESS_INPUT_BLOCK);
    // Bytes decoded on the caller's thread wait as one piece, another grows behind the history.
    const uint64_t own = 2 * (uint64_t{HISTORY} + OWN_PIECE + LONGEST_COPY);
    return Slots(Threads(shape.threads)) * per_chunk + own + queue + sizeof(OutputSink);
}

uint32_t DecompressStreamParallelShaped(ReadFunc read_fn, WriteFunc write_fn, DecompressWork* work,
                                        void* user_param, const ParallelDecompressShape& shape,
                                        uint64_t* stream_bytes, ParallelDecompressStats* stats) {
    if (stats) *stats = {};
    const uint32_t threads = Threads(shape.threads);
    if (threads < FEWEST_THREADS) {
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
                    head[0] == MODE_TEXT ? fast::PRIMARY_PAIRS[head[1] - 4]->data()
                                         : fast::PRIMARY[head[0]][head[1] - 4]->data(),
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
            c.in = std::make_unique_for_overwrite<uint8_t[]>(InputRoom(r.chunk_bytes));
            c.starts = std::make_unique_for_overwrite<TokenStart[]>(MAX_STARTS);
            c.first_symbols = std::make_unique_for_overwrite<uint16_t[]>(MARKED_OUTPUT);
            c.scratch = std::make_unique_for_overwrite<uint8_t[]>(SCRATCH_BYTES);
            c.history = std::make_unique_for_overwrite<uint8_t[]>(HISTORY);
            c.out = std::make_unique_for_overwrite<uint8_t[]>(OUT_ROOM);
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
