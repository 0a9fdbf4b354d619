// SPDX-License-Identifier: MIT
// libbrimaengine through its exported C calls only (the test links the shared library and
// includes nothing else of the project but brimaengine.h, and the tests' guarded buffers):
// known streams, the bound, buffers that are too small, bad streams and arguments,
// caller-supplied work areas, the CRC and the CRC header.
#include <brimaengine.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/common/guarded_buffer.h"

namespace {

using brima::test::GuardedBuffer;

using Bytes = std::vector<uint8_t>;

// Gives the calls an output of the full bound, then cuts it to the size the library reports. The
// check is EXPECT and not ASSERT because gtest's ASSERT macros only work in functions that return
// void, so after a failure the caller still gets a vector.
Bytes Compress(const Bytes& input, unsigned mode, unsigned dictionary_size) {
    Bytes out(brima_compress_bound(input.size(), mode));
    size_t size = 0;
    EXPECT_EQ(brima_compress(input.data(), input.size(), out.data(), out.size(), &size, mode,
                             dictionary_size, nullptr),
              BRIMA_OK);
    out.resize(size);
    return out;
}

// The standard fixes the output of mt19937, so one seed gives the same bytes on every platform.
// Each byte is the low eight bits of one 32-bit draw.
Bytes RandomBytes(size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    Bytes bytes(count);
    for (auto& b : bytes) b = static_cast<uint8_t>(generator());
    return bytes;
}

// Appends whole copies of a 61-byte line until there is enough, then cuts to the exact count. For
// 100 bytes that is two copies, 122 bytes, cut to 100. The repeats give a compressor long matches
// to find.
Bytes SomeText(size_t count) {
    const std::string line = "the quick brown fox jumps over the lazy dog, again and again\n";
    Bytes text;
    while (text.size() < count) text.insert(text.end(), line.begin(), line.end());
    text.resize(count);
    return text;
}

TEST(LibraryVersion, TextAndNumberAgreeWithTheHeader) {
    const std::string expected = std::to_string(BRIMA_VERSION_MAJOR) + "." +
                                 std::to_string(BRIMA_VERSION_MINOR) + "." +
                                 std::to_string(BRIMA_VERSION_PATCH);
    // The right side is a std::string, so this compares characters and not pointers.
    EXPECT_EQ(brima_version(), expected);
    // Each part has two decimal digits below the next: version 1.2.3 would give 10203. The scheme
    // stays unambiguous while minor and patch are below 100.
    EXPECT_EQ(brima_version_number(),
              10000u * BRIMA_VERSION_MAJOR + 100u * BRIMA_VERSION_MINOR + BRIMA_VERSION_PATCH);
}

TEST(LibraryResults, EveryNumberHasItsOwnTextAndOthersAreUnknown) {
    std::vector<std::string> seen;
    // Relies on the results being consecutive, with BRIMA_OK first and BRIMA_BAD_LEVEL last. A
    // result added after BRIMA_BAD_LEVEL with a text of its own makes the last check fail, which
    // is the sign to move the end of this loop.
    for (int result = BRIMA_OK; result <= BRIMA_BAD_LEVEL; ++result) {
        const std::string text = brima_result_text(result);
        EXPECT_NE(text, "unknown result") << result;
        // Comparing with all earlier texts finds a text used twice, and the failure names the
        // later of the two numbers.
        for (const auto& other : seen) EXPECT_NE(text, other) << result;
        seen.push_back(text);
    }
    EXPECT_STREQ(brima_result_text(-1), "unknown result");
    EXPECT_STREQ(brima_result_text(BRIMA_BAD_LEVEL + 1), "unknown result");
}

// Streams whose every byte the format fixes: the empty input and one byte.
TEST(LibraryOneShot, WritesTheFormatsKnownStreams) {
    // Across these cases the first byte follows the mode, 0 for binary and 1 for text, and the
    // second follows the dictionary size, 6 for 4096 and 4 for 1024. The empty input still gives
    // four bytes, which is the shortest stream.
    EXPECT_EQ(Compress({}, BRIMA_MODE_TEXT, 4096), (Bytes{0x01, 0x06, 0x01, 0xFF}));
    EXPECT_EQ(Compress({0x41}, BRIMA_MODE_BINARY, 4096),
              (Bytes{0x00, 0x06, 0x82, 0x02, 0xFE, 0x01}));
    EXPECT_EQ(Compress({0x61}, BRIMA_MODE_TEXT, 1024), (Bytes{0x01, 0x04, 0x4E, 0xC0, 0x3F}));
    EXPECT_EQ(Compress(Bytes(10, 0x61), BRIMA_MODE_BINARY, 4096),
              (Bytes{0x00, 0x06, 0xC2, 0x84, 0xE5, 0x83, 0x80, 0x7F}));
}

TEST(LibraryOneShot, RoundTripsInBothModesAndEveryDictionarySize) {
    // Covers no input, a single zero byte, repeating text, bytes with nothing to gain from, and
    // one long run. The three long inputs are all larger than the biggest dictionary, 4096, so the
    // window has to move.
    const Bytes inputs[] = {{}, {0}, SomeText(100000), RandomBytes(70000, 7), Bytes(9000, 0xFF)};
    for (const Bytes& input : inputs) {
        for (unsigned mode : {BRIMA_MODE_BINARY, BRIMA_MODE_TEXT}) {
            for (unsigned dictionary : {1024u, 2048u, 4096u}) {
                const Bytes stream = Compress(input, mode, dictionary);
                // The spare byte keeps data() usable for the empty input. It also lets a restore
                // that yields one byte too many succeed and then fail the comparison, which says
                // more than a full buffer would.
                Bytes restored(input.size() + 1);
                size_t size = 0;
                ASSERT_EQ(brima_decompress(stream.data(), stream.size(), restored.data(),
                                           restored.size(), &size, nullptr),
                          BRIMA_OK);
                // Cutting to the reported size first makes the comparison below check the length
                // as well as the bytes.
                restored.resize(size);
                EXPECT_EQ(restored, input) << input.size() << " " << mode << " " << dictionary;
            }
        }
    }
}

// The bound is exact for streams of literals only, and always large enough.
TEST(LibraryBound, IsTheStreamOfLiteralsAndHoldsEveryInput) {
    // Equal to the length of the known empty stream, 01 06 01 FF, so the bound counts the fixed
    // bytes as well as the data.
    EXPECT_EQ(brima_compress_bound(0, BRIMA_MODE_TEXT), 4u);
    EXPECT_EQ(brima_compress_bound(1, BRIMA_MODE_BINARY), 6u);  // 00 06 82 02 FE 01
    // Because the text bound is the larger one, tests that do not know which mode will be chosen
    // size their buffers with it.
    EXPECT_GE(brima_compress_bound(1000, BRIMA_MODE_TEXT),
              brima_compress_bound(1000, BRIMA_MODE_BINARY));
    // Zero is the answer when the bound cannot be held in a size_t. It cannot be mistaken for a
    // real bound, since even the empty input needs 4 bytes, so callers have to test for it before
    // they allocate.
    EXPECT_EQ(brima_compress_bound(SIZE_MAX / 2, BRIMA_MODE_TEXT), 0u);  // does not fit
    // 256 distinct bytes, no pair repeated: literals only, 13-bit codes for the high half.
    Bytes ascending(256);
    for (size_t i = 0; i < 256; ++i) ascending[i] = static_cast<uint8_t>(i);
    // Equality, not just "no larger": with nothing to match, the stream has to use the bound up
    // completely.
    EXPECT_EQ(Compress(ascending, BRIMA_MODE_BINARY, 4096).size(),
              brima_compress_bound(256, BRIMA_MODE_BINARY));  // 292 bytes
    // Tries 5000, 10000, 15000 and 20000 random bytes, each from its own seed. Chance repeats may
    // shorten a stream, so here the size only has to stay within the bound.
    for (unsigned seed = 1; seed <= 4; ++seed) {
        const Bytes input = RandomBytes(5000 * seed, seed);
        EXPECT_LE(Compress(input, BRIMA_MODE_TEXT, 4096).size(),
                  brima_compress_bound(input.size(), BRIMA_MODE_TEXT));
    }
}

// Every buffer ends at a protected page, so a call that reads or writes one byte past the size
// it was given stops the test.
TEST(LibraryOneShot, ReportsAnOutputBufferThatIsTooSmall) {
    // The input, the stream and both outputs all sit in guarded memory, so reads past an end are
    // caught as well as writes.
    const Bytes text = SomeText(50000);
    GuardedBuffer input_area(text.size());
    const uint8_t* const input = input_area.Hold(text.data(), text.size());
    // This run with a full-size output gives the exact stream length, which the two guarded calls
    // below then miss by one byte and meet.
    const Bytes compressed = Compress(text, BRIMA_MODE_TEXT, 4096);
    GuardedBuffer stream_area(compressed.size());
    const uint8_t* const stream = stream_area.Hold(compressed.data(), compressed.size());
    GuardedBuffer out(compressed.size());
    size_t size = 0;
    // The capacity passed equals the length of the tail, so the byte after the stated size is
    // already on the protected page.
    EXPECT_EQ(brima_compress(input, text.size(), out.Tail(compressed.size() - 1),
                             compressed.size() - 1, &size, BRIMA_MODE_TEXT, 4096, nullptr),
              BRIMA_OUTPUT_TOO_SMALL);
    // A buffer of exactly the stream's size has to do, although it is smaller than
    // brima_compress_bound. The compressor therefore may not demand the whole bound up front.
    uint8_t* const exact = out.Tail(compressed.size());
    EXPECT_EQ(brima_compress(input, text.size(), exact, compressed.size(), &size, BRIMA_MODE_TEXT,
                             4096, nullptr),
              BRIMA_OK);
    EXPECT_EQ(Bytes(exact, exact + size), compressed);

    GuardedBuffer restored(text.size());
    uint8_t* const short_by_one = restored.Tail(text.size() - 1);
    EXPECT_EQ(
        brima_decompress(stream, compressed.size(), short_by_one, text.size() - 1, &size, nullptr),
        BRIMA_OUTPUT_TOO_SMALL);
    // A restore that runs out of room still reports what it stored: here the buffer is full, 49999
    // of 50000 bytes. Callers can use that part, as the check of its first 1000 bytes shows.
    EXPECT_EQ(size, text.size() - 1);
    EXPECT_TRUE(std::equal(short_by_one, short_by_one + 1000, text.begin()));
    uint8_t* const whole = restored.Tail(text.size());
    EXPECT_EQ(brima_decompress(stream, compressed.size(), whole, text.size(), &size, nullptr),
              BRIMA_OK);
    EXPECT_EQ(size, text.size());
    EXPECT_EQ(Bytes(whole, whole + size), text);
}

// A stream that expands a few bytes into many megabytes stops at the buffer's end.
TEST(LibraryOneShot, StopsAnExpandingStreamAtTheBuffersEnd) {
    // 8 << 20 is 8388608 bytes of one value. The restore gets room for 100 of them and has to stop
    // in the middle of a repeat.
    const Bytes input(8 << 20, 'a');
    const Bytes stream = Compress(input, BRIMA_MODE_BINARY, 4096);
    GuardedBuffer area(100);
    uint8_t* const small = area.Tail(100);
    size_t size = 0;
    EXPECT_EQ(brima_decompress(stream.data(), stream.size(), small, 100, &size, nullptr),
              BRIMA_OUTPUT_TOO_SMALL);
    // The size counts bytes stored, not bytes the stream would give, so it equals the capacity
    // here.
    EXPECT_EQ(size, 100u);
    EXPECT_EQ(Bytes(small, small + 100), Bytes(100, 'a'));
}

TEST(LibraryOneShot, AnswersBadStreamsAndArgumentsWithTheirResults) {
    // 64 bytes are ample for every case below, so none of the results can come from a lack of
    // room.
    Bytes out(64);
    size_t size = 0;
    struct Case {
        Bytes stream;
        int result;
    } cases[] = {
        {{0x01, 0x06, 0x01}, BRIMA_SHORT_INPUT},
        {{0x01, 0x07, 0x01, 0xFF, 0x00}, BRIMA_BAD_DICTIONARY_SIZE},
        {{0x02, 0x06, 0x01, 0xFF, 0x00}, BRIMA_BAD_MODE},
        {{0x00, 0x06, 0xC2, 0x84, 0xE5, 0x83}, BRIMA_TRUNCATED},  // ten 0x61, cut
        {{0x01, 0x06, 0x01, 0xFF}, BRIMA_OK},
    };
    // Each bad stream has a single fault, so the expected result has one cause: only the second
    // byte is wrong in the dictionary case and only the first in the mode case. The three-byte
    // stream starts like a good one and is refused for its length alone.
    for (const Case& c : cases) {
        EXPECT_EQ(brima_decompress(c.stream.data(), c.stream.size(), out.data(), out.size(), &size,
                                   nullptr),
                  c.result);
    }
    // These calls repeat the pattern for compression: 512 is below the smallest dictionary size,
    // 1024, and mode 2 is the first value after binary and text.
    const Bytes input = SomeText(10);
    EXPECT_EQ(brima_compress(input.data(), input.size(), out.data(), out.size(), &size,
                             BRIMA_MODE_TEXT, 512, nullptr),
              BRIMA_BAD_DICTIONARY_SIZE);
    EXPECT_EQ(
        brima_compress(input.data(), input.size(), out.data(), out.size(), &size, 2, 4096, nullptr),
        BRIMA_BAD_MODE);
    // A null input is refused because its size is 5. The empty vectors used elsewhere may also
    // pass a null pointer, but with size 0, and those calls have to succeed.
    EXPECT_EQ(brima_compress(nullptr, 5, out.data(), out.size(), &size, 1, 4096, nullptr),
              BRIMA_BAD_ARGUMENT);
    EXPECT_EQ(brima_compress(input.data(), input.size(), nullptr, 10, &size, 1, 4096, nullptr),
              BRIMA_BAD_ARGUMENT);
    // Input and output are the same buffer here, yet the expected result is the bad argument. The
    // missing size pointer is thus reported ahead of the overlap.
    EXPECT_EQ(brima_decompress(out.data(), 4, out.data(), out.size(), nullptr, nullptr),
              BRIMA_BAD_ARGUMENT);
}

// The state that ReadCollected and WriteCollected share through the user pointer: reads advance
// position over input, writes append to output. The input is borrowed, so it must outlive the call
// and stay unchanged during it.
struct Collected {
    const Bytes* input;
    size_t position = 0;
    Bytes output;
    // Kept last so that initialisers which name only the first three members get 777, while the
    // thread test can set its own value.
    size_t piece = 777;  // the most a read hands out
};

// Returns the smallest of the room offered, the bytes left and piece, and 0 once all are handed
// out, which ends the input. With 2000 bytes and room for 4096, the calls return 777, 777, 446 and
// 0. As position never passes the input's size, the subtraction cannot wrap.
uint32_t ReadCollected(uint8_t* buffer, uint32_t* size, void* user) {
    auto* c = static_cast<Collected*>(user);
    // Hand out small pieces: the engine asks again for the rest of a block.
    size_t count = std::min<size_t>({*size, c->input->size() - c->position, c->piece});
    if (count != 0)
        std::memcpy(buffer, c->input->data() + c->position, count);  // data() may be null
    c->position += count;
    // The cast loses nothing, because count is at most *size, which is itself a uint32_t.
    return static_cast<uint32_t>(count);
}

// Copies the block out during the call, so nothing here depends on the engine's buffer afterwards.
void WriteCollected(uint8_t* buffer, uint32_t* size, void* user) {
    auto* c = static_cast<Collected*>(user);
    c->output.insert(c->output.end(), buffer, buffer + *size);
}

// The caller's own memory, left uninitialised, serves as well as a created work area.
TEST(LibraryStreams, MatchTheOneShotCallsWithCallerSuppliedWorkAreas) {
    const Bytes input = SomeText(30000);
    // malloc returns memory aligned for any standard type, so it can be cast to the work area
    // types. The sizes have to come from the library, as the types' contents are its own.
    void* compress_memory = std::malloc(brima_compress_work_size());
    void* decompress_memory = std::malloc(brima_decompress_work_size());
    ASSERT_NE(compress_memory, nullptr);
    ASSERT_NE(decompress_memory, nullptr);
    // Fills both areas with known nonzero bytes. A call that counted on zeroed memory would then
    // go wrong the same way on every run and not by chance.
    std::memset(compress_memory, 0xA5, brima_compress_work_size());
    std::memset(decompress_memory, 0x5A, brima_decompress_work_size());

    Collected compressing{&input, 0, {}};
    ASSERT_EQ(brima_compress_stream(ReadCollected, WriteCollected,
                                    static_cast<brima_compress_work*>(compress_memory),
                                    &compressing, BRIMA_MODE_TEXT, 2048),
              BRIMA_OK);
    // Reading in pieces of 777 bytes may not show in the result: the stream has to match the
    // one-shot call's byte for byte, given the same mode and dictionary size.
    EXPECT_EQ(compressing.output, Compress(input, BRIMA_MODE_TEXT, 2048));

    // Reads straight from the output collected above, so that vector must not change until this
    // call has returned.
    Collected restoring{&compressing.output, 0, {}};
    ASSERT_EQ(
        brima_decompress_stream(ReadCollected, WriteCollected,
                                static_cast<brima_decompress_work*>(decompress_memory), &restoring),
        BRIMA_OK);
    EXPECT_EQ(restoring.output, input);
    // Memory from malloc goes back through free, while an area from brima_compress_work_create
    // goes back through its own free call.
    std::free(compress_memory);
    std::free(decompress_memory);

    brima_compress_work* created = brima_compress_work_create();
    ASSERT_NE(created, nullptr);
    Bytes out(brima_compress_bound(input.size(), BRIMA_MODE_TEXT));
    size_t size = 0;
    // The same one-shot call as in Compress, but with a work area in place of null. The bytes must
    // not depend on who supplies the area.
    EXPECT_EQ(brima_compress(input.data(), input.size(), out.data(), out.size(), &size,
                             BRIMA_MODE_TEXT, 2048, created),
              BRIMA_OK);
    out.resize(size);
    EXPECT_EQ(out, compressing.output);
    brima_compress_work_free(created);
    // Freeing null has to do nothing, as with free, so cleanup code needs no test of its own.
    brima_compress_work_free(nullptr);
    brima_decompress_work_free(nullptr);
    EXPECT_EQ(brima_compress_stream(nullptr, WriteCollected, nullptr, nullptr, 1, 4096),
              BRIMA_BAD_ARGUMENT);
}

// The restore on threads gives the one-thread call's result and bytes, for a sound stream
// and for a cut one, read in pieces or a byte at a time, and refuses what the one-thread call
// refuses.
TEST(LibraryStreams, RestoreOnThreadsGivesTheOneThreadResultAndBytes) {
    // The text is long so that the stream stays well over 1000 bytes. The next line needs that,
    // because it steps back 1000 bytes from the end.
    const Bytes whole = Compress(SomeText(400000), BRIMA_MODE_TEXT, 4096);
    const Bytes cut(whole.begin(), whole.end() - 1000);
    // One area serves all the calls in turn, also after a cut stream has failed, so each call has
    // to set up what it needs itself.
    brima_decompress_work* work = brima_decompress_work_create();
    ASSERT_NE(work, nullptr);
    for (const Bytes* stream : {&whole, &cut}) {
        for (size_t piece : {size_t{777}, size_t{1}}) {
            Collected one{stream, 0, {}, piece};
            // The one-thread result is the reference and is not checked against a fixed value, so
            // the same loop serves the whole stream and the cut one.
            const int expected = brima_decompress_stream(ReadCollected, WriteCollected, work, &one);
            // The thread count is the caller's wish. Zero and one have to work too and give the
            // same answer as three.
            for (unsigned threads : {0u, 1u, 3u}) {
                Collected many{stream, 0, {}, piece};
                EXPECT_EQ(brima_decompress_stream_parallel(ReadCollected, WriteCollected, work,
                                                           &many, threads),
                          expected);
                // For the cut stream this compares the part written before the failure, so threads
                // may neither drop nor add bytes there.
                EXPECT_EQ(many.output, one.output);
            }
        }
    }
    // The user pointer is null, and ReadCollected would dereference it. The refusal therefore has
    // to come before the first read.
    EXPECT_EQ(brima_decompress_stream_parallel(ReadCollected, nullptr, work, nullptr, 2),
              BRIMA_BAD_ARGUMENT);
    brima_decompress_work_free(work);
}

// The best compressor's streams restore through the same call and are never larger.
TEST(LibraryBest, ChoosesItsOwnModeRestoresAndNeverLosesToTheDefault) {
    const Bytes inputs[] = {{}, SomeText(60000), RandomBytes(20000, 11)};
    for (const Bytes& input : inputs) {
        // The mode is left to the library, so the buffer takes the text bound, the larger of the
        // two.
        Bytes stream(brima_compress_bound(input.size(), BRIMA_MODE_TEXT));
        size_t size = 0;
        ASSERT_EQ(brima_compress_best(input.data(), input.size(), stream.data(), stream.size(),
                                      &size, BRIMA_MODE_AUTO, BRIMA_DICTIONARY_AUTO, nullptr),
                  BRIMA_OK);
        stream.resize(size);
        // Compares with the default compressor in both modes at dictionary size 4096. A tie is
        // allowed, as with the empty input, where nothing can be saved.
        EXPECT_LE(size, Compress(input, BRIMA_MODE_TEXT, 4096).size());
        EXPECT_LE(size, Compress(input, BRIMA_MODE_BINARY, 4096).size());
        Bytes restored(input.size() + 1);
        size_t restored_size = 0;
        ASSERT_EQ(brima_decompress(stream.data(), stream.size(), restored.data(), restored.size(),
                                   &restored_size, nullptr),
                  BRIMA_OK);
        restored.resize(restored_size);
        EXPECT_EQ(restored, input);
    }
    brima_best_work* work = brima_best_work_create();
    ASSERT_NE(work, nullptr);
    const Bytes input = SomeText(100);
    // Ten bytes cannot hold the stream, since the 100 characters begin with 61 that have few
    // repeats among them.
    Bytes out(10);
    size_t size = 0;
    EXPECT_EQ(brima_compress_best(input.data(), input.size(), out.data(), out.size(), &size,
                                  BRIMA_MODE_TEXT, 4096, work),
              BRIMA_OUTPUT_TOO_SMALL);
    // The output is still too small, but the bad dictionary size is what gets reported. The work
    // area is the one the failed call above has used.
    EXPECT_EQ(brima_compress_best(input.data(), input.size(), out.data(), out.size(), &size,
                                  BRIMA_MODE_TEXT, 512, work),
              BRIMA_BAD_DICTIONARY_SIZE);
    brima_best_work_free(work);
}

// Every level restores through brima_decompress; 6 is brima_compress's stream and 9 the best
// compressor's, byte for byte; the streaming call writes what the one-shot call does.
TEST(LibraryLevels, EveryLevelRestoresAndTheDefaultAndBestAreTheirCallsStreams) {
    const Bytes inputs[] = {{}, SomeText(70000), RandomBytes(9000, 5)};
    for (const Bytes& input : inputs) {
        for (int level = BRIMA_LEVEL_FASTEST; level <= BRIMA_LEVEL_BEST; ++level) {
            for (const unsigned mode : {BRIMA_MODE_BINARY, BRIMA_MODE_TEXT}) {
                // One size for both modes. The tighter limit, the bound of the mode in use, is
                // checked after the call.
                Bytes stream(brima_compress_bound(input.size(), BRIMA_MODE_TEXT));
                size_t size = 0;
                ASSERT_EQ(brima_compress_level(input.data(), input.size(), stream.data(),
                                               stream.size(), &size, mode, 2048, level),
                          BRIMA_OK)
                    << level;
                stream.resize(size);
                EXPECT_LE(size, brima_compress_bound(input.size(), mode)) << level;
                Bytes restored(input.size() + 1);
                size_t restored_size = 0;
                ASSERT_EQ(brima_decompress(stream.data(), stream.size(), restored.data(),
                                           restored.size(), &restored_size, nullptr),
                          BRIMA_OK)
                    << level;
                restored.resize(restored_size);
                EXPECT_EQ(restored, input) << level;

                // Reads the same input again in pieces through the streaming call, with equal
                // mode, dictionary size and level, so its output can be compared directly.
                Collected streaming{&input, 0, {}};
                ASSERT_EQ(brima_compress_stream_level(ReadCollected, WriteCollected, &streaming,
                                                      mode, 2048, level),
                          BRIMA_OK);
                EXPECT_EQ(streaming.output, stream) << level;

                if (level == BRIMA_LEVEL_DEFAULT) {
                    EXPECT_EQ(stream, Compress(input, mode, 2048));
                }
                if (level == BRIMA_LEVEL_BEST) {
                    // The 16 spare bytes let a longer stream from brima_compress_best be written
                    // out and fail the comparison. With an exact buffer it would only report a
                    // lack of room.
                    Bytes best(stream.size() + 16);
                    size_t best_size = 0;
                    ASSERT_EQ(brima_compress_best(input.data(), input.size(), best.data(),
                                                  best.size(), &best_size, mode, 2048, nullptr),
                              BRIMA_OK);
                    best.resize(best_size);
                    EXPECT_EQ(stream, best);
                }
            }
        }
    }
}

TEST(LibraryLevels, RefusesLevelsAndSettingsItDoesNotTake) {
    const Bytes input = SomeText(5000);
    Bytes out(brima_compress_bound(input.size(), BRIMA_MODE_TEXT));
    size_t size = 0;
    // Zero and ten lie just outside the accepted range at either end, and the other two lie
    // further off.
    for (const int level : {0, -1, 10, 100}) {
        EXPECT_EQ(brima_compress_level(input.data(), input.size(), out.data(), out.size(), &size,
                                       BRIMA_MODE_TEXT, 4096, level),
                  BRIMA_BAD_LEVEL)
            << level;
    }
    struct Case {
        int level;
        unsigned mode, dictionary_size;
        int result;
    };
    // The AUTO settings depend on the level: level 1 refuses the automatic mode and level 6 the
    // automatic dictionary size, while level 7 takes both. Mode 7 at level 8 shows that the higher
    // levels still refuse numbers that are no mode.
    const Case cases[] = {
        {1, BRIMA_MODE_AUTO, 4096, BRIMA_BAD_MODE},
        {6, BRIMA_MODE_TEXT, BRIMA_DICTIONARY_AUTO, BRIMA_BAD_DICTIONARY_SIZE},
        {3, BRIMA_MODE_TEXT, 512, BRIMA_BAD_DICTIONARY_SIZE},
        {8, 7, 4096, BRIMA_BAD_MODE},
        {7, BRIMA_MODE_AUTO, BRIMA_DICTIONARY_AUTO, BRIMA_OK},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(brima_compress_level(input.data(), input.size(), out.data(), out.size(), &size,
                                       c.mode, c.dictionary_size, c.level),
                  c.result)
            << c.level;
    }
    // Only the stated capacity is 10, the vector itself is larger. Each level has to notice the
    // limit itself.
    for (int level = BRIMA_LEVEL_FASTEST; level <= BRIMA_LEVEL_BEST; ++level) {
        EXPECT_EQ(brima_compress_level(input.data(), input.size(), out.data(), 10, &size,
                                       BRIMA_MODE_TEXT, 4096, level),
                  BRIMA_OUTPUT_TOO_SMALL)
            << level;
    }
    EXPECT_EQ(
        brima_compress_level(nullptr, 1, out.data(), out.size(), &size, BRIMA_MODE_TEXT, 4096, 1),
        BRIMA_BAD_ARGUMENT);
    // The first 5000 of 15000 bytes are the input, and the output starts at byte 100, so the two
    // share bytes 100 to 4999.
    Bytes shared = input;
    shared.resize(3 * input.size());
    EXPECT_EQ(brima_compress_level(shared.data(), input.size(), shared.data() + 100,
                                   shared.size() - 100, &size, BRIMA_MODE_TEXT, 4096, 1),
              BRIMA_OVERLAPPING_BUFFERS);
    // The refusal has to come before the first write, or the input would be damaged from byte 100
    // on.
    EXPECT_TRUE(std::equal(input.begin(), input.end(), shared.begin()));
    EXPECT_EQ(
        brima_compress_stream_level(nullptr, WriteCollected, nullptr, BRIMA_MODE_TEXT, 4096, 1),
        BRIMA_BAD_ARGUMENT);
}

TEST(LibraryCrc, IsZlibsCrcCarriedAcrossCalls) {
    // 0xCBF43926 is the well-known check value of CRC-32 for these nine digits. The terminating
    // zero is not counted.
    EXPECT_EQ(brima_crc32(0, "123456789", 9), 0xCBF43926u);
    EXPECT_EQ(brima_crc32(0, "", 0), 0u);
    const Bytes data = RandomBytes(100000, 3);
    uint32_t crc = 0;
    // Feeds 100 pieces of 999 bytes and a last one of 100, each call starting from the CRC the
    // previous one returned. The first starts from 0, as a single call does.
    for (size_t start = 0; start < data.size(); start += 999) {
        crc = brima_crc32(crc, data.data() + start, std::min<size_t>(999, data.size() - start));
    }
    EXPECT_EQ(crc, brima_crc32(0, data.data(), data.size()));
}

// The header is 12 bytes: eight fixed ones and the four-byte CRC field. The field holds the CRC's
// hex digits from the first nonzero one, filled up with zeros at the end: 0x0ABCDEF1 moves up one
// digit to AB CD EF 10, and 0x00ABCDEF moves up two to AB CD EF 00.
TEST(LibraryHeader, WritesParsesAndChecksTheCrcHeader) {
    struct Case {
        uint32_t crc;
        Bytes field;
    } cases[] = {
        {0xCBF43926u, {0xCB, 0xF4, 0x39, 0x26}},
        {0x0ABCDEF1u, {0xAB, 0xCD, 0xEF, 0x10}},
        {0x00ABCDEFu, {0xAB, 0xCD, 0xEF, 0x00}},
        {0u, {0x00, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        uint8_t header[BRIMA_HEADER_SIZE];
        brima_header_write(c.crc, header);
        Bytes expected = {0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x09};
        expected.insert(expected.end(), c.field.begin(), c.field.end());
        EXPECT_EQ(Bytes(header, header + sizeof header), expected);
        uint8_t field[4];
        EXPECT_EQ(brima_header_parse(header, sizeof header, field), BRIMA_OK);
        EXPECT_EQ(Bytes(field, field + 4), c.field);
        EXPECT_EQ(brima_header_check(header, sizeof header, c.crc), BRIMA_OK);
        // Flipping the top bit changes the CRC for every case, also for 0, so a sound header has
        // to report a mismatch and not a bad header.
        EXPECT_EQ(brima_header_check(header, sizeof header, c.crc ^ 0x80000000u),
                  BRIMA_CRC_MISMATCH);
    }
    uint8_t header[BRIMA_HEADER_SIZE];
    brima_header_write(1, header);
    // One byte short of a header. The null field pointer is allowed here: a caller may only want
    // to know whether a header is present.
    EXPECT_EQ(brima_header_parse(header, 11, nullptr), BRIMA_SHORT_INPUT);
    header[3] = 0x0D;  // header length 13: not this format
    EXPECT_EQ(brima_header_parse(header, sizeof header, nullptr), BRIMA_BAD_HEADER);
    // The CRC is the right one, but the fixed bytes are judged first, so the result is the bad
    // header.
    EXPECT_EQ(brima_header_check(header, sizeof header, 1), BRIMA_BAD_HEADER);
    // The stream of the empty input, padded to 12 bytes so that its length passes. Only its
    // content tells it from a header, which lets callers recognise streams without one.
    const uint8_t stream_without_header[] = {0x01, 0x06, 0x01, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(brima_header_parse(stream_without_header, 12, nullptr), BRIMA_BAD_HEADER);
    EXPECT_EQ(brima_header_parse(nullptr, 12, nullptr), BRIMA_BAD_ARGUMENT);
}

}  // namespace
