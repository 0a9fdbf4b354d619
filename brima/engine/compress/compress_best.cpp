// SPDX-License-Identifier: MIT
// CompressStreamBest: checks its two arguments (dictionary first, then mode) before it calls
// anything, fills the window, settles the automatic choices on the first chunk, then parses
// and writes the input chunk by chunk, sliding the window between chunks.
//
// The window always holds the bytes not yet parsed up to one chunk and one longest copy ahead
// (or to the end of the input), behind at most one dictionary of history; at the start, when
// something is automatic, the whole trial span. The trial inserts the span into the match
// finder once for all combinations; the trees are then emptied and the input parsed from its
// start under the choice, so every stream is exactly the stream of its combination given
// explicitly.
#include <algorithm>
#include <cstring>

#include "brima/engine/compress/compress_best.h"
#include "brima/engine/compress/compress_best_codes.h"
#include "brima/engine/compress/compress_best_output.h"
#include "brima/engine/compress/compress_best_parse.h"
#include "brima/engine/compress/compress_best_tree.h"

namespace brima {
namespace {

using best::CostModel;

bool IsDictionarySize(uint32_t size) { return size == 1024 || size == 2048 || size == 4096; }

// Reads until the window holds ahead bytes and one longest copy past parse_next, or the input
// has ended. Each read asks for at most BEST_READ_PIECE bytes.
void FillWindow(CompressBestWork* work, uint32_t ahead) {
    const uint32_t wanted_end = work->parse_next + ahead + BEST_MAX_COPY;
    while (!work->input_ended && work->data_end < wanted_end) {
        const uint32_t wanted = std::min(BEST_READ_PIECE, wanted_end - work->data_end);
        uint32_t size = wanted;
        const uint32_t got = work->read_fn(work->window + work->data_end, &size, work->user_param);
        if (got == 0)
            work->input_ended = 1;
        else
            work->data_end += std::min(got, wanted);
    }
}

// Drops all but BEST_MAX_DISTANCE bytes of history before parse_next.
void SlideWindow(CompressBestWork* work) {
    if (work->parse_next <= BEST_MAX_DISTANCE) return;
    const uint32_t by = work->parse_next - BEST_MAX_DISTANCE;
    std::memmove(work->window, work->window + by, work->data_end - by);
    work->parse_next -= by;
    work->data_end -= by;
    work->window_origin += by;
    if (work->window_origin > best::REBASE_ABOVE) best::RebaseTree(work);
}

// The combinations allowed by the arguments, the ones to try first first.
uint32_t ListCombinations(uint32_t mode, uint32_t dict_size, CostModel* models) {
    const uint32_t modes[] = {MODE_TEXT, MODE_BINARY};
    const uint32_t sizes[] = {4096, 2048, 1024};
    uint32_t count = 0;
    for (uint32_t m : modes) {
        if (mode != BEST_MODE_AUTO && m != mode) continue;
        for (uint32_t s : sizes) {
            if (dict_size != BEST_DICT_AUTO && s != dict_size) continue;
            models[count++] = best::MakeCostModel(m, s);
        }
    }
    return count;
}

// The combination with the fewest bits for the trial span (the first listed among equals).
CostModel ChooseOnTrialSpan(CompressBestWork* work, const CostModel* models, uint32_t count) {
    if (count == 1 || work->data_end == 0) return models[0];
    uint32_t bits[BEST_TRIALS];
    best::ParseTrials(work, models, count, 0, std::min(BEST_TRIAL_SPAN, work->data_end), bits);
    best::ResetTree(work);
    const uint32_t chosen = static_cast<uint32_t>(std::min_element(bits, bits + count) - bits);
    return models[chosen];
}

constexpr uint32_t BEST_LEVEL7_DEPTH = 8;
constexpr uint32_t BEST_LEVEL7_LONG_COPY = 32;
constexpr uint32_t BEST_LEVEL8_DEPTH = 16;
constexpr uint32_t BEST_LEVEL8_LONG_COPY = 64;

// Nodes per position and the length taken as it stands, for levels 7, 8 and 9.
struct BestLevel {
    uint32_t tree_depth;
    uint32_t long_copy;
};
constexpr BestLevel BEST_LEVELS[] = {
    {BEST_LEVEL7_DEPTH, BEST_LEVEL7_LONG_COPY},
    {BEST_LEVEL8_DEPTH, BEST_LEVEL8_LONG_COPY},
    {best::BEST_TREE_DEPTH, best::BEST_LONG_COPY},
};

}  // namespace

uint32_t CompressStreamBest(ReadFunc read_fn, WriteFunc write_fn, CompressBestWork* work,
                            void* user_param, const uint32_t* mode, const uint32_t* dict_size) {
    return CompressStreamBestLevel(read_fn, write_fn, work, user_param, mode, dict_size,
                                   BEST_LEVEL_HIGHEST);
}

uint32_t CompressStreamBestLevel(ReadFunc read_fn, WriteFunc write_fn, CompressBestWork* work,
                                 void* user_param, const uint32_t* mode, const uint32_t* dict_size,
                                 uint32_t level) {
    const uint32_t asked_mode = mode ? *mode : BEST_MODE_AUTO;
    const uint32_t asked_size = dict_size ? *dict_size : BEST_DICT_AUTO;
    if (asked_size != BEST_DICT_AUTO && !IsDictionarySize(asked_size))
        return RESULT_BAD_DICTIONARY_SIZE;
    if (asked_mode != BEST_MODE_AUTO && asked_mode != MODE_BINARY && asked_mode != MODE_TEXT)
        return RESULT_BAD_MODE;

    const BestLevel& searched =
        BEST_LEVELS[std::clamp(level, BEST_LEVEL_LOWEST, BEST_LEVEL_HIGHEST) - BEST_LEVEL_LOWEST];
    work->tree_depth = searched.tree_depth;
    work->long_copy = searched.long_copy;
    work->read_fn = read_fn;
    work->write_fn = write_fn;
    work->user_param = user_param;
    // Cleared once, so the match finder's loads past the data see the same bytes everywhere.
    std::memset(work->window, 0, sizeof work->window);
    work->window_origin = best::TREE_FIRST_ORIGIN;
    work->parse_next = 0;
    work->data_end = 0;
    work->input_ended = 0;
    best::ResetTree(work);

    CostModel models[BEST_TRIALS];
    const uint32_t count = ListCombinations(asked_mode, asked_size, models);
    FillWindow(work, count > 1 ? BEST_TRIAL_SPAN : BEST_CHUNK);
    const CostModel model = ChooseOnTrialSpan(work, models, count);
    work->chosen_mode = model.mode;
    work->chosen_dict_size = model.dict_size;
    work->chosen_dict_bits = model.dict_bits;

    best::StartBestOutput(work);
    while (work->parse_next < work->data_end) {
        const uint32_t end = std::min(work->parse_next + BEST_CHUNK, work->data_end);
        work->parse_next = best::ParseAndWriteChunk(work, model, work->parse_next, end);
        SlideWindow(work);
        FillWindow(work, BEST_CHUNK);
    }
    best::FinishBestOutput(work);
    return RESULT_OK;
}

}  // namespace brima
