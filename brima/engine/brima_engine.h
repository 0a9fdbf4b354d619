// The compression engine's one public interface: the read and write callback types, the
// result codes and modes, the two caller-supplied work areas, and the two entry points.
//
// The engine does no file I/O and no allocation. A caller owns a work area (it may be
// uninitialised memory), passes its own read and write functions and an opaque parameter
// that is handed back to them, and gets a result code. Everything a call needs lives in the
// work area, so calls on different work areas may run on different threads at once.
#pragma once

#include <cstdint>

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

// Decoded symbol numbers: 0..255 literal, 256..772 copy of length (symbol - 254).
inline constexpr uint32_t FIRST_COPY_SYMBOL = 256;  // the copy of length 2
inline constexpr uint32_t SYMBOL_END = 773;
inline constexpr uint32_t SYMBOL_ERROR = 774;

// The shortest stream: mode byte, dictionary-size byte and the 16-bit end code. A first read
// that delivers fewer bytes cannot hold a stream and gives RESULT_SHORT_INPUT; the stream of an
// empty input is exactly this long and decodes to no bytes.
inline constexpr uint32_t SHORTEST_STREAM = 4;

// Decompressor sizes. The window holds 4096 bytes of history, then DECOMPRESS_OUTPUT_SPAN
// bytes of output that is written 4096 bytes at a time as it completes, then the 517 bytes by
// which a copy starting on the last place may run over. Only when the span is full are the
// last 4096 bytes moved back to the front as history, so the move costs 4096 bytes per span of
// output rather than per 4096 bytes; the writes stay 4096 bytes each, and one last 0..4095.
inline constexpr uint32_t DECOMPRESS_INPUT_BLOCK = 2048;
inline constexpr uint32_t DECOMPRESS_OUTPUT_BLOCK = 4096;
inline constexpr uint32_t DECOMPRESS_OUTPUT_SPAN = 16 * DECOMPRESS_OUTPUT_BLOCK;
inline constexpr uint32_t DECOMPRESS_WINDOW_SIZE =
    DECOMPRESS_OUTPUT_BLOCK + DECOMPRESS_OUTPUT_SPAN + 517;

// The decompressor's work area: the caller's memory for one call (it may be uninitialised);
// nothing in it is of use after the call.
struct DecompressWork {
    uint32_t mode;        // mode byte of the stream (0 or 1)
    uint32_t out_pos;     // index in window of the next output byte
    uint32_t write_pos;   // index in window of the first output byte not yet written
    uint32_t dict_bits;   // dictionary-size byte (4, 5 or 6)
    uint32_t dict_mask;   // (1 << dict_bits) - 1
    uint32_t bit_buffer;  // byte-wise reader: unconsumed stream bits, next bit at bit 0
    uint32_t extra_bits;  // byte-wise reader: valid bits held above the low 8 (0..7)
    uint32_t in_pos;      // next byte of in_buffer; also the size word of the read call
    uint32_t in_count;    // bytes the last read delivered
    void* user_param;     // the caller's, handed back to both functions
    ReadFunc read_fn;
    WriteFunc write_fn;
    // 4096 bytes of history, then output from 4096 on: written up to write_pos, not yet
    // written from there to out_pos (under 4096 bytes between flushes), then room for a copy
    // that starts on the last place of the span.
    uint8_t window[DECOMPRESS_WINDOW_SIZE];
    uint8_t in_buffer[DECOMPRESS_INPUT_BLOCK];  // compressed input as the last read gave it
    uint64_t delivered_before;  // bytes the reads delivered before the block now in in_buffer
    uint64_t stream_bytes;      // what DecompressStreamCounted reports; see there
};

// Compressor sizes.
inline constexpr uint32_t COMPRESS_INPUT_BLOCK = 4096;
inline constexpr uint32_t COMPRESS_LOOKAHEAD = 516;  // also the longest copy sent
inline constexpr uint32_t COMPRESS_WINDOW_SIZE = 8708;
// Comparisons and the hash of the last offsets of the final block may look this far past the
// window; a call clears what it reads there, so one input gives one stream everywhere.
inline constexpr uint32_t COMPRESS_WINDOW_ROOM = 516;
inline constexpr uint32_t COMPRESS_OUTPUT_BLOCK = 2048;
inline constexpr uint32_t COMPRESS_SYMBOLS = 774;

// The compressor's work area: the caller's memory for one call (it may be uninitialised);
// nothing in it is of use after the call.
struct CompressWork {
    uint32_t distance_value;  // D - 1 of the match FindMatch found last
    uint32_t out_bytes;       // the last write's size word: the stream's bytes in out_buffer
    uint32_t dict_bits;       // 4, 5 or 6: low distance bits sent plain, the stream's byte 1
    uint32_t dict_mask;       // 0x0F, 0x1F or 0x3F
    uint32_t mode;            // 0 or 1, the stream's byte 0
    uint32_t dict_size;       // 1024, 2048 or 4096
    // The code tables of the call: the distance code and the symbol code table of its mode
    // (64 and 774 entries), fixed tables that every call refers to rather than copies.
    const uint8_t* distance_lengths;
    const uint8_t* distance_codes;
    const uint8_t* symbol_lengths;
    const uint16_t* symbol_codes;
    void* user_param;  // the caller's, handed back to both functions
    ReadFunc read_fn;
    WriteFunc write_fn;
    // Output being assembled; the bit writer stores 8 bytes at a time from any byte of a block.
    uint8_t out_buffer[COMPRESS_OUTPUT_BLOCK + 8];
    // History, look-ahead and the current input block, then the room comparisons may read.
    uint8_t window[COMPRESS_WINDOW_SIZE + COMPRESS_WINDOW_ROOM];

    // The window index of the engine's match search (compress_index.h): chains that link
    // every window offset once, as the encoding passes it, to the previous offset with the
    // same three bytes and the same five bytes (by hashes), and the newest offset of every
    // byte pair. All hold stream positions (window offset + chain_offset0) modulo 2^16;
    // compress_index.h says why 16 bits are enough.
    // The chains hash to 2^14 heads (three bytes) and 2^15 (five bytes), four and eight for
    // every offset a dictionary reaches, so that few offsets of other bytes share a chain: a
    // walk passes fewer of them and its end is less often mispredicted, which saves more than
    // the larger heads cost (even a 4 KiB call, which empties them all, is faster than with
    // 2^12 each). The five-byte chain, walked at every search, gains from more heads than
    // the triple chain.
    static constexpr uint32_t TRIPLE_HASH_BITS = 14;
    static constexpr uint32_t TRIPLE_HASH_SIZE = 1u << TRIPLE_HASH_BITS;
    static constexpr uint32_t QUINT_HASH_BITS = 15;
    static constexpr uint32_t QUINT_HASH_SIZE = 1u << QUINT_HASH_BITS;
    static constexpr uint32_t CHAIN_SIZE = 4096;  // links are kept for the last 4096 offsets
    uint32_t chain_offset0;   // stream position of window offset 0
    uint32_t chain_linked;    // window offset of the next offset to link
    uint32_t chain_floor;     // lowest offset the current block's candidates may have
    uint32_t chain_sweep_at;  // window offset whose linking sweeps the heads again
    uint16_t triple_head[TRIPLE_HASH_SIZE];
    uint16_t triple_prev[CHAIN_SIZE];  // previous offset of the chain, by position mod CHAIN_SIZE
    uint16_t quint_head[QUINT_HASH_SIZE];  // the same over five bytes
    // The five-byte chain's links, two an offset, so that a walk's chain of dependent loads
    // is half as long: by position mod CHAIN_SIZE, the previous offset of the chain in the
    // high half and the one before that in the low half (compress_index.h says when the low
    // half may be followed).
    uint32_t quint_links[CHAIN_SIZE];
    uint16_t pair_last[1u << 16];      // newest offset of every byte pair (first byte low)
    // Byte r non-zero: the row of 256 pair_last entries whose second byte is r holds
    // positions of this call (the row was cleared to "far behind" when its first pair was
    // linked). Cleared per call instead of the 128 KiB table, so a small call clears only the
    // rows it uses and no entry is read before the call wrote it; a sweep makes every row
    // ready. A byte a row, not a bit: the test on every link is then one load.
    uint8_t pair_rows_ready[256];
    // Non-zero once every row is ready (after a sweep, or readied at once where a call goes
    // on past its first blocks): links then skip the test.
    uint32_t pair_rows_all_ready;
};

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

// Writes the whole stream for the input, end code included. mode and dict_size are read once.
// Returns RESULT_OK, RESULT_BAD_DICTIONARY_SIZE or RESULT_BAD_MODE.
uint32_t CompressStream(ReadFunc read_fn, WriteFunc write_fn, CompressWork* work,
                        void* user_param, const uint32_t* mode, const uint32_t* dict_size);

}  // namespace brima
