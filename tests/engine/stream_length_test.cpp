// SPDX-License-Identifier: MIT
// DecompressStreamCounted: where a stream ends in its input. A caller that reads members laid
// end to end, or checks for garbage after a stream, relies on the count being exact wherever
// the end code falls: at any bit of a byte, in the fast path or the byte-wise reader, in the
// first block or a later one, with any number of bytes after it and any size of read.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "brima/engine/brima_engine.h"
#include "brima/engine/compress/compress_work.h"
#include "brima/engine/decompress/decompress_work.h"

namespace brima::test {
namespace {

using Bytes = std::vector<uint8_t>;

struct Source {
    const Bytes* data;
    std::size_t pos;
    uint32_t piece;  // most bytes a read hands out (the first read at least SHORTEST_STREAM)
    Bytes out;
};

uint32_t ReadPiece(uint8_t* buffer, uint32_t* size, void* user) {
    auto* s = static_cast<Source*>(user);
    const uint32_t piece = s->pos == 0 ? std::max(s->piece, SHORTEST_STREAM) : s->piece;
    const std::size_t n = std::min<std::size_t>({*size, piece, s->data->size() - s->pos});
    std::copy_n(s->data->begin() + static_cast<std::ptrdiff_t>(s->pos), n, buffer);
    s->pos += n;
    return static_cast<uint32_t>(n);
}

void Append(uint8_t* buffer, uint32_t* size, void* user) {
    auto* s = static_cast<Source*>(user);
    s->out.insert(s->out.end(), buffer, buffer + *size);
}

Bytes Compress(const Bytes& input, uint32_t mode, uint32_t dict_size) {
    auto work = std::make_unique<CompressWork>();
    Source s{&input, 0, COMPRESS_INPUT_BLOCK, {}};
    EXPECT_EQ(CompressStream(ReadPiece, Append, work.get(), &s, &mode, &dict_size), RESULT_OK);
    return s.out;
}

struct Counted {
    uint32_t result;
    uint64_t stream_bytes;
    std::size_t delivered;
    Bytes out;
};

Counted DecompressCounted(const Bytes& input, uint32_t piece) {
    auto work = std::make_unique<DecompressWork>();
    Source s{&input, 0, piece, {}};
    uint64_t stream_bytes = ~uint64_t{0};
    const uint32_t result =
        DecompressStreamCounted(ReadPiece, Append, work.get(), &s, &stream_bytes);
    return {result, stream_bytes, s.pos, s.out};
}

Bytes Sample(std::size_t size, bool text, uint32_t seed) {
    std::mt19937 rng(seed);
    const std::string words[] = {"the ", "stream ", "ends ", "here", "\n", "and ", "there "};
    Bytes out;
    while (out.size() < size) {
        if (text) {
            const std::string& w = words[rng() % 7];
            out.insert(out.end(), w.begin(), w.end());
        } else {
            out.push_back(static_cast<uint8_t>(rng() % 16 == 0 ? rng() : out.size() % 7));
        }
    }
    out.resize(size);
    return out;
}

TEST(StreamLength, EndsWhereTheEndCodeEndsWhateverFollowsAndHoweverItIsRead) {
    std::mt19937 rng(17);
    for (std::size_t size : {0, 1, 2, 9, 300, 2047, 5000, 20000, 70001}) {
        for (uint32_t mode : {MODE_BINARY, MODE_TEXT}) {
            const Bytes input = Sample(size, mode == MODE_TEXT, static_cast<uint32_t>(size));
            const Bytes stream = Compress(input, mode, 4096);
            for (std::size_t after : {0, 1, 7, 8, 9, 100, 3000}) {
                Bytes fed = stream;
                for (std::size_t k = 0; k < after; ++k) fed.push_back(static_cast<uint8_t>(rng()));
                for (uint32_t piece : {1u, 5u, 333u, DECOMPRESS_INPUT_BLOCK}) {
                    SCOPED_TRACE("size " + std::to_string(size) + " mode " + std::to_string(mode) +
                                 " after " + std::to_string(after) + " piece " +
                                 std::to_string(piece));
                    const Counted c = DecompressCounted(fed, piece);
                    ASSERT_EQ(c.result, RESULT_OK);
                    EXPECT_EQ(c.stream_bytes, stream.size());
                    EXPECT_LE(c.stream_bytes, c.delivered);
                    EXPECT_TRUE(c.out == input);
                }
            }
        }
    }
}

TEST(StreamLength, EndCodeAtEveryBitOfAByte) {
    // One to eight binary literals of 9 bits each put the end code's last bit at every place
    // of its byte; the known length is the header, the tokens' bits and 16, rounded up.
    for (std::size_t literals = 0; literals <= 8; ++literals) {
        Bytes distinct;
        for (std::size_t j = 0; j < literals; ++j) distinct.push_back(static_cast<uint8_t>(j));
        const Bytes stream = Compress(distinct, MODE_BINARY, 1024);
        ASSERT_EQ(stream.size(), 2 + (9 * literals + 16 + 7) / 8);
        for (std::size_t after : {0, 1, 3}) {
            Bytes fed = stream;
            fed.insert(fed.end(), after, 0xFF);
            const Counted c = DecompressCounted(fed, DECOMPRESS_INPUT_BLOCK);
            ASSERT_EQ(c.result, RESULT_OK);
            EXPECT_EQ(c.stream_bytes, stream.size()) << literals << " literals, " << after;
        }
    }
}

TEST(StreamLength, MembersLaidEndToEndEachDecodeFromWhereTheLastEnded) {
    const Bytes a = Sample(10000, true, 1), b = Sample(3, false, 2), c = Sample(9000, false, 3);
    Bytes all;
    for (const Bytes* m : {&a, &b, &c}) {
        const Bytes s = Compress(*m, m == &a ? MODE_TEXT : MODE_BINARY, 2048);
        all.insert(all.end(), s.begin(), s.end());
    }
    std::size_t at = 0;
    for (const Bytes* m : {&a, &b, &c}) {
        const Bytes rest(all.begin() + static_cast<std::ptrdiff_t>(at), all.end());
        const Counted got = DecompressCounted(rest, DECOMPRESS_INPUT_BLOCK);
        ASSERT_EQ(got.result, RESULT_OK);
        EXPECT_TRUE(got.out == *m);
        at += got.stream_bytes;
    }
    EXPECT_EQ(at, all.size());
}

TEST(StreamLength, WithoutAnEndCodeTheCountIsWhatWasDelivered) {
    const Bytes stream = Compress(Sample(6000, true, 4), MODE_TEXT, 4096);
    const Bytes cut(stream.begin(), stream.end() - 3);
    const Counted truncated = DecompressCounted(cut, 700);
    EXPECT_EQ(truncated.result, RESULT_TRUNCATED);
    EXPECT_EQ(truncated.stream_bytes, cut.size());

    const Counted short_input = DecompressCounted({0, 6, 1}, DECOMPRESS_INPUT_BLOCK);
    EXPECT_EQ(short_input.result, RESULT_SHORT_INPUT);
    EXPECT_EQ(short_input.stream_bytes, 3u);

    const Counted bad_size = DecompressCounted({0, 9, 1, 0xFF, 0}, DECOMPRESS_INPUT_BLOCK);
    EXPECT_EQ(bad_size.result, RESULT_BAD_DICTIONARY_SIZE);
    EXPECT_EQ(bad_size.stream_bytes, 5u);
}

}  // namespace
}  // namespace brima::test
