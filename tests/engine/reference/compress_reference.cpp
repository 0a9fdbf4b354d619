// SPDX-License-Identifier: MIT
// Test-only reference compressor, following the compressor's steps as the format's description
// lays them out, with nothing tuned and state of its own:
//
// - Window. Input comes in blocks of 4096 bytes, each read to the offset S + 516 of a window
//   that holds before it the S bytes of history (S the dictionary size) and the 516 bytes held
//   back from the block before. A block that is not the last is encoded up to offset S + 4096;
//   the last one to the end of its data. Between blocks the window slides down by 4096. The
//   window and 516 bytes behind it start as zero bytes and are never cleared again, so what
//   lies past the end of the data in the last block (which comparisons and the last hashes
//   read) is the same for the same input; the engine makes the same choice.
// - Index. For every block the offsets from its first indexed offset through the end of its
//   data are sorted by the hash 4 a + 5 b of their first two bytes, ascending within a hash.
//   The first block indexes from its first byte; with S = 4096 the second block from 516
//   offsets after the dictionary's reach (its data begin there after the first slide); every
//   other block from the reach itself.
// - Match. The candidates for pos are the indexed offsets of pos's hash within reach and at
//   least 2 back, and only those that share pos's first byte (then they share the second too).
//   Each is compared byte by byte up to 516; the result is the definition's (LongestMatch).
// - Token. A match of 2 whose distance value is 256 or more is no copy. In the last block a
//   match running past the data is cut to it. A match shorter than 8 looks at the next
//   position: a match there longer by two, or by one when this one's distance value is above
//   128, sends this byte as a literal and is taken instead (and may look one further again).
// - Bits. Fields go out from bit 0 up, bytes in blocks of 2048 written as each block fills;
//   the end code and the last, partial block close the stream.
#include "tests/engine/reference/compress_reference.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "tests/engine/reference/format_codes.h"

namespace brima::reference {
namespace {

constexpr uint32_t INPUT_BLOCK = 4096;
constexpr uint32_t HELD_BACK = 516;  // also the longest copy sent
constexpr uint32_t LARGEST_DICTIONARY = 4096;
constexpr uint32_t WINDOW_BYTES = LARGEST_DICTIONARY + HELD_BACK + INPUT_BLOCK;
constexpr uint32_t READ_PAST_WINDOW = HELD_BACK;  // the farthest a comparison looks past it
constexpr uint32_t OUTPUT_BLOCK = 2048;
constexpr uint32_t PAIR_HASHES = 4 * 255 + 5 * 255 + 1;
constexpr uint32_t LOOK_NEXT_BELOW = 8;
constexpr uint32_t LOOK_NEXT_FAR = 128;
constexpr uint32_t SHORT_COPY_REACH = 256;  // distance values a copy of 2 can carry

uint32_t PairHash(const uint8_t* window, uint32_t p) { return 4u * window[p] + 5u * window[p + 1]; }

// Folds candidate q into the best match for pos (candidates come farthest first); true once the
// best reaches 516, which no later candidate can displace.
bool Consider(const uint8_t* window, uint32_t pos, uint32_t q, Match& best) {
    uint32_t n = 0;
    while (n < HELD_BACK && window[q + n] == window[pos + n]) ++n;
    if (n >= 2 && n >= best.length) best = {n, pos - q - 1};
    return best.length == HELD_BACK;
}

// Fields into bytes from bit 0 up; each full block of 2048 bytes goes out at once.
class BitOutput {
public:
    BitOutput(WriteFunc write_fn, void* user_param) : write_fn_(write_fn), user_(user_param) {}
    void Byte(uint8_t b) { Put(b, 8); }
    void Put(uint32_t value, unsigned n) {
        for (unsigned k = 0; k < n; ++k) {
            filling_ |= static_cast<uint8_t>(((value >> k) & 1u) << used_);
            if (++used_ == 8) {
                block_.push_back(filling_);
                filling_ = 0;
                used_ = 0;
                if (block_.size() == OUTPUT_BLOCK) Write();
            }
        }
    }
    void Finish() {
        if (used_ != 0) block_.push_back(filling_);
        Write();
    }

private:
    void Write() {
        uint32_t size = static_cast<uint32_t>(block_.size());
        write_fn_(block_.data(), &size, user_);
        block_.clear();
    }
    WriteFunc write_fn_;
    void* user_;
    std::vector<uint8_t> block_;
    uint8_t filling_ = 0;
    unsigned used_ = 0;
};

struct Compressor {
    Compressor(uint32_t mode_byte, uint32_t dict_size, unsigned dict_bits, BitOutput output)
        : mode(mode_byte), dict(dict_size), low_bits(dict_bits), out(output) {}

    uint32_t mode;
    uint32_t dict;      // S
    unsigned low_bits;  // plain low distance bits of copies longer than 2
    std::vector<uint8_t> window = std::vector<uint8_t>(WINDOW_BYTES + READ_PAST_WINDOW, 0);
    std::vector<uint32_t> first_of_hash = std::vector<uint32_t>(PAIR_HASHES + 1);
    std::vector<uint32_t> indexed;  // offsets by pair hash, ascending within one
    uint32_t first_indexed = 0;
    BitOutput out;

    void Index(uint32_t start, uint32_t last) {
        first_indexed = start;
        std::fill(first_of_hash.begin(), first_of_hash.end(), 0);
        for (uint32_t p = start; p <= last; ++p) ++first_of_hash[PairHash(window.data(), p) + 1];
        for (uint32_t h = 0; h < PAIR_HASHES; ++h) first_of_hash[h + 1] += first_of_hash[h];
        std::vector<uint32_t> next(first_of_hash.begin(), first_of_hash.end() - 1);
        indexed.assign(last - start + 1, 0);
        for (uint32_t p = start; p <= last; ++p) indexed[next[PairHash(window.data(), p)]++] = p;
    }

    Match FindMatch(uint32_t pos) const {
        const uint8_t* w = window.data();
        const uint32_t h = PairHash(w, pos);
        const auto begin = indexed.begin() + first_of_hash[h];
        const auto end = indexed.begin() + first_of_hash[h + 1];
        Match best;
        for (auto it = std::lower_bound(begin, end, pos - dict + 1); it != end && *it + 2 <= pos;
             ++it)
            if (w[*it] == w[pos] && Consider(w, pos, *it, best)) break;
        return best;
    }

    void Literal(uint8_t b) {
        out.Put(0, 1);
        if (mode == MODE_TEXT)
            out.Put(TextLiteralCode().value[b], TextLiteralCode().length[b]);
        else
            out.Put(b, 8);
    }
    void LengthFields(unsigned group, uint32_t extra) {
        out.Put(1, 1);
        out.Put(CopyLengthCode().value[group], CopyLengthCode().length[group]);
        out.Put(extra, GroupExtraBits(group));
    }
    void Copy(uint32_t length, uint32_t value) {
        unsigned group = END_GROUP;
        while (GroupFirstLength(group) > length) --group;
        LengthFields(group, length - GroupFirstLength(group));
        const unsigned low = length == SHORTEST_COPY ? SHORT_COPY_LOW_BITS : low_bits;
        const uint32_t high = value >> low;
        out.Put(DistanceHighCode().value[high], DistanceHighCode().length[high]);
        out.Put(value & ((1u << low) - 1), low);
    }

    static bool IsCopy(const Match& m) {
        return m.length > SHORTEST_COPY ||
               (m.length == SHORTEST_COPY && m.distance_value < SHORT_COPY_REACH);
    }

    // Sends the token at pos; returns the position after what it sent.
    uint32_t Token(uint32_t pos, uint32_t stop, bool last_block) {
        Match m = FindMatch(pos);
        for (;;) {
            if (!IsCopy(m)) {
                Literal(window[pos]);
                return pos + 1;
            }
            if (last_block && pos + m.length > stop) {
                m.length = stop - pos;
                if (!IsCopy(m)) {
                    Literal(window[pos]);
                    return pos + 1;
                }
                break;
            }
            if (m.length >= LOOK_NEXT_BELOW || pos + 1 >= stop) break;
            const Match next = FindMatch(pos + 1);
            const bool better = next.length > m.length + 1 ||
                                (next.length == m.length + 1 && m.distance_value > LOOK_NEXT_FAR);
            if (!better) break;
            Literal(window[pos]);
            ++pos;
            m = next;
        }
        Copy(m.length, m.distance_value);
        return pos + m.length;
    }
};

}  // namespace

Match LongestMatch(const uint8_t* window, uint32_t dict_size, uint32_t first_indexed,
                   uint32_t pos) {
    Match best;
    for (uint32_t q = std::max(first_indexed, pos - dict_size + 1); q + 2 <= pos; ++q)
        if (window[q] == window[pos] && window[q + 1] == window[pos + 1] &&
            Consider(window, pos, q, best))
            break;
    return best;
}

uint32_t CompressStream(ReadFunc read_fn, WriteFunc write_fn, CompressWork* /*work*/,
                        void* user_param, const uint32_t* mode, const uint32_t* dict_size) {
    const uint32_t dict = *dict_size;
    const uint32_t mode_byte = *mode;
    unsigned low_bits = 0;
    if (dict == 1024)
        low_bits = 4;
    else if (dict == 2048)
        low_bits = 5;
    else if (dict == 4096)
        low_bits = 6;
    else
        return RESULT_BAD_DICTIONARY_SIZE;
    if (mode_byte != MODE_BINARY && mode_byte != MODE_TEXT) return RESULT_BAD_MODE;

    Compressor c(mode_byte, dict, low_bits, BitOutput(write_fn, user_param));
    c.out.Byte(static_cast<uint8_t>(mode_byte));
    c.out.Byte(static_cast<uint8_t>(low_bits));
    const uint32_t block_start = dict + HELD_BACK;
    uint32_t pos = block_start;
    for (uint32_t block = 0;; ++block) {
        uint32_t got = 0;
        bool ended = false;
        while (got < INPUT_BLOCK) {
            const uint32_t wanted = INPUT_BLOCK - got;
            uint32_t size = wanted;
            const uint32_t n = read_fn(c.window.data() + block_start + got, &size, user_param);
            if (n == 0) {
                ended = true;
                break;
            }
            got += std::min(n, wanted);
        }
        if (ended && got == 0 && block == 0) break;  // no input at all
        const uint32_t stop = ended ? block_start + got : dict + INPUT_BLOCK;
        uint32_t start = pos - dict;
        if (block == 0)
            start = pos;
        else if (block == 1 && dict == LARGEST_DICTIONARY)
            start = pos - dict + HELD_BACK;
        c.Index(start, stop);
        while (pos < stop) pos = c.Token(pos, stop, ended);
        if (ended) break;
        std::memmove(c.window.data(), c.window.data() + INPUT_BLOCK, dict + HELD_BACK);
        pos -= INPUT_BLOCK;
    }
    c.LengthFields(END_GROUP, END_EXTRA);
    c.out.Finish();
    return RESULT_OK;
}

}  // namespace brima::reference
