// DecompressStream: restores one compressed stream through the caller's read and write
// functions, in the caller's work area.
//
// Two readers share one stream position. The byte-wise reader (ConsumeBits, DecodeSymbol,
// DecodeDistance over the 8-bit tables copied into the work area) keeps 8 to 15 bits of
// look-ahead, loads one byte at a time and calls the read function exactly when it needs a
// byte past the delivered ones: that reader fixes when every read happens. The fast path holds
// up to 63 bits in a machine word, refills it 8 bytes at a time and decodes whole tokens with
// the constant tables of decompress_fast_tables.h, but only while every byte the byte-wise
// reader would need for the token is already delivered; near the end of each block it hands
// the same bit position back to the byte-wise reader. Output goes to the window as the format
// defines it and is flushed after the same tokens. A literal or a copy of up to 32 bytes moves
// one block of 32 bytes without a branch between the two (a literal's block comes from a ramp
// of byte values); longer copies move blocks of 8, 16 or 32 bytes where the distance allows,
// which gives the same bytes as the ascending byte-by-byte copy that defines a copy, and byte
// by byte where it does not.
#include <array>
#include <bit>
#include <cstring>

#include "brima/engine/brima_engine.h"
#include "brima/engine/code_tables.h"
#include "brima/engine/decompress_byte_tables.h"
#include "brima/engine/decompress_fast_tables.h"

namespace brima {
namespace {

using byte_tables::LiteralTables;
static_assert(sizeof(DecompressWork::literal_first) == sizeof(LiteralTables::first) &&
                  sizeof(DecompressWork::literal_after4) == sizeof(LiteralTables::after4) &&
                  sizeof(DecompressWork::literal_after6) == sizeof(LiteralTables::after6) &&
                  sizeof(DecompressWork::literal_after8) == sizeof(LiteralTables::after8) &&
                  sizeof(DecompressWork::literal_lengths) == sizeof(LiteralTables::lengths) &&
                  sizeof(DecompressWork::length_decode) == sizeof(byte_tables::Table256) &&
                  sizeof(DecompressWork::distance_decode) == sizeof(byte_tables::Table256),
              "the work area holds the byte-wise reader's tables whole");

// Loads the next block into in_buffer; the size word handed over is in_pos, set to 2048.
// A count above the block (outside the read function's contract) is taken as the block.
uint32_t ReadBlock(DecompressWork* w) {
    w->delivered_before += w->in_count;
    w->in_pos = DECOMPRESS_INPUT_BLOCK;
    uint32_t got = w->read_fn(w->in_buffer, &w->in_pos, w->user_param);
    if (got > DECOMPRESS_INPUT_BLOCK) got = DECOMPRESS_INPUT_BLOCK;
    w->in_count = got;
    return got;
}

// Consumes n (1..8) bits, keeping at least 8 bits of look-ahead; false when input ran out.
bool ConsumeBits(DecompressWork* w, unsigned n) {
    if (w->extra_bits >= n) {
        w->bit_buffer >>= n;
        w->extra_bits -= n;
        return true;
    }
    w->bit_buffer >>= w->extra_bits;
    if (w->in_pos == w->in_count) {
        if (ReadBlock(w) == 0) return false;
        w->in_pos = 0;
    }
    w->bit_buffer |= static_cast<uint32_t>(w->in_buffer[w->in_pos]) << 8;
    w->in_pos += 1;
    w->bit_buffer >>= (n - w->extra_bits);
    w->extra_bits = w->extra_bits + 8 - n;
    return true;
}

uint32_t DecodeSymbol(DecompressWork* w) {
    if (w->bit_buffer & 1) {
        if (!ConsumeBits(w, 1)) return SYMBOL_ERROR;
        const unsigned i = w->length_decode[w->bit_buffer & 0xFF];
        if (!ConsumeBits(w, w->length_lengths[i])) return SYMBOL_ERROR;
        const unsigned extra = w->length_extra[i];
        if (extra == 0) return i + 256;
        const unsigned e = w->bit_buffer & ((1u << extra) - 1);
        // The end code's last bit lies in the last loaded byte: its extra bits are 8, and
        // fewer than 16 bits are loaded and not consumed.
        if (i + e == END_GROUP + END_EXTRA) w->stream_bytes = w->delivered_before + w->in_pos;
        if (!ConsumeBits(w, extra) && i + e != END_GROUP + END_EXTRA) return SYMBOL_ERROR;
        return w->length_base[i] + e + 256;
    }
    if (!ConsumeBits(w, 1)) return SYMBOL_ERROR;
    if (w->mode == MODE_BINARY) {
        const unsigned b = w->bit_buffer & 0xFF;
        if (!ConsumeBits(w, 8)) return SYMBOL_ERROR;
        return b;
    }
    unsigned s;
    if ((w->bit_buffer & 0xFF) != 0) {
        s = w->literal_first[w->bit_buffer & 0xFF];
        if (s == 0xFF) {
            if ((w->bit_buffer & 0x3F) != 0) {
                if (!ConsumeBits(w, 4)) return SYMBOL_ERROR;
                s = w->literal_after4[w->bit_buffer & 0xFF];
            } else {
                if (!ConsumeBits(w, 6)) return SYMBOL_ERROR;
                s = w->literal_after6[w->bit_buffer & 0x7F];
            }
        }
    } else {
        if (!ConsumeBits(w, 8)) return SYMBOL_ERROR;
        s = w->literal_after8[w->bit_buffer & 0xFF];
    }
    if (!ConsumeBits(w, w->literal_lengths[s])) return SYMBOL_ERROR;
    return s;
}

uint32_t DecodeDistance(DecompressWork* w, uint32_t length) {
    const unsigned u = w->distance_decode[w->bit_buffer & 0xFF];
    if (!ConsumeBits(w, w->distance_lengths[u])) return 0;
    uint32_t d;
    if (length == 2) {
        d = (u << 2) | (w->bit_buffer & 3);
        if (!ConsumeBits(w, 2)) return 0;
    } else {
        d = (u << w->dict_bits) | (w->bit_buffer & w->dict_mask);
        if (!ConsumeBits(w, w->dict_bits)) return 0;
    }
    return d + 1;
}

void WriteOut(DecompressWork* w, uint32_t size) {
    uint32_t size_word = size;
    w->write_fn(w->window + DECOMPRESS_OUTPUT_BLOCK, &size_word, w->user_param);
}

// --- Fast path ----------------------------------------------------------------------------

inline uint64_t LoadWord(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

inline void StoreWord(uint8_t* p, uint64_t v) { std::memcpy(p, &v, sizeof v); }

inline uint64_t LoadWordRaw(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// window[op + k] = window[op - distance + k] for k = 0 .. length - 1, in ascending order.
// With a distance of at least the block size every block read is complete before it is
// needed, so whole blocks give the same bytes as the ascending byte-by-byte copy; the last
// block may write up to 31 bytes past the copy, into places that later output overwrites,
// never past the window.
inline void CopyMatch(uint8_t* window, uint32_t op, uint32_t length, uint32_t distance) {
    uint8_t* dst = window + op;
    const uint8_t* src = dst - distance;
    if (op + length + 31 <= DECOMPRESS_WINDOW_SIZE) [[likely]] {
        uint8_t* const end = dst + length;
        if (distance >= 32) [[likely]] {
            // Source and destination blocks of 32 never overlap at this distance.
            do {
                std::memcpy(dst, src, 32);
                dst += 32;
                src += 32;
            } while (dst < end);
            return;
        }
        if (distance >= 8) {
            do {
                StoreWord(dst, LoadWordRaw(src));
                dst += 8;
                src += 8;
            } while (dst < end);
            return;
        }
        if (distance == 1) {
            const uint64_t run = 0x0101010101010101ull * *src;
            do {
                StoreWord(dst, run);
                dst += 8;
            } while (dst < end);
            return;
        }
    }
    for (uint32_t k = 0; k < length; ++k) dst[k] = src[k];
}

// The fast reader: `bits` holds `count` valid stream bits (next at bit 0; above them may lie
// bits of the byte at `pos`, loaded again identically by the next refill), `pos` is the next
// byte of in_buffer to load.
struct FastReader {
    uint64_t bits;
    unsigned count;
    uint32_t pos;
};

// The same stream position in the byte-wise reader: 8 + (count mod 8) bits of look-ahead, the
// bytes loaded beyond them given back to in_buffer. Needs count >= 8.
inline void HandToByteReader(const FastReader& r, DecompressWork* w) {
    const unsigned extra = r.count & 7;
    const unsigned valid = 8 + extra;
    w->in_pos = r.pos - (r.count - valid) / 8;
    w->bit_buffer = static_cast<uint32_t>(r.bits & ((1u << valid) - 1));
    w->extra_bits = extra;
}

inline FastReader TakeFromByteReader(const DecompressWork* w) {
    return {w->bit_buffer, 8 + w->extra_bits, w->in_pos};
}

// key == 0 ? a : b as a pointer, without a branch: literals and copies follow no pattern, and
// compilers turn a plain condition into a branch at will. A conditional move on x86-64, a mask
// elsewhere.
inline const uint8_t* SelectIfZero(uint32_t key, uintptr_t a, uintptr_t b) {
#if defined(__GNUC__) && defined(__x86_64__)
    __asm__("test %2, %2\n\tcmovz %1, %0" : "+r"(b) : "r"(a), "r"(key) : "cc");
    return reinterpret_cast<const uint8_t*>(b);
#else
    const uintptr_t mask = uintptr_t{0} - static_cast<uintptr_t>(key == 0);
    return reinterpret_cast<const uint8_t*>(b ^ ((a ^ b) & mask));
#endif
}

// The fast block copy of a token: BLOCK_COPY bytes from src to dst in blocks of 16, each read
// before it is written and in ascending order. For a distance of at least 16, or of at least
// the length, that gives the token's bytes (the second block may read what the first wrote);
// the rest lands in places that later output overwrites. Source and destination never pass
// the window: a token starts before place 8192, and its source lies at least one byte back.
inline void BlockCopy(uint8_t* dst, const uint8_t* src) {
    uint8_t block[16];
    std::memcpy(block, src, 16);
    std::memcpy(dst, block, 16);
    std::memcpy(block, src + 16, 16);
    std::memcpy(dst + 16, block, 16);
}
static_assert(fast::BLOCK_COPY == 32);

// Decodes whole tokens while the output has not reached place 8192, refilling `bits` from
// in_buffer while 8 or more delivered bytes lie ahead of the load position. Every token is
// decoded with at least 8 more bits in `bits` than it takes, so the byte-wise reader would
// find every byte it needs for it already delivered: no read call can fall inside any token
// decoded here. Returns false at the end code.
inline bool DecodeFastRun(FastReader& r, uint32_t& op, uint32_t in_count, const uint8_t* in,
                          uint8_t* window, const uint16_t* table, const fast::TokenRecord* records,
                          unsigned dict_bits, uint64_t& end_in_block) {
    using namespace fast;
    const uint16_t* const sub = kSub.data();
    const uint16_t* const distance_table = kDistance.data();
    const uint8_t* const ramp = kByteRamp.data();
    uint64_t bits = r.bits;
    unsigned count = r.count;
    const uint8_t* ip = in + r.pos;
    const uint8_t* const ip_last = in + in_count - 8;  // last place to refill from
    uint8_t* out = window + op;
    uint8_t* const out_end = window + 2 * DECOMPRESS_OUTPUT_BLOCK;
    bool ended = false;
    uint64_t stream_end = 0;  // bytes of in_buffer through the end code's last, once ended

    // A long literal, or a copy whose codes run past the entry's bits.
    auto special = [&](const TokenRecord& t) __attribute__((always_inline)) {
        if (t.kind == KIND_LONG_LITERAL) {
            bits >>= FAST_BITS;
            const unsigned se = sub[t.base + (bits & ((1u << SUB_BITS) - 1))];
            *out++ = static_cast<uint8_t>(se >> 8);
            const unsigned n = se & 0xFF;
            bits >>= n;
            count -= FAST_BITS + n;
            return;
        }
        unsigned taken;
        uint32_t length;
        if (t.kind == KIND_COPY_HEAD) {
            const unsigned head = t.shift;
            const unsigned extra = t.low_mask;
            length = LengthBase[t.base] + 2u +
                     static_cast<uint32_t>((bits >> head) & ((1u << extra) - 1));
            taken = head + extra;
            if (length == END_LENGTH) [[unlikely]] {
                // The bits before the end code: all loaded ones but the `count` unconsumed.
                const uint64_t end_bit = uint64_t{static_cast<uint32_t>(ip - in)} * 8 - count + taken;
                stream_end = (end_bit + 7) / 8;
                ended = true;
                return;
            }
        } else {
            taken = t.shift;
            length = t.length;
        }
        bits >>= taken;
        const unsigned de = distance_table[bits & 0xFF];
        const unsigned code_bits = de & 0xFF;
        const unsigned low = length == 2 ? 2u : dict_bits;
        const uint32_t distance =
            ((de >> 8) << low | static_cast<uint32_t>((bits >> code_bits) & ((1u << low) - 1))) +
            1;
        bits >>= code_bits + low;
        count -= taken + code_bits + low;
        CopyMatch(window, static_cast<uint32_t>(out - window), length, distance);
        out += length;
    };

    // A literal or a copy, by the same steps: a literal's "distance" is its byte, which picks
    // its place in the byte ramp instead of a place back in the window (literals have the
    // record numbers below 256).
    auto common = [&](uint32_t entry) __attribute__((always_inline)) {
        const TokenRecord& t = records[entry & RECORD_MASK];
        const unsigned taken = entry >> RECORD_BITS;
        const uint32_t distance = t.base + (static_cast<uint32_t>(bits >> t.shift) & t.low_mask);
        bits >>= taken;
        count -= taken;
        const auto* const src = SelectIfZero(entry & (RECORD_MASK & ~0xFFu),
                                             reinterpret_cast<uintptr_t>(ramp) + distance,
                                             reinterpret_cast<uintptr_t>(out - distance));
        BlockCopy(out, src);
        if (distance < t.limit) [[unlikely]]
            CopyMatch(window, static_cast<uint32_t>(out - window), t.length, distance);
        out += t.length;
    };

    auto refill = [&]() __attribute__((always_inline)) {
        bits |= LoadWord(ip) << count;
        ip += (63 - count) >> 3;
        count |= 56;
    };

    // A refill leaves 56 or more bits. The longest token takes 30, and a common one at most
    // LONGEST_COMMON_BITS, which leaves enough for a second common token and 8 more; a
    // special second token waits for the next refill.
    static_assert(56 - LONGEST_TOKEN_BITS >= 8);
    static_assert(56 - 2 * LONGEST_COMMON_BITS >= 8);
    while (ip <= ip_last) {
        refill();
        uint32_t entry = table[bits & FAST_MASK];
        if (entry < (1u << RECORD_BITS)) [[unlikely]] {
            special(records[entry]);
            if (ended || out >= out_end) [[unlikely]]
                break;
            continue;
        }
        common(entry);
        if (out >= out_end) [[unlikely]]
            break;
        entry = table[bits & FAST_MASK];
        if (entry < (1u << RECORD_BITS)) [[unlikely]]
            continue;
        common(entry);
        if (out >= out_end) [[unlikely]]
            break;
    }
    r.bits = bits;
    r.count = count;
    r.pos = static_cast<uint32_t>(ip - in);
    op = static_cast<uint32_t>(out - window);
    end_in_block = stream_end;
    return !ended;
}

uint32_t DecodeTokens(DecompressWork* w) {
    // The history before the first output byte reads as zero bytes.
    std::memset(w->window, 0, DECOMPRESS_OUTPUT_BLOCK);
    uint8_t* const window = w->window;
    const uint16_t* const table = fast::kPrimary[w->mode][w->dict_bits - 4]->data();
    const fast::TokenRecord* const records = fast::kRecords[w->dict_bits - 4]->data();
    const unsigned dict_bits = w->dict_bits;
    uint32_t op = DECOMPRESS_OUTPUT_BLOCK;
    FastReader r = TakeFromByteReader(w);
    uint32_t v;
    for (;;) {
        if (w->in_count - r.pos >= 8) [[likely]] {
            uint64_t end_in_block = 0;
            if (!DecodeFastRun(r, op, w->in_count, w->in_buffer, window, table, records,
                               dict_bits, end_in_block)) {
                w->stream_bytes = w->delivered_before + end_in_block;
                v = SYMBOL_END;
                break;
            }
        } else {
            // Near the end of the delivered bytes: one token by the byte-wise reader, which
            // calls the read function when it needs a byte past them.
            HandToByteReader(r, w);
            v = DecodeSymbol(w);
            if (v >= SYMBOL_END) break;
            if (v >= 256) {
                const uint32_t length = v - 254;
                const uint32_t distance = DecodeDistance(w, length);
                if (distance == 0) {
                    v = SYMBOL_ERROR;
                    break;
                }
                CopyMatch(window, op, length, distance);
                op += length;
            } else {
                window[op++] = static_cast<uint8_t>(v);
            }
            r = TakeFromByteReader(w);
        }
        if (op >= 2 * DECOMPRESS_OUTPUT_BLOCK) {
            w->out_pos = op;
            WriteOut(w, DECOMPRESS_OUTPUT_BLOCK);
            std::memmove(window, window + DECOMPRESS_OUTPUT_BLOCK, op - DECOMPRESS_OUTPUT_BLOCK);
            op -= DECOMPRESS_OUTPUT_BLOCK;
        }
    }
    w->out_pos = op;
    WriteOut(w, op - DECOMPRESS_OUTPUT_BLOCK);
    return v;
}

// The whole call but the report of where the stream ended.
uint32_t Decompress(ReadFunc read_fn, WriteFunc write_fn, DecompressWork* w, void* user_param) {
    w->read_fn = read_fn;
    w->write_fn = write_fn;
    w->user_param = user_param;
    w->delivered_before = 0;
    w->in_count = 0;
    if (ReadBlock(w) < SHORTEST_STREAM) return RESULT_SHORT_INPUT;
    w->mode = w->in_buffer[0];
    w->dict_bits = w->in_buffer[1];
    w->bit_buffer = w->in_buffer[2];
    w->extra_bits = 0;
    w->in_pos = 3;
    if (w->dict_bits < 4 || w->dict_bits > 6) return RESULT_BAD_DICTIONARY_SIZE;
    w->dict_mask = 0xFFFFu >> (16 - w->dict_bits);
    if (w->mode == MODE_TEXT) {
        const LiteralTables& literal = byte_tables::kLiteralTables;
        std::memcpy(w->literal_lengths, literal.lengths.data(), sizeof w->literal_lengths);
        std::memcpy(w->literal_first, literal.first.data(), sizeof w->literal_first);
        std::memcpy(w->literal_after4, literal.after4.data(), sizeof w->literal_after4);
        std::memcpy(w->literal_after6, literal.after6.data(), sizeof w->literal_after6);
        std::memcpy(w->literal_after8, literal.after8.data(), sizeof w->literal_after8);
    } else if (w->mode != MODE_BINARY) {
        return RESULT_BAD_MODE;
    }
    std::memcpy(w->length_lengths, LengthCodeLength.data(), sizeof w->length_lengths);
    std::memcpy(w->length_decode, byte_tables::kLengthDecode.data(), sizeof w->length_decode);
    std::memcpy(w->length_extra, LengthExtraBits.data(), sizeof w->length_extra);
    std::memcpy(w->length_base, LengthBase.data(), sizeof w->length_base);
    std::memcpy(w->distance_lengths, DistanceCodeLength.data(), sizeof w->distance_lengths);
    std::memcpy(w->distance_decode, byte_tables::kDistanceDecode.data(),
                sizeof w->distance_decode);
    return DecodeTokens(w) == SYMBOL_ERROR ? RESULT_TRUNCATED : RESULT_OK;
}

}  // namespace

uint32_t DecompressStream(ReadFunc read_fn, WriteFunc write_fn, DecompressWork* work,
                          void* user_param) {
    return Decompress(read_fn, write_fn, work, user_param);
}

uint32_t DecompressStreamCounted(ReadFunc read_fn, WriteFunc write_fn, DecompressWork* work,
                                 void* user_param, uint64_t* stream_bytes) {
    const uint32_t result = Decompress(read_fn, write_fn, work, user_param);
    *stream_bytes =
        result == RESULT_OK ? work->stream_bytes : work->delivered_before + work->in_count;
    return result;
}

}  // namespace brima
