// SPDX-License-Identifier: MIT
// The parallel compressor: chunks of input parsed on worker threads, stitched into one stream.
//
// What it does. The caller's thread reads the input, block by block exactly as CompressStream
// asks for it, into chunks of many blocks; each chunk also keeps the 4612 bytes before its
// first block, which is all the window of its first block holds from earlier. A worker runs
// the token choice over the chunk from the chunk's first position as if the stream began
// there: the window rebuilt as CompressStream has it on entering that block, its own chains,
// the same block rules (compress_blocks.h), the tokens written as bits into the chunk's own
// bit buffer, and a mark (position, bit offset) at every token that starts in the chunk's
// first block. It then runs its parse on for a few hundred positions into the next chunk's
// first block (a chunk is handed out once the next one is read), marking every token there:
// the overrun. The caller's thread stitches the chunks in order into the stream: where the
// stream's parse enters a chunk (the previous chunk's last copy may run into it) it looks for
// a mark there; if none, it follows the previous chunk's overrun, which starts exactly there,
// to its first token that this chunk's worker starts too, and appends the overrun's bits up to
// it; from the meeting on it appends the worker's bits unchanged. Where the overrun does not
// meet the worker's parse, the caller's thread runs the token choice itself from the entry,
// writing the bits at once, until it meets it; if the two never meet (a period that keeps
// copies running across the start, say), the whole chunk is parsed there, and the stream is
// right either way: correctness never depends on meeting.
//
// Why the worker's tokens are the stream's. From the third block on, a block's candidates for
// pos are the offsets from pos - S + 1 up to pos - 2 (S the dictionary size), and the match
// search and the token choice at pos read nothing but the window and pos: the match carried
// from a look at the next position is the one a fresh search there finds. So two parses that
// start a token at the same position choose the same tokens from there on. Chunks therefore
// start no earlier than the third block, and the first chunk is parsed from the stream's start.
// The bytes past the data in the last block are what CompressStream leaves there (the previous
// block's bytes, zero beyond them), which is why a chunk keeps the whole block before it.
//
// Why it is fast. Workers do all the searching and all the bit packing; the caller's thread
// copies input and appends bit strings 7 bytes at a time into the one bit writer (so the
// writes are exactly CompressStream's), and parses tokens itself only where an overrun does
// not meet the next worker's parse. Memory is fixed: a bounded number of chunks in flight,
// each with room for its input, the worst case of its bits and its marks, and one work area
// per thread.
#include "brima/engine/brima_engine.h"

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "brima/engine/common/brima_assert.h"
#include "brima/engine/common/little_endian.h"
#include "brima/engine/compress/compress_bits.h"
#include "brima/engine/compress/compress_blocks.h"
#include "brima/engine/compress/compress_index.h"
#include "brima/engine/compress/compress_tokens.h"
#include "brima/engine/compress/compress_work.h"

namespace brima {
namespace {

// Bytes kept before a chunk's first block: the S + 516 bytes its window starts with, and the
// whole block before it, whose bytes lie past the data when the first block is the last.
constexpr uint32_t CHUNK_PREFIX = COMPRESS_INPUT_BLOCK + COMPRESS_LOOKAHEAD;
// Chunks in flight: four per thread (1 MiB of input), so that while the stitcher waits for a
// chunk whose worker was held up (the machine is shared), the other workers go on with later
// ones; and beyond them one being stitched, the one before it (the stitcher reads its overrun)
// and one being read. Their memory is touched only as far as they are filled: the input, and
// the bits the worker actually wrote.
constexpr uint32_t CHUNKS_PER_THREAD = 4;
constexpr uint32_t CHUNKS_BEYOND_THREADS = 3;
// Bits of one token are at most 30 (16 of length symbol, 8 of distance code, 6 low bits), of a
// literal 14, so no position costs more than 15 bits: 2 bytes per position bound a chunk's.
constexpr uint32_t BIT_BYTES_PER_POSITION = 2;
// How far a worker's parse runs on past its chunk's exit, into the next chunk, for the stitcher
// to find where it meets the next worker's parse (most meet within a few tokens; where they do
// not, the stitcher parses there itself).
constexpr uint32_t OVERRUN_POSITIONS = 512;
// Room after a chunk's bits for the 8-byte loads that read them.
constexpr uint32_t BIT_READ_PAD = 8;

// A token start of the worker's parse: its stream position (offset in the input) and the
// offset of its first bit in the chunk's bits.
struct TokenMark {
    uint64_t pos;
    uint64_t bit;
};

struct Chunk {
    // Written by the reading thread before the chunk is handed out, read-only afterwards.
    // CHUNK_PREFIX bytes before the first block, then the blocks; left unset until read into,
    // so a chunk's memory is touched only as far as input reaches it.
    std::unique_ptr<uint8_t[]> input;
    uint32_t first_block = 0;  // number of its first block in the stream
    uint32_t blocks = 0;       // blocks read into it, the last maybe short
    uint32_t last_got = 0;     // bytes of the last block
    bool input_ended = false;  // its last block is the stream's last
    // The chunk after it, read before this one is handed out (its first block is where this
    // chunk's parse runs on); null when this one ends the input.
    const Chunk* next = nullptr;

    // Written by the worker, read by the stitcher once `done` is set.
    std::vector<uint8_t> bits;     // the worker's tokens as bits, the overrun's after them,
                                   // then BIT_READ_PAD bytes
    uint64_t bit_count = 0;        // bits of the tokens that start in the chunk
    std::vector<TokenMark> marks;  // token starts within the chunk's first block, ascending
    uint64_t exit = 0;             // position where the worker's parse leaves the chunk
    // The worker's parse run on from `exit` into the next chunk's first block: every token
    // start there and the position after the last, their bits following the chunk's own.
    std::vector<TokenMark> overrun;
    // Where the run of one byte value that holds the chunk's entry ends (the first position
    // of another byte, or the end of the chunk's data); the entry itself when the chunk does
    // not start in a long run. Tokens from RUN_MARKS_BEFORE ahead of it are marked too.
    uint64_t run_end = 0;
    bool done = false;  // guarded by the pool's mutex
};

// Stream position of the chunk's first token: where its first block's encoding starts.
uint64_t ChunkEntry(const Chunk& chunk) {
    if (chunk.first_block == 0) return 0;
    return uint64_t{chunk.first_block} * COMPRESS_INPUT_BLOCK - COMPRESS_LOOKAHEAD;
}

// Stream position of the chunk's first block, and one past its last byte of data.
uint64_t ChunkStart(const Chunk& chunk) {
    return uint64_t{chunk.first_block} * COMPRESS_INPUT_BLOCK;
}
uint64_t ChunkDataEnd(const Chunk& chunk) {
    return ChunkStart(chunk) + uint64_t{chunk.blocks - 1} * COMPRESS_INPUT_BLOCK + chunk.last_got;
}
// The byte at a stream position from CHUNK_PREFIX before the chunk's start to its data end.
inline uint8_t ChunkByte(const Chunk& chunk, uint64_t pos) {
    return chunk.input[CHUNK_PREFIX + (pos - ChunkStart(chunk))];
}
// Where the stream's parse leaves the chunk: the first token at or past this is the next
// chunk's (at the end of the input, the end of the data).
uint64_t ChunkBoundary(const Chunk& chunk) {
    if (chunk.input_ended) return ChunkDataEnd(chunk);
    return ChunkStart(chunk) + uint64_t{chunk.blocks} * COMPRESS_INPUT_BLOCK - COMPRESS_LOOKAHEAD;
}

// Runs of one byte value. Inside a run that reaches a whole dictionary back and a longest
// copy ahead of pos, every candidate of pos matches 516 bytes, so the token at pos is the copy
// of 516 from the farthest of them: the reach itself, distance value S - 2 (S the
// dictionary size). The chunk's parse and the stream's then send the same copies at
// different phases, and meet only after the run, if at all: the stitcher sends the stream's
// copies of the run itself, as counted, and the worker marks its tokens from a little before
// the run's end, where the stitcher takes up the parse again.
//
// A run whose copies are counted rather than parsed is at least this long.
constexpr uint64_t LONG_RUN = 4 * COMPRESS_INPUT_BLOCK;
// The worker marks its tokens from this far before the end of its entry's run, and this far
// past it.
constexpr uint64_t RUN_MARKS_BEFORE = 2 * COMPRESS_LOOKAHEAD;
constexpr uint64_t RUN_MARKS_AFTER = COMPRESS_INPUT_BLOCK;

// The end of the run that holds the chunk's entry, or the entry when it is no long run.
uint64_t EntryRunEnd(const Chunk& chunk) {
    const uint64_t entry = ChunkEntry(chunk);
    const uint64_t end = ChunkDataEnd(chunk);
    if (chunk.first_block < PARALLEL_MIN_CHUNK_BLOCKS || entry >= end) return entry;
    // Offsets in the chunk's input: the entry lies in the bytes kept before its first block.
    const uint8_t* input = chunk.input.get();
    const uint64_t input_start = ChunkStart(chunk) - CHUNK_PREFIX;
    const uint8_t value = ChunkByte(chunk, entry);
    uint64_t pos = entry;
    const uint64_t word = value * 0x0101010101010101ull;
    while (pos + 8 <= end && LoadLittle64(input + (pos - input_start)) == word) pos += 8;
    while (pos < end && input[pos - input_start] == value) ++pos;
    return pos - entry >= LONG_RUN ? pos : entry;
}

// From the stream position pos, where the stream's parse enters the chunk: sends the copies
// of 516 that the token choice takes in the run there while it reaches a dictionary back and a
// longest copy ahead, up to the chunk's boundary, and returns the position after them (pos
// when there is no such run).
uint64_t SendRunCopies(const CompressWork* work, TokenBits& tokens, const Chunk& chunk,
                       uint64_t pos) {
    const uint32_t dict = work->dict_size;
    if (chunk.run_end < pos + COMPRESS_LOOKAHEAD) return pos;
    const uint8_t value = ChunkByte(chunk, pos);
    // The run holds the chunk's entry, no more than 515 before pos; it must reach back a
    // dictionary from pos.
    for (uint64_t back = pos - dict + 1; back < pos; ++back)
        if (ChunkByte(chunk, back) != value) return pos;
    const uint64_t boundary = ChunkBoundary(chunk);
    const uint64_t fitting = (chunk.run_end - pos) / COMPRESS_LOOKAHEAD;
    const uint64_t before_boundary = (boundary - pos + COMPRESS_LOOKAHEAD - 1) / COMPRESS_LOOKAHEAD;
    const uint64_t copies = std::min(fitting, before_boundary);
    for (uint64_t k = 0; k < copies; ++k) tokens.Copy(COMPRESS_LOOKAHEAD, dict - 2);
    return pos + copies * COMPRESS_LOOKAHEAD;
}

struct ParseEnd {
    uint64_t pos;  // where the parse stopped
    bool met;      // it stopped because `meet` said so
};

// Runs the block loop of CompressStream over the chunk, from the stream position `entry`
// (from the chunk's entry up to 515 beyond it, or any position that a later block of the
// chunk encodes, from its third block on) to the end of the chunk's last block, giving the
// tokens to the sink. Before each choice, stops if meet(position) says so. The work area
// needs its dictionary size and code tables set; its window and chains are rebuilt here.
template <typename Sink, typename Meet>
ParseEnd ParseChunk(CompressWork* work, const Chunk& chunk, uint64_t entry, Sink& sink,
                    Meet&& meet) {
    const uint32_t dict = work->dict_size;
    const uint32_t data = dict + COMPRESS_LOOKAHEAD;  // a block's first offset
    uint8_t* const window = work->window;
    // The chunk's block whose encoding holds the entry (the last block encodes up to the end
    // of the data).
    const uint32_t first =
        std::min(static_cast<uint32_t>((entry + COMPRESS_LOOKAHEAD) / COMPRESS_INPUT_BLOCK -
                                       chunk.first_block),
                 chunk.blocks - 1);
    const uint32_t first_block = chunk.first_block + first;
    const uint8_t* const blocks = chunk.input.get() + CHUNK_PREFIX;

    // The window as CompressStream has it before the block is read: zero where it has
    // written nothing, the bytes before the block, and past them what the previous block left.
    std::memset(window, 0, sizeof work->window);
    if (first_block > 0) {
        const uint8_t* block = blocks + std::size_t{first} * COMPRESS_INPUT_BLOCK;
        std::memcpy(window, block - data, data);
        std::memcpy(window + data, block - COMPRESS_INPUT_BLOCK, COMPRESS_INPUT_BLOCK);
    }
    // Stream position of window offset 0 in the current block (modulo 2^64: in the first
    // block it lies before the stream's start).
    uint64_t origin = uint64_t{first_block} * COMPRESS_INPUT_BLOCK - data;
    uint32_t pos = static_cast<uint32_t>(entry - origin);
    ResetChains(work, first_block == 0 ? pos : pos - dict);
    // A chunk is long: its links go without the pair table's row test from the start.
    ReadyAllPairRows(work, work->chain_offset0 + pos);

    for (uint32_t j = first; j < chunk.blocks; ++j) {
        if (j > first) {
            SlideWindow(work);
            pos -= COMPRESS_INPUT_BLOCK;
            origin += COMPRESS_INPUT_BLOCK;
        }
        const bool last = j + 1 == chunk.blocks;
        const uint32_t got = last ? chunk.last_got : COMPRESS_INPUT_BLOCK;
        const bool ended = last && chunk.input_ended;
        std::memcpy(window + data, blocks + std::size_t{j} * COMPRESS_INPUT_BLOCK, got);
        const uint32_t stop = BlockStop(dict, got, ended);
        work->chain_floor = BlockChainFloor(chunk.first_block + j, pos, dict);
        while (pos < stop) {
            if (meet(origin + pos)) return {origin + pos, true};
            pos = ChooseToken(work, sink, pos, stop, ended);
        }
    }
    return {origin + pos, false};
}

// Runs the parse on from the stream position `exit`, where it left its chunk, into the next
// chunk's first block, as the block loop would go on: the window slid, the block copied in, its
// own stop and floor. Stops before the first token at or past `limit`.
template <typename Sink>
void ParseOverrun(CompressWork* work, const Chunk& next, uint64_t exit, uint64_t limit,
                  Sink& sink) {
    const uint32_t dict = work->dict_size;
    const uint32_t data = dict + COMPRESS_LOOKAHEAD;
    SlideWindow(work);
    const uint64_t origin = uint64_t{next.first_block} * COMPRESS_INPUT_BLOCK - data;
    const bool only = next.blocks == 1;
    const uint32_t got = only ? next.last_got : COMPRESS_INPUT_BLOCK;
    const bool ended = only && next.input_ended;
    std::memcpy(work->window + data, next.input.get() + CHUNK_PREFIX, got);
    const uint32_t stop = BlockStop(dict, got, ended);
    uint32_t pos = static_cast<uint32_t>(exit - origin);
    work->chain_floor = BlockChainFloor(next.first_block, pos, dict);
    while (pos < stop && origin + pos < limit) pos = ChooseToken(work, sink, pos, stop, ended);
}

// The worker's write function: appends the bit writer's blocks to the chunk's bits.
void AppendToChunk(uint8_t* buffer, uint32_t* size, void* user_param) {
    auto* chunk = static_cast<Chunk*>(user_param);
    chunk->bits.insert(chunk->bits.end(), buffer, buffer + *size);
}

// The worker's sink: the tokens as bits, and a mark at each that starts before mark_end.
struct MarkedTokens {
    TokenBits tokens;
    Chunk* chunk;
    uint64_t pos;                   // stream position of the next token
    uint64_t mark_end;              // tokens from here on get no mark
    std::vector<TokenMark>* marks;  // the chunk's marks, then its overrun
    // Tokens from here up to run_marks_end are marked too (beside the end of a long run).
    uint64_t run_marks_from = UINT64_MAX;
    uint64_t run_marks_end = 0;

    uint64_t BitsSoFar() const {
        const uint64_t bytes = chunk->bits.size() + tokens.bits.bytes;
        return bytes * 8 + tokens.bits.pending_bits;
    }
    void Mark() {
        if (pos < mark_end || (pos >= run_marks_from && pos < run_marks_end))
            marks->push_back({pos, BitsSoFar()});
    }
    // From here on every token is marked, in the overrun.
    void EnterOverrun() {
        marks = &chunk->overrun;
        mark_end = UINT64_MAX;
        run_marks_end = 0;
    }
    void Literal(uint8_t byte) {
        Mark();
        tokens.Literal(byte);
        ++pos;
    }
    void Copy(uint32_t length, uint32_t value) {
        Mark();
        tokens.Copy(length, value);
        pos += length;
    }
};

void ParseChunkApart(CompressWork* work, Chunk* chunk) {
    chunk->bits.clear();
    chunk->marks.clear();
    chunk->overrun.clear();
    work->user_param = chunk;
    BitSink bits;
    bits.work = work;
    const uint64_t entry = ChunkEntry(*chunk);
    MarkedTokens sink{TokenBits{work, bits}, chunk, entry, entry + COMPRESS_INPUT_BLOCK,
                      &chunk->marks};
    chunk->run_end = EntryRunEnd(*chunk);
    if (chunk->run_end != entry) {
        sink.run_marks_from = chunk->run_end - RUN_MARKS_BEFORE;
        sink.run_marks_end = chunk->run_end + RUN_MARKS_AFTER;
    }
    chunk->exit = ParseChunk(work, *chunk, entry, sink, [](uint64_t) { return false; }).pos;
    chunk->bit_count = sink.BitsSoFar();
    if (chunk->next != nullptr) {
        sink.EnterOverrun();
        ParseOverrun(work, *chunk->next, chunk->exit, chunk->exit + OVERRUN_POSITIONS, sink);
        sink.Mark();  // the position after the last token
    }

    // The complete bytes, then the one being filled.
    chunk->bits.insert(chunk->bits.end(), work->out_buffer, work->out_buffer + bits.bytes);
    if (bits.pending_bits != 0) chunk->bits.push_back(static_cast<uint8_t>(bits.pending));
    chunk->bits.insert(chunk->bits.end(), BIT_READ_PAD, 0);
}

// The n bits of src from bit `from` on (n up to 32), bit 0 first.
inline uint32_t BitsAt(const uint8_t* src, uint64_t from, uint32_t n) {
    const uint64_t word = LoadLittle64(src + from / 8) >> (from % 8);
    return static_cast<uint32_t>(word & ((uint64_t{1} << n) - 1));
}

// Bits moved per step of AppendBits: 7 whole bytes, so that a word holding up to 7 bits still
// pending and the step's bits fits in 64, and every step stores whole bytes.
constexpr uint32_t APPEND_STEP = 56;

// Appends the bits from..to of src to the stream. With fewer than 8 bits pending (as PutBits
// leaves them), each step takes 56 source bits from an unaligned 8-byte load, puts them after
// the pending bits and stores the 8-byte word at the first incomplete byte, 7 of whose bytes
// are complete: the bits are out_buffer's as PutBits would have left them. A step that
// completes a 2048-byte block writes it, as PutBits does (out_buffer has room for a word
// stored at any byte of a block).
void AppendBits(BitSink& out, const uint8_t* src, uint64_t from, uint64_t to) {
    uint8_t* const buffer = out.work->out_buffer;
    while (to - from >= APPEND_STEP) {
        uint64_t pending = out.pending;
        const uint32_t pending_bits = out.pending_bits;  // below 8
        BRIMA_ASSERT(pending_bits < 8);
        uint32_t bytes = out.bytes;
        while (to - from >= APPEND_STEP && bytes < COMPRESS_OUTPUT_BLOCK) {
            const uint64_t word = LoadLittle64(src + from / 8) >> (from % 8);
            pending |= (word & ((uint64_t{1} << APPEND_STEP) - 1)) << pending_bits;
            StoreLittle64(buffer + bytes, pending);
            pending >>= APPEND_STEP;
            bytes += APPEND_STEP / 8;
            from += APPEND_STEP;
        }
        out.pending = pending;
        out.bytes = bytes;
        if (bytes >= COMPRESS_OUTPUT_BLOCK) FlushOutput(out);
    }
    while (to > from) {
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(to - from, 32));
        PutBits(out, n, BitsAt(src, from, n));
        from += n;
    }
}

// The worker threads and the queue of chunks waiting for one. Threads are started as chunks
// come, up to the count asked for, so a short input starts no more than it has chunks.
class ChunkWorkers {
public:
    // Starts the first thread, with a work area prepared for the call's mode and dictionary
    // size; throws when it cannot be had (memory or threads).
    ChunkWorkers(const CompressWork& model, uint32_t count)
        : mode_(model.mode), dict_size_(model.dict_size), wanted_(count) {
        StartOne();
    }
    ~ChunkWorkers() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closing_ = true;
        }
        work_ready_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    ChunkWorkers(const ChunkWorkers&) = delete;
    ChunkWorkers& operator=(const ChunkWorkers&) = delete;

    void Submit(Chunk* chunk) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            chunk->done = false;
            queue_.push_back(chunk);
        }
        work_ready_.notify_one();
        ++submitted_;
        if (threads_.size() < wanted_ && threads_.size() < submitted_) {
            try {
                StartOne();
            } catch (...) {
                wanted_ = static_cast<uint32_t>(threads_.size());  // go on with those there are
            }
        }
    }

    void WaitDone(Chunk* chunk) {
        std::unique_lock<std::mutex> lock(mutex_);
        chunk_done_.wait(lock, [chunk] { return chunk->done; });
    }

private:
    void StartOne() {
        auto area = std::make_unique_for_overwrite<CompressWork>();
        PrepareCompressWork(nullptr, AppendToChunk, area.get(), nullptr, mode_, dict_size_);
        areas_.push_back(std::move(area));
        threads_.emplace_back([this, w = areas_.back().get()] { Run(w); });
    }

    void Run(CompressWork* work) {
        for (;;) {
            Chunk* chunk = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                work_ready_.wait(lock, [this] { return closing_ || !queue_.empty(); });
                if (queue_.empty()) return;
                chunk = queue_.front();
                queue_.pop_front();
            }
            ParseChunkApart(work, chunk);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                chunk->done = true;
            }
            chunk_done_.notify_all();
        }
    }

    std::mutex mutex_;  // guards queue_, closing_ and every chunk's done
    std::condition_variable work_ready_;
    std::condition_variable chunk_done_;
    std::deque<Chunk*> queue_;
    bool closing_ = false;
    // The caller's thread alone starts threads and reads these.
    uint32_t mode_;
    uint32_t dict_size_;
    uint32_t wanted_;                                   // threads to have at most
    std::size_t submitted_ = 0;                         // chunks handed out so far
    std::vector<std::unique_ptr<CompressWork>> areas_;  // one per thread, in its order
    std::vector<std::thread> threads_;
};

uint32_t ChunkBlocks(const ParallelShape& shape) {
    return std::max(shape.chunk_blocks, PARALLEL_MIN_CHUNK_BLOCKS);
}

uint32_t ThreadCount(const ParallelShape& shape) {
    uint32_t threads = shape.threads;
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    return std::min(threads, PARALLEL_MAX_THREADS);
}

// The first chunk of every thread is a quarter of the others: the caller's thread reads the
// chunks one after the other, so the last thread to get its first chunk waits for all those
// before it to be read.
constexpr uint32_t STARTING_CHUNK_SHARE = 4;
uint32_t StartingChunkBlocks(uint32_t chunk_blocks) {
    return std::max(chunk_blocks / STARTING_CHUNK_SHARE, PARALLEL_MIN_CHUNK_BLOCKS);
}

uint64_t ChunkInputBytes(uint32_t blocks) {
    return CHUNK_PREFIX + uint64_t{blocks} * COMPRESS_INPUT_BLOCK;
}
// The tokens of a chunk and of its overrun cover at most its blocks, the overrun and a copy
// running past the end of each.
uint64_t ChunkBitBytes(uint32_t blocks) {
    const uint64_t positions =
        uint64_t{blocks} * COMPRESS_INPUT_BLOCK + OVERRUN_POSITIONS + 2 * COMPRESS_LOOKAHEAD;
    return positions * BIT_BYTES_PER_POSITION + BIT_READ_PAD + 8;
}
uint64_t ChunkMarks() { return COMPRESS_INPUT_BLOCK + RUN_MARKS_BEFORE + RUN_MARKS_AFTER; }
// Every token of the overrun starts before its limit but one (a literal given up for the copy
// after it), and the position after the last is marked too.
uint64_t OverrunMarks() { return OVERRUN_POSITIONS + 2; }

// Reads the chunk's blocks as CompressStream reads its blocks: each asked for until it holds
// 4096 bytes or a read returns 0, which ends the input. `before` is the previous chunk, whose
// last CHUNK_PREFIX bytes come first.
void ReadChunk(CompressWork* work, Chunk* chunk, const Chunk* before, uint32_t first_block,
               uint32_t chunk_blocks) {
    chunk->first_block = first_block;
    chunk->blocks = 0;
    chunk->last_got = 0;
    chunk->input_ended = false;
    uint8_t* const blocks = chunk->input.get() + CHUNK_PREFIX;
    if (before != nullptr) {
        const uint8_t* end =
            before->input.get() + CHUNK_PREFIX + std::size_t{before->blocks} * COMPRESS_INPUT_BLOCK;
        std::memcpy(chunk->input.get(), end - CHUNK_PREFIX, CHUNK_PREFIX);
    }
    while (chunk->blocks < chunk_blocks) {
        uint8_t* const block = blocks + std::size_t{chunk->blocks} * COMPRESS_INPUT_BLOCK;
        chunk->last_got = ReadInputBlock(work, block, &chunk->input_ended);
        ++chunk->blocks;
        if (chunk->input_ended) return;
    }
}

// Appends the chunk's tokens from the stream position `entry` to the stream; returns where
// the stream's parse leaves the chunk.
uint64_t StitchChunk(CompressWork* work, BitSink& out, const Chunk& chunk, uint64_t entry,
                     const Chunk* previous) {
    const std::vector<TokenMark>& marks = chunk.marks;
    std::size_t m = 0;
    auto worker_starts_at = [&](uint64_t pos) {
        while (m < marks.size() && marks[m].pos < pos) ++m;
        return m < marks.size() && marks[m].pos == pos;
    };
    if (!worker_starts_at(entry)) {
        // The previous worker's parse ran on into this chunk; where it starts at the stream's
        // entry, its tokens there are the stream's, up to the first one this chunk's worker
        // starts too.
        const std::vector<TokenMark>* run_on = previous ? &previous->overrun : nullptr;
        if (run_on && !run_on->empty() && run_on->front().pos == entry) {
            for (const TokenMark& token : *run_on) {
                if (!worker_starts_at(token.pos)) continue;
                AppendBits(out, previous->bits.data(), run_on->front().bit, token.bit);
                AppendBits(out, chunk.bits.data(), marks[m].bit, chunk.bit_count);
                return chunk.exit;
            }
        }
        m = 0;
        TokenBits tokens{work, out};
        const uint64_t after_run = SendRunCopies(work, tokens, chunk, entry);
        if (after_run >= ChunkBoundary(chunk)) return after_run;
        const ParseEnd end = ParseChunk(work, chunk, after_run, tokens, worker_starts_at);
        if (!end.met) return end.pos;
    }
    AppendBits(out, chunk.bits.data(), marks[m].bit, chunk.bit_count);
    return chunk.exit;
}

uint32_t CompressInChunks(CompressWork* work, const ParallelShape& shape) {
    const uint32_t chunk_blocks = ChunkBlocks(shape);
    const uint32_t threads = ThreadCount(shape);
    std::vector<Chunk> chunks;
    std::unique_ptr<ChunkWorkers> workers;
    try {
        chunks.resize(CHUNKS_PER_THREAD * threads + CHUNKS_BEYOND_THREADS);
        for (Chunk& chunk : chunks) {
            chunk.input = std::make_unique_for_overwrite<uint8_t[]>(ChunkInputBytes(chunk_blocks));
            chunk.bits.reserve(ChunkBitBytes(chunk_blocks));
            chunk.marks.reserve(ChunkMarks());
            chunk.overrun.reserve(OverrunMarks());
        }
        workers = std::make_unique<ChunkWorkers>(*work, threads);
    } catch (...) {
        workers.reset();
        chunks.clear();
        return CompressStream(work->read_fn, work->write_fn, work, work->user_param, &work->mode,
                              &work->dict_size);
    }

    // The two header bytes go out with the first write.
    work->out_buffer[0] = static_cast<uint8_t>(work->mode);
    work->out_buffer[1] = static_cast<uint8_t>(work->dict_bits);
    BitSink out;
    out.work = work;
    out.bytes = 2;

    const std::size_t slots = chunks.size();
    std::size_t read = 0;      // chunks read
    uint32_t next_block = 0;   // the first block of the next chunk
    std::size_t stitched = 0;  // chunks stitched
    bool input_ended = false;
    uint64_t pos = 0;  // where the stream's parse has got to
    for (;;) {
        // A chunk's slot is read into again once the chunk after it is stitched (the stitcher
        // reads its overrun then).
        while (!input_ended && read - stitched < slots - 1) {
            Chunk* chunk = &chunks[read % slots];
            Chunk* before = read == 0 ? nullptr : &chunks[(read - 1) % slots];
            const uint32_t blocks =
                read < threads ? StartingChunkBlocks(chunk_blocks) : chunk_blocks;
            ReadChunk(work, chunk, before, next_block, blocks);
            next_block += blocks;
            input_ended = chunk->input_ended;
            // A chunk is handed out once the next is read, or when it ends the input.
            if (before != nullptr) {
                before->next = chunk;
                workers->Submit(before);
            }
            if (input_ended) {
                chunk->next = nullptr;
                workers->Submit(chunk);
            }
            ++read;
        }
        if (stitched == read) break;
        Chunk* chunk = &chunks[stitched % slots];
        workers->WaitDone(chunk);
        const Chunk* previous = stitched == 0 ? nullptr : &chunks[(stitched - 1) % slots];
        pos = StitchChunk(work, out, *chunk, pos, previous);
        ++stitched;
    }
    workers.reset();
    TokenBits{work, out}.End();
    return RESULT_OK;
}

}  // namespace

uint32_t CompressStreamParallelShaped(ReadFunc read_fn, WriteFunc write_fn, CompressWork* work,
                                      void* user_param, const uint32_t* mode,
                                      const uint32_t* dict_size, const ParallelShape& shape) {
    const uint32_t result =
        PrepareCompressWork(read_fn, write_fn, work, user_param, *mode, *dict_size);
    if (result != RESULT_OK) return result;
    return CompressInChunks(work, shape);
}

uint32_t CompressStreamParallel(ReadFunc read_fn, WriteFunc write_fn, CompressWork* work,
                                void* user_param, const uint32_t* mode, const uint32_t* dict_size,
                                uint32_t threads) {
    ParallelShape shape;
    shape.threads = threads;
    return CompressStreamParallelShaped(read_fn, write_fn, work, user_param, mode, dict_size,
                                        shape);
}

uint64_t ParallelCompressMemory(const ParallelShape& shape) {
    const uint32_t blocks = ChunkBlocks(shape);
    const uint64_t per_chunk = ChunkInputBytes(blocks) + ChunkBitBytes(blocks) +
                               (ChunkMarks() + OverrunMarks()) * sizeof(TokenMark);
    const uint32_t threads = ThreadCount(shape);
    return (CHUNKS_PER_THREAD * threads + CHUNKS_BEYOND_THREADS) * per_chunk +
           threads * sizeof(CompressWork);
}

}  // namespace brima
