// SPDX-License-Identifier: MIT
// The compression engine's one public interface: the read and write callback types, the
// result codes and modes, the work areas (their sizes, creation and release; their layouts are
// the engine's own), and every entry point: the decompressor and its parallel form, the
// compressor and its parallel form, the best compressor, the fast ones, and the compression
// levels over them.
//
// The engine does no file I/O, and allocates only in the parallel compressor and decompressor,
// in CompressStreamAtLevel and in the Create* functions. A caller owns a work area (from
// Create*, or as many bytes of its own memory as the matching *WorkSize() says, aligned as
// malloc aligns; it may be uninitialised),
// passes its own read and write functions and an opaque parameter that is handed back to
// them, and gets a result code. Everything a call needs lives in the work area, so calls on
// different work areas may run on different threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace brima {

// Stores up to *size bytes at buffer and returns how many it stored; 0 means no input is left.
// The engine ignores what the function leaves in *size.
using ReadFunc = uint32_t (*)(uint8_t* buffer, uint32_t* size, void* user_param);
// Takes *size bytes from buffer (*size may be 0).
using WriteFunc = void (*)(uint8_t* buffer, uint32_t* size, void* user_param);

inline constexpr uint32_t RESULT_OK = 0;
inline constexpr uint32_t RESULT_BAD_DICTIONARY_SIZE = 1;
inline constexpr uint32_t RESULT_BAD_MODE = 2;
inline constexpr uint32_t RESULT_SHORT_INPUT = 3;  // decompressor: first read under 4 bytes
inline constexpr uint32_t RESULT_TRUNCATED = 4;    // decompressor only

inline constexpr uint32_t MODE_BINARY = 0;  // literals as 8 plain bits
inline constexpr uint32_t MODE_TEXT = 1;    // literals under the fixed literal code

// The shortest stream: mode byte, dictionary-size byte and the 16-bit end code. A first read
// that delivers fewer bytes cannot hold a stream and gives RESULT_SHORT_INPUT; the stream of an
// empty input is exactly this long and decodes to no bytes.
inline constexpr uint32_t SHORTEST_STREAM = 4;

// Decompressor sizes: reads ask for DECOMPRESS_INPUT_BLOCK bytes; output is written
// DECOMPRESS_OUTPUT_BLOCK bytes at a time as it completes, and one last write of 0..4095.
inline constexpr uint32_t DECOMPRESS_INPUT_BLOCK = 2048;
inline constexpr uint32_t DECOMPRESS_OUTPUT_BLOCK = 4096;

// Compressor sizes: reads fill input blocks of COMPRESS_INPUT_BLOCK bytes; the stream is
// written COMPRESS_OUTPUT_BLOCK bytes at a time, then one last write of what remains.
inline constexpr uint32_t COMPRESS_INPUT_BLOCK = 4096;
inline constexpr uint32_t COMPRESS_OUTPUT_BLOCK = 2048;

// The work areas, one a call: the decompressor's, the compressor's (CompressStream and
// CompressStreamParallel) and the best compressor's. Create* gives one from the heap, or null
// when there is no memory; Destroy* releases one that Create* gave (null is allowed).
struct DecompressWork;
struct CompressWork;
struct CompressBestWork;
struct LevelWork;  // a level's, below

size_t DecompressWorkSize();
DecompressWork* CreateDecompressWork();
void DestroyDecompressWork(DecompressWork* work);
size_t CompressWorkSize();
CompressWork* CreateCompressWork();
void DestroyCompressWork(CompressWork* work);
size_t CompressBestWorkSize();
CompressBestWork* CreateCompressBestWork();
void DestroyCompressBestWork(CompressBestWork* work);

// A work area from Create* that is released when it goes: WorkPtr<CompressWork> and so on.
struct DestroyWork {
    void operator()(DecompressWork* work) const { DestroyDecompressWork(work); }
    void operator()(CompressWork* work) const { DestroyCompressWork(work); }
    void operator()(CompressBestWork* work) const { DestroyCompressBestWork(work); }
    void operator()(LevelWork* work) const;
};
template <typename Work>
using WorkPtr = std::unique_ptr<Work, DestroyWork>;

// Restores one stream. Returns RESULT_OK, or 1..4 as listed above.
uint32_t DecompressStream(ReadFunc read_fn, WriteFunc write_fn, DecompressWork* work,
                          void* user_param);

// DecompressStream, which also tells where the stream ended: with RESULT_OK, *stream_bytes is
// the number of input bytes from the stream's first byte through the byte that holds the end
// code's last bit (the zero bits that complete that byte belong to the stream). The read
// function may have delivered more than that; those bytes are the caller's to recover, as it
// knows what it delivered: they follow the stream, for example a further stream, or garbage.
// With any other result *stream_bytes is the number of bytes the read function delivered.
// The same read and write calls as DecompressStream, in the same order and sizes.
uint32_t DecompressStreamCounted(ReadFunc read_fn, WriteFunc write_fn, DecompressWork* work,
                                 void* user_param, uint64_t* stream_bytes);

// The parallel decompressor: one stream restored on several threads to exactly what
// DecompressStream gives for it: the same bytes, written in the same 4096-byte blocks and one
// last write of 0 to 4095 bytes, and the same result code, for damaged and cut streams too.
//
// Nothing in the stream marks where a token starts, and a token may copy from the 4096 bytes
// before it. So the input is cut into chunks, and a worker surveys each chunk from the chunk's
// first bit, a guess at a token's start, with the history unknown: a byte copied from before
// the chunk's first bytes is kept as a marker (where it lies). Two decodings of one stream
// from different bits meet, usually after a few tokens, and once at a token start at the same
// bit they go on alike. So a worker decodes on past its chunk's end until its tokens meet those
// of the next chunk's decoding, and the next chunk is taken only from that bit on; what its
// worker decoded before is dropped. The caller's thread takes the chunks in order: from the
// bytes before a chunk and the markers of its survey's last 4096 places it works out the bytes
// before the next, a few thousand steps a chunk, and a worker then restores the chunk's bytes
// from its known start and history, as DecompressStream would. The caller's thread writes them
// in order, and decodes by itself where a chunk cannot be taken (a meeting not found within
// the room a worker has for it). Only the decoding taken from the stream's first bit on
// decides where the stream ends: a worker meets false end codes and damaged bits alike, and
// they count only if that decoding reaches them.
//
// The caller's functions are called on the caller's thread only. The writes are exactly those
// of DecompressStream. The reads are those of DecompressStream for a stream whose header is
// refused, and otherwise reads of 2048 bytes as DecompressStream asks, but ahead of the
// decoding: they may go on past the stream's end, by up to a chunk and 8 KiB
// for every chunk in flight (about 1.6 MiB with 15 threads). With RESULT_OK
// the reported stream_bytes is where the stream ended, as DecompressStreamCounted says.
//
// Unlike DecompressStream, a parallel call allocates: a fixed number of chunks in flight, each
// with its input, its output (a bounded buffer, filled in rounds when the chunk holds more) and
// its markers, whatever the input. If the memory or a thread cannot be had, or the input is
// one chunk or less, or fewer than 3 threads are asked for (surveying and restoring each chunk
// costs about three times one thread's restore), the call is DecompressStream itself.

// Compressed bytes per chunk: about 250 KiB of text output, small enough that the threads end
// close together, large enough that a chunk's start (the meeting) costs little.
inline constexpr uint32_t PARALLEL_DECOMPRESS_CHUNK = 64u << 10;
inline constexpr uint32_t PARALLEL_DECOMPRESS_MAX_THREADS = 256;

struct ParallelDecompressShape {
    uint32_t threads = 0;                              // worker threads; 0: one per core
    uint32_t chunk_bytes = PARALLEL_DECOMPRESS_CHUNK;  // at least 1
};

// What a parallel call saw, for tests and the benchmark.
struct ParallelDecompressStats {
    uint64_t chunks = 0;          // chunks decoded by workers
    uint64_t taken = 0;           // chunks taken from a meeting with the chunk before
    uint64_t dropped_tokens = 0;  // tokens decoded before the meeting in the chunks taken
    uint64_t dropped_max = 0;     // the most in one chunk
    uint64_t overrun_tokens = 0;  // tokens decoded past a chunk's end until the meeting
    uint64_t overrun_max = 0;
    uint64_t own_tokens = 0;  // tokens the caller's thread decoded itself
    uint64_t rounds = 0;      // rounds of a chunk's bytes restored after its first
    bool parallel = false;    // false: the call was DecompressStream
};

// DecompressStream on `threads` worker threads (0: one per core).
uint32_t DecompressStreamParallel(ReadFunc read_fn, WriteFunc write_fn, DecompressWork* work,
                                  void* user_param, uint32_t threads);

// The same with the chunk size chosen (tests take tiny chunks, so that short inputs cross
// many), where the stream ended (as DecompressStreamCounted says), and what the call saw;
// stream_bytes and stats may be null.
uint32_t DecompressStreamParallelShaped(ReadFunc read_fn, WriteFunc write_fn, DecompressWork* work,
                                        void* user_param, const ParallelDecompressShape& shape,
                                        uint64_t* stream_bytes, ParallelDecompressStats* stats);

// Bytes a parallel call of this shape may allocate at most beside the caller's work area.
uint64_t ParallelDecompressMemory(const ParallelDecompressShape& shape);

// Writes the whole stream for the input, end code included. mode and dict_size are read once.
// Returns RESULT_OK, RESULT_BAD_DICTIONARY_SIZE or RESULT_BAD_MODE.
uint32_t CompressStream(ReadFunc read_fn, WriteFunc write_fn, CompressWork* work, void* user_param,
                        const uint32_t* mode, const uint32_t* dict_size);

// CompressStream on `threads` worker threads (0: one per core), into exactly the stream that
// CompressStream writes for the input, byte for byte. Same arguments, results and stream as
// CompressStream; refused arguments call neither function and allocate nothing.
//
// The caller's functions are called only on the caller's thread: the reads are those that
// CompressStream makes (the same sizes in the same order, each block asked for until it holds
// 4096 bytes or a read returns 0, none after a 0), and the writes are those it makes (2048
// bytes from the work area, then one last write). Only the interleaving differs: the input is
// read ahead of the encoding, so reads of later blocks come before writes of earlier ones. The
// buffer of a read lies in memory of the call's own, not in the work area.
//
// Unlike CompressStream, a parallel call allocates: chunk buffers and one work area per
// thread, at most a fixed amount for the thread count (ParallelCompressMemory), whatever the
// input's size; threads are started as chunks come, so a short input uses few. If the memory
// or a first thread cannot be had, the call is CompressStream itself.
uint32_t CompressStreamParallel(ReadFunc read_fn, WriteFunc write_fn, CompressWork* work,
                                void* user_param, const uint32_t* mode, const uint32_t* dict_size,
                                uint32_t threads);

// Input blocks of 4096 bytes per chunk, the unit of work handed to a thread: 256 KiB, small
// enough that the threads finish their last chunks close together, large enough that a
// chunk's start (its window rebuilt, the stream's parse meeting the worker's) costs little.
// The first chunk of each thread is a quarter of that, so that all start soon.
inline constexpr uint32_t PARALLEL_CHUNK_BLOCKS = 64;
// A chunk spans at least this many blocks, so that every chunk but the first starts where a
// block's candidates no longer depend on where encoding entered it.
inline constexpr uint32_t PARALLEL_MIN_CHUNK_BLOCKS = 2;
// Thread counts above this are taken as this.
inline constexpr uint32_t PARALLEL_MAX_THREADS = 256;

struct ParallelShape {
    uint32_t threads = 0;                           // worker threads; 0 for one per core
    uint32_t chunk_blocks = PARALLEL_CHUNK_BLOCKS;  // below PARALLEL_MIN_CHUNK_BLOCKS: that
};

// The same with the chunk size chosen too: tests and fuzzing take small chunks so that short
// inputs cross many of them.
uint32_t CompressStreamParallelShaped(ReadFunc read_fn, WriteFunc write_fn, CompressWork* work,
                                      void* user_param, const uint32_t* mode,
                                      const uint32_t* dict_size, const ParallelShape& shape);

// Bytes a parallel call of this shape reserves beside the caller's work area (an upper bound:
// the room for each chunk's bits is sized for the worst case and mostly never touched).
uint64_t ParallelCompressMemory(const ParallelShape& shape);

// CompressStreamBest: the engine's second compressor. It writes the same stream format as
// CompressStream (so every decoder of the format reads it), but chooses its tokens by an
// optimal parse instead of a greedy one (about 3% fewer bytes than CompressStream on C
// headers), and sends what the format allows and CompressStream does not: distance 1, the
// full reach of the dictionary, copies of 517 and 518 bytes.
//
// It is driven exactly like CompressStream: the caller's read and write functions, an opaque
// parameter handed back to them, and a work area of fixed size that the caller owns (nothing
// is allocated, nothing survives the call). It streams: the input is pulled in pieces of at
// most 4096 bytes, and the stream goes out in blocks of 2048 bytes, the last one 1 to 2048
// bytes. A read that returns 0 ends the input; no read follows it. PKCompressFile keeps
// writing CompressStream's stream, byte for byte.
//
// Choosing mode and dictionary: *mode may be MODE_BINARY, MODE_TEXT or BEST_MODE_AUTO, and
// *dict_size 1024, 2048, 4096 or BEST_DICT_AUTO; a null pointer means the automatic choice
// too. What is automatic is decided on the first 256 KiB of the input (the whole input when
// it is no longer, which makes the choice exact): they are read ahead, parsed once for every
// allowed combination, and the one with the fewest bits is kept for the whole stream. The
// choice made is what CompressBestChoice gives after the call (and is the stream's first two
// bytes).
inline constexpr uint32_t BEST_MODE_AUTO = 0xFFFFFFFFu;
inline constexpr uint32_t BEST_DICT_AUTO = 0;

// Writes the whole stream for the input, end code included. *mode and *dict_size are read
// once (null: automatic). Returns RESULT_OK, RESULT_BAD_DICTIONARY_SIZE (dictionary other
// than 1024, 2048, 4096 or BEST_DICT_AUTO; tested first) or RESULT_BAD_MODE (mode other than
// 0, 1 or BEST_MODE_AUTO); on a refused argument no function is called.
uint32_t CompressStreamBest(ReadFunc read_fn, WriteFunc write_fn, CompressBestWork* work,
                            void* user_param, const uint32_t* mode, const uint32_t* dict_size);

// The mode (MODE_BINARY or MODE_TEXT) and dictionary size (1024, 2048 or 4096) that the last
// CompressStreamBest call on this work area wrote its stream with.
void CompressBestChoice(const CompressBestWork* work, uint32_t* mode, uint32_t* dict_size);

// Levels 7 and 8: CompressStreamBest with a shallower search (fewer nodes of its match finder
// per position, and shorter matches taken as they stand), between CompressStream and
// CompressStreamBest in size and time; level 9 (or above) is CompressStreamBest itself. Same
// arguments and results as CompressStreamBest.
inline constexpr uint32_t BEST_LEVEL_LOWEST = 7;
inline constexpr uint32_t BEST_LEVEL_HIGHEST = 9;
uint32_t CompressStreamBestLevel(ReadFunc read_fn, WriteFunc write_fn, CompressBestWork* work,
                                 void* user_param, const uint32_t* mode, const uint32_t* dict_size,
                                 uint32_t level);

// CompressStreamFast: the quicker compressors, levels 1 to 5. The same stream format (every
// decoder reads it), smaller as the level rises and slower: a hash of the first bytes instead
// of an exhaustive search, a cap on the candidates looked at, a "good enough" length at which
// the search stops, and a greedy parse.
// Driven like CompressStream; the input is asked for in pieces of at most 4096 bytes and the
// stream written in blocks of 2048 bytes, then one last write of what remains (0 to 2048
// bytes, as CompressStream's bit writer leaves it). Like the best compressor it
// sends distance 1, the full reach of the dictionary and copies of 517 and 518 bytes.
// *mode and *dict_size are read once; returns RESULT_OK, RESULT_BAD_DICTIONARY_SIZE or
// RESULT_BAD_MODE (tested in that order; then neither function is called).
struct CompressFastWork;
inline constexpr uint32_t FAST_LEVEL_LOWEST = 1;
inline constexpr uint32_t FAST_LEVEL_HIGHEST = 5;
uint32_t CompressStreamFast(ReadFunc read_fn, WriteFunc write_fn, CompressFastWork* work,
                            void* user_param, const uint32_t* mode, const uint32_t* dict_size,
                            uint32_t level);

// The compression levels 1 to 9, as gzip and zstd users name them, over the three
// compressors, all of one stream format (every decoder reads every level):
//   1-5  CompressStreamFast;
//   6    CompressStream, the default: byte for byte PKCompressFile's stream (on several
//        threads CompressStreamParallel, the same stream);
//   7-8  CompressStreamBestLevel;
//   9    CompressStreamBest, the smallest stream.
inline constexpr uint32_t LEVEL_LOWEST = 1;
inline constexpr uint32_t LEVEL_DEFAULT = 6;
inline constexpr uint32_t LEVEL_HIGHEST = 9;

// Whether the level's compressor can choose the mode and dictionary size itself (levels 7 to
// 9 take BEST_MODE_AUTO and BEST_DICT_AUTO; the others need them given).
inline bool LevelChoosesItself(uint32_t level) { return level >= BEST_LEVEL_LOWEST; }

// The work area of a level's compressor, for a caller that must have it before it starts
// anything else (null when there is no memory); CompressStreamAtLevelWith then runs the level
// it was created for, with the same arguments and results as CompressStreamAtLevel.
LevelWork* CreateLevelWork(uint32_t level);
void DestroyLevelWork(LevelWork* work);
uint32_t CompressStreamAtLevelWith(ReadFunc read_fn, WriteFunc write_fn, LevelWork* work,
                                   void* user_param, const uint32_t* mode,
                                   const uint32_t* dict_size, uint32_t threads);

// A level's result beside the compressors': its work area could not be allocated.
inline constexpr uint32_t LEVEL_NO_WORK_AREA = 0xFFFFFFFFu;

uint32_t CompressStreamAtLevel(ReadFunc read_fn, WriteFunc write_fn, void* user_param,
                               const uint32_t* mode, const uint32_t* dict_size, uint32_t level,
                               uint32_t threads);

}  // namespace brima
