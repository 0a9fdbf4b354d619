// SPDX-License-Identifier: MIT
// CompressStreamFast, the levels 1 to 5 (brima_engine.h): one hash table of three- or four-byte
// prefixes with chains, and a greedy parse.
//
// Each level is a cap on the candidates a search looks at and a length at which it stops
// looking ("good enough"); level 1 looks at one candidate and keeps no chains. Every position
// is linked, those inside a copy too. A candidate is the newest earlier position of the same
// hash within the dictionary's reach; its first bytes are compared before anything else, as
// positions of other bytes share a hash. Of candidates of equal length the nearest (met first)
// is kept, as its distance is the cheapest to send.
//
// Greedy throughout: a look at the next position before taking a copy (as the default level
// makes) gave smaller streams on text but larger ones on four-letter data, and there cost more
// time than level 6 takes; more candidates made each level smaller on every corpus.
#include "brima/engine/compress/compress_fast.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "brima/engine/common/little_endian.h"
#include "brima/engine/compress/compress_bits.h"
#include "brima/engine/compress/compress_blocks.h"

namespace brima {
namespace {

struct FastLevel {
    uint32_t candidates;   // looked at per search at most
    uint32_t good_enough;  // a match this long ends the search
};

constexpr FastLevel FAST_LEVELS[FAST_LEVEL_HIGHEST] = {
    {1, FAST_MAX_COPY},  // 1
    {2, 16},             // 2
    {4, 24},             // 3
    {5, 32},             // 4
    {7, 32},             // 5
};

constexpr uint32_t MAX_REACH = 4096;
constexpr uint32_t FIRST_ORIGIN = MAX_REACH + 1;
constexpr uint32_t REBASE_ABOVE = 0x80000000u;
constexpr uint32_t SLOT_MASK = FAST_CHAIN_SLOTS - 1;
static_assert(FAST_CHAIN_SLOTS > MAX_REACH && (FAST_CHAIN_SLOTS & SLOT_MASK) == 0);
// An input that ends within this many bytes clears only the heads its positions hash to.
constexpr uint32_t SMALL_INPUT = 4096;

// The hash of the first `hashed` bytes at p.
template <uint32_t hashed>
inline uint32_t HashOf(const uint8_t* p) {
    const uint32_t mask = hashed == 4 ? 0xFFFFFFFFu : 0x00FFFFFFu;
    return ((LoadLittle32(p) & mask) * 0x9E3779B1u) >> (32 - FAST_HASH_BITS);
}

// Number of leading bytes on which a and b agree, from `known` (which do) up to limit.
inline uint32_t CommonLength(const uint8_t* a, const uint8_t* b, uint32_t known, uint32_t limit) {
    uint32_t n = known;
    while (n < limit) {
        const uint64_t diff = LoadLittle64(a + n) ^ LoadLittle64(b + n);
        if (diff != 0) {
            n += static_cast<uint32_t>(std::countr_zero(diff)) / 8;
            break;
        }
        n += 8;
    }
    return std::min(n, limit);
}

// Reads until the window holds `wanted_end` bytes or the input has ended; the word after the
// data is cleared, so loads that run past it see the same bytes everywhere.
void FillWindow(CompressFastWork* work, uint32_t wanted_end) {
    while (!work->input_ended && work->data_end < wanted_end) {
        const uint32_t wanted = std::min(FAST_READ_PIECE, wanted_end - work->data_end);
        uint32_t size = wanted;
        CompressWork& s = work->stream;
        const uint32_t got = s.read_fn(work->window + work->data_end, &size, s.user_param);
        if (got == 0)
            work->input_ended = 1;
        else
            work->data_end += std::min(got, wanted);
    }
    std::memset(work->window + work->data_end, 0, FAST_WORD_ROOM);
}

// Keeps one dictionary of history before parse_next and drops the rest.
void SlideWindow(CompressFastWork* work, uint32_t* next_link) {
    const uint32_t dict = work->stream.dict_size;
    if (work->parse_next <= dict) return;
    const uint32_t by = work->parse_next - dict;
    std::memmove(work->window, work->window + by, work->data_end - by);
    work->parse_next -= by;
    work->data_end -= by;
    *next_link -= by;
    work->origin += by;
    if (work->origin > REBASE_ABOVE) {
        // Whole rounds of slots, so every link keeps its slot; positions lowered to 0 or less
        // become "none".
        const uint32_t down = (work->origin - FIRST_ORIGIN) & ~SLOT_MASK;
        auto lower = [down](uint32_t& p) { p = p > down ? p - down : 0; };
        std::for_each(std::begin(work->head), std::end(work->head), lower);
        std::for_each(std::begin(work->prev), std::end(work->prev), lower);
        work->origin -= down;
    }
}

template <uint32_t hashed>
void ResetHeads(CompressFastWork* work) {
    if (work->input_ended && work->data_end <= SMALL_INPUT) {
        for (uint32_t p = 0; p + 4 <= work->data_end; ++p)
            work->head[HashOf<hashed>(work->window + p)] = 0;
        return;
    }
    std::memset(work->head, 0, sizeof work->head);
}

template <uint32_t level, uint32_t hashed>
class SpanParser {
    static constexpr FastLevel L = FAST_LEVELS[level - 1];

public:
    SpanParser(CompressFastWork* work, TokenBits& tokens, uint32_t next_link)
        : work_(work),
          tokens_(tokens),
          window_(work->window),
          dict_(work->stream.dict_size),
          data_end_(work->data_end),
          next_link_(next_link) {}

    // Parses from parse_next while positions lie below end; returns the position after the
    // last token (a copy may run past end).
    uint32_t Parse(uint32_t pos, uint32_t end) {
        while (pos < end) {
            uint32_t distance = 0;
            uint32_t length = Search(pos, &distance);
            if (length == 0) {
                tokens_.Literal(window_[pos]);
                ++pos;
                continue;
            }
            tokens_.Copy(length, distance - 1);
            pos += length;
        }
        return pos;
    }

    uint32_t next_link() const { return next_link_; }

private:
    // Links the positions next_link_..end - 1 that have four bytes of data.
    void LinkBelow(uint32_t end) {
        const uint32_t last = std::min(end, data_end_ - std::min(data_end_, 3u));
        for (uint32_t p = next_link_; p < last; ++p) {
            const uint32_t at = work_->origin + p;
            uint32_t& head = work_->head[HashOf<hashed>(window_ + p)];
            if constexpr (L.candidates > 1) work_->prev[at & SLOT_MASK] = head;
            head = at;
        }
        next_link_ = std::max(next_link_, end);
    }

    // The longest match at pos among the candidates the level looks at (0 below
    // FAST_MIN_MATCH), and its distance; links pos.
    uint32_t Search(uint32_t pos, uint32_t* distance) {
        LinkBelow(pos);
        if (pos + 4 > data_end_) return 0;
        const uint8_t* here = window_ + pos;
        const uint32_t at = work_->origin + pos;
        constexpr uint32_t mask = hashed == 4 ? 0xFFFFFFFFu : 0x00FFFFFFu;
        const uint32_t first = LoadLittle32(here) & mask;
        uint32_t& head = work_->head[HashOf<hashed>(here)];
        uint32_t link = head;
        if constexpr (L.candidates > 1) work_->prev[at & SLOT_MASK] = link;
        head = at;
        next_link_ = pos + 1;

        const uint32_t limit = std::min(FAST_MAX_COPY, data_end_ - pos);
        uint32_t best = 0;
        for (uint32_t n = L.candidates;;) {
            const uint32_t d = at - link;
            if (d > dict_) break;
            const uint8_t* there = here - d;
            if ((LoadLittle32(there) & mask) == first && (best == 0 || there[best] == here[best])) {
                const uint32_t length = CommonLength(there, here, hashed, limit);
                if (length > best) {
                    best = length;
                    *distance = d;
                    if (length >= L.good_enough || length == limit) break;
                }
            }
            if (--n == 0) break;
            link = work_->prev[link & SLOT_MASK];
        }
        return best;
    }

    CompressFastWork* work_;
    TokenBits& tokens_;
    uint8_t* window_;
    uint32_t dict_;
    uint32_t data_end_;
    uint32_t next_link_;
};

template <uint32_t level, uint32_t hashed>
void EncodeFast(CompressFastWork* work, TokenBits& tokens) {
    uint32_t next_link = 0;
    for (;;) {
        FillWindow(work, work->parse_next + FAST_SPAN + FAST_MAX_COPY);
        if (work->parse_next >= work->data_end) break;
        if (work->origin == FIRST_ORIGIN && work->parse_next == 0) ResetHeads<hashed>(work);
        const uint32_t end = work->input_ended ? work->data_end
                                               : std::min(work->parse_next + FAST_SPAN,
                                                          work->data_end - FAST_MAX_COPY);
        SpanParser<level, hashed> parser(work, tokens, next_link);
        work->parse_next = parser.Parse(work->parse_next, end);
        next_link = parser.next_link();
        SlideWindow(work, &next_link);
    }
}

template <uint32_t hashed>
void EncodeLevel(CompressFastWork* work, TokenBits& tokens, uint32_t level) {
    switch (level) {
        case 1: EncodeFast<1, hashed>(work, tokens); break;
        case 2: EncodeFast<2, hashed>(work, tokens); break;
        case 3: EncodeFast<3, hashed>(work, tokens); break;
        case 4: EncodeFast<4, hashed>(work, tokens); break;
        default: EncodeFast<5, hashed>(work, tokens); break;
    }
}

}  // namespace

uint32_t CompressStreamFast(ReadFunc read_fn, WriteFunc write_fn, CompressFastWork* work,
                            void* user_param, const uint32_t* mode, const uint32_t* dict_size,
                            uint32_t level) {
    CompressWork& s = work->stream;
    const uint32_t result =
        PrepareCompressWork(read_fn, write_fn, &s, user_param, *mode, *dict_size);
    if (result != RESULT_OK) return result;
    level = std::clamp(level, FAST_LEVEL_LOWEST, FAST_LEVEL_HIGHEST);
    work->origin = FIRST_ORIGIN;
    work->parse_next = 0;
    work->data_end = 0;
    work->input_ended = 0;

    s.out_buffer[0] = static_cast<uint8_t>(s.mode);
    s.out_buffer[1] = static_cast<uint8_t>(s.dict_bits);
    BitSink bits;
    bits.work = &s;
    bits.bytes = 2;
    TokenBits tokens{&s, bits};
    // Text literals are cheap: a copy of three bytes seldom saves bits there, so text mode
    // looks for four. Binary literals cost 9 bits each, and three-byte copies pay.
    if (s.mode == MODE_TEXT) {
        EncodeLevel<4>(work, tokens, level);
    } else {
        EncodeLevel<3>(work, tokens, level);
    }
    tokens.End();
    return RESULT_OK;
}

}  // namespace brima
