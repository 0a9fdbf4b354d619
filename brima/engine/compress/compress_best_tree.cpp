// SPDX-License-Identifier: MIT
// The binary-tree match finder of the optimal parse (see compress_best_tree.h).
#include "brima/engine/compress/compress_best_tree.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace brima::best {
namespace {

constexpr uint32_t SLOT_MASK = BEST_TREE_SLOTS - 1;
static_assert((BEST_TREE_SLOTS & SLOT_MASK) == 0, "slots index by a mask");

// How many of the bytes from known up to limit agree at a and b (known of them already do).
inline uint32_t CommonLength(const uint8_t* a, const uint8_t* b, uint32_t known, uint32_t limit) {
    uint32_t n = known;
    while (n < limit) {
        uint64_t x, y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        const uint64_t diff = x ^ y;
        if (diff != 0) {
            n += static_cast<uint32_t>(__builtin_ctzll(diff)) / 8;  // little-endian: first byte low
            break;
        }
        n += 8;
    }
    return std::min(n, limit);
}

}  // namespace

void ResetTree(CompressBestWork* work) {
    std::fill(std::begin(work->tree_root), std::end(work->tree_root), 0u);
    // Unreachable until written, but RebaseTree walks them all.
    std::fill(std::begin(work->tree_children), std::end(work->tree_children), 0u);
}

uint32_t InsertAndFindMatches(CompressBestWork* work, uint32_t at, uint32_t limit, Match* matches) {
    const uint8_t* here = work->window + at;
    const uint32_t pos = work->window_origin + at;
    uint32_t* root = &work->tree_root[here[0] | (here[1] << 8)];
    uint32_t node = *root;
    *root = pos;

    uint32_t* children = work->tree_children;
    // Where the next candidate known to be smaller (greater) than here gets linked, and how
    // many bytes every candidate that can still be met shares with here on that side.
    uint32_t* smaller_link = &children[2 * (pos & SLOT_MASK)];
    uint32_t* greater_link = smaller_link + 1;
    uint32_t smaller_known = 2;  // one tree per byte pair: the first two bytes agree
    uint32_t greater_known = 2;

    uint32_t count = 0;
    uint32_t longest = 1;
    for (uint32_t depth = work->tree_depth;; --depth) {
        const uint32_t distance = pos - node;
        if (distance > BEST_MAX_DISTANCE || depth == 0) {
            *smaller_link = 0;
            *greater_link = 0;
            break;
        }
        const uint8_t* there = here - distance;
        uint32_t* node_children = &children[2 * (node & SLOT_MASK)];
        const uint32_t length =
            CommonLength(there, here, std::min(smaller_known, greater_known), limit);
        if (length > longest) {
            longest = length;
            matches[count++] =
                Match{static_cast<uint16_t>(length), static_cast<uint16_t>(distance)};
        }
        if (length == limit) {
            // Nearer and as long: here takes the candidate's place and its subtrees.
            *smaller_link = node_children[0];
            *greater_link = node_children[1];
            break;
        }
        if (there[length] < here[length]) {
            *smaller_link = node;
            smaller_link = &node_children[1];
            node = *smaller_link;
            smaller_known = length;
        } else {
            *greater_link = node;
            greater_link = &node_children[0];
            node = *greater_link;
            greater_known = length;
        }
    }
    return count;
}

void RebaseTree(CompressBestWork* work) {
    // A whole number of slot rounds, so every node keeps its slot.
    const uint32_t by = (work->window_origin - TREE_FIRST_ORIGIN) & ~SLOT_MASK;
    auto lower = [by](uint32_t& p) { p = p > by ? p - by : 0; };
    std::for_each(std::begin(work->tree_root), std::end(work->tree_root), lower);
    std::for_each(std::begin(work->tree_children), std::end(work->tree_children), lower);
    work->window_origin -= by;
}

}  // namespace brima::best
