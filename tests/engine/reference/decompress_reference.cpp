// Test-only reference decompressor, written plainly step by step: a byte-wise bit reader with
// 8 bits of look-ahead, 8-bit decode tables built in the work area, byte-by-byte copies, and
// output flushed in blocks of 4096 from window + 4096. Nothing here is tuned. The engine's fast
// DecompressStream is pinned against it: same output bytes, same result, same calls of the read
// and write functions. The history before the first output byte reads as zero bytes, as in the
// engine.
#include <cstring>

#include "brima/engine/brima_engine.h"
#include "brima/engine/code_tables.h"
#include "tests/engine/reference/decompress_reference.h"

namespace brima::reference {
namespace {

// Stores s at table[code + k * 2^length] for every k keeping the index below limit.
void FillEvery(uint8_t* table, unsigned limit, unsigned code, unsigned length, uint8_t s) {
    for (unsigned x = code; x < limit; x += 1u << length) table[x] = s;
}

void BuildDecodeTable(unsigned count, const uint8_t* lengths, const uint8_t* codes,
                      uint8_t* table) {
    for (unsigned s = count; s-- > 0;)
        FillEvery(table, 256, codes[s], lengths[s], static_cast<uint8_t>(s));
}

void BuildLiteralTables(DecompressWork* w) {
    for (unsigned s = 256; s-- > 0;) {
        unsigned n = w->literal_lengths[s];
        const unsigned code = LiteralCode[s];
        const auto sym = static_cast<uint8_t>(s);
        if (n <= 8) {
            FillEvery(w->literal_first, 256, code, n, sym);
        } else if ((code & 0xFF) != 0) {
            w->literal_first[code & 0xFF] = 0xFF;
            if ((code & 0x3F) != 0) {
                n -= 4;
                w->literal_lengths[s] = static_cast<uint8_t>(n);
                FillEvery(w->literal_after4, 256, code >> 4, n, sym);
            } else {
                n -= 6;
                w->literal_lengths[s] = static_cast<uint8_t>(n);
                FillEvery(w->literal_after6, 128, code >> 6, n, sym);
            }
        } else {
            n -= 8;
            w->literal_lengths[s] = static_cast<uint8_t>(n);
            FillEvery(w->literal_after8, 256, code >> 8, n, sym);
        }
    }
}

// Loads the next block into in_buffer; the size word handed over is in_pos, set to 2048.
// A count above the block (outside the read function's contract) is taken as the block.
uint32_t ReadBlock(DecompressWork* w) {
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

uint32_t DecodeTokens(DecompressWork* w) {
    // The history before the first output byte reads as zero bytes.
    std::memset(w->window, 0, DECOMPRESS_OUTPUT_BLOCK);
    w->out_pos = DECOMPRESS_OUTPUT_BLOCK;
    uint32_t v;
    for (;;) {
        v = DecodeSymbol(w);
        if (v >= SYMBOL_END) break;
        if (v >= 256) {
            const uint32_t length = v - 254;
            const uint32_t d = DecodeDistance(w, length);
            if (d == 0) {
                v = SYMBOL_ERROR;
                break;
            }
            for (uint32_t k = 0; k < length; ++k)
                w->window[w->out_pos + k] = w->window[w->out_pos - d + k];
            w->out_pos += length;
        } else {
            w->window[w->out_pos] = static_cast<uint8_t>(v);
            w->out_pos += 1;
        }
        if (w->out_pos >= 2 * DECOMPRESS_OUTPUT_BLOCK) {
            WriteOut(w, DECOMPRESS_OUTPUT_BLOCK);
            std::memmove(w->window, w->window + DECOMPRESS_OUTPUT_BLOCK,
                         w->out_pos - DECOMPRESS_OUTPUT_BLOCK);
            w->out_pos -= DECOMPRESS_OUTPUT_BLOCK;
        }
    }
    WriteOut(w, w->out_pos - DECOMPRESS_OUTPUT_BLOCK);
    return v;
}

}  // namespace

uint32_t DecompressStream(ReadFunc read_fn, WriteFunc write_fn, DecompressWork* work,
                          void* user_param) {
    DecompressWork* w = work;
    w->read_fn = read_fn;
    w->write_fn = write_fn;
    w->user_param = user_param;
    if (ReadBlock(w) < 4) return RESULT_SHORT_INPUT;
    w->mode = w->in_buffer[0];
    w->dict_bits = w->in_buffer[1];
    w->bit_buffer = w->in_buffer[2];
    w->extra_bits = 0;
    w->in_pos = 3;
    if (w->dict_bits < 4 || w->dict_bits > 6) return RESULT_BAD_DICTIONARY_SIZE;
    w->dict_mask = 0xFFFFu >> (16 - w->dict_bits);
    if (w->mode == MODE_TEXT) {
        std::memcpy(w->literal_lengths, LiteralCodeLength.data(), 256);
        BuildLiteralTables(w);
    } else if (w->mode != MODE_BINARY) {
        return RESULT_BAD_MODE;
    }
    std::memcpy(w->length_lengths, LengthCodeLength.data(), 16);
    BuildDecodeTable(16, w->length_lengths, LengthCode.data(), w->length_decode);
    std::memcpy(w->length_extra, LengthExtraBits.data(), 16);
    std::memcpy(w->length_base, LengthBase.data(), sizeof w->length_base);
    std::memcpy(w->distance_lengths, DistanceCodeLength.data(), 64);
    BuildDecodeTable(64, w->distance_lengths, DistanceCode.data(), w->distance_decode);
    return DecodeTokens(w) == SYMBOL_ERROR ? RESULT_TRUNCATED : RESULT_OK;
}

}  // namespace brima::reference
