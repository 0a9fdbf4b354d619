// SPDX-License-Identifier: MIT
// The optimal parse's match finder: a binary tree of suffixes per byte pair, over the last
// BEST_MAX_DISTANCE positions.
//
// What it does. Every position is inserted once, in order, into the tree of its first two
// bytes; the same walk that inserts it lists its matches. The tree is a binary search tree by
// the bytes from each position on and a heap by position: the newest position is the root,
// and every node's subtrees hold only older ones. Inserting splits the tree along the walk
// into the new root's two subtrees. Walking from the root meets older and older candidates;
// each one that matches more bytes than all before it is listed, so the list has strictly
// growing lengths and distances. For every length L it gives the nearest candidate matching
// at least L bytes: the candidates matching L bytes are neighbours in the tree's order around
// the new position, and the newest of them lies on the walk. Since the distance codes never
// get shorter as the distance grows, that nearest candidate is also the cheapest one for L,
// which is all the parse needs.
//
// Why it is fast. One walk per position finds every useful length, where hash chains would
// visit every older position with the same bytes. The two known prefix lengths (of the
// greatest smaller and the least greater candidate so far) let each comparison start behind
// the bytes already known to agree, and comparisons run 8 bytes at a time. A match that
// reaches the limit replaces its candidate in the tree (the new position is nearer and
// matches as far), which keeps runs of one byte value from making the tree deep. A walk stops
// after BEST_TREE_DEPTH nodes; on ordinary data it ends long before.
#pragma once

#include <cstdint>

#include "brima/engine/compress/compress_best.h"

namespace brima::best {

// Nodes looked at per position at most.
inline constexpr uint32_t BEST_TREE_DEPTH = 1024;

struct Match {
    uint16_t length;    // 2..518
    uint16_t distance;  // 1..BEST_MAX_DISTANCE
};
// One entry per listed length at most.
inline constexpr uint32_t MAX_MATCHES = BEST_MAX_COPY;

// Tree positions start above the farthest reach, so position 0 ("none") is always out of it.
inline constexpr uint32_t TREE_FIRST_ORIGIN = BEST_MAX_DISTANCE + 1;

// Empties the trees.
void ResetTree(CompressBestWork* work);

// Inserts window offset at and lists its matches, lengths at most limit (2 to 518; the bytes
// at..at+limit-1 must be data). Returns how many entries it wrote to matches.
uint32_t InsertAndFindMatches(CompressBestWork* work, uint32_t at, uint32_t limit, Match* matches);

// Keeps tree positions far from overflow: called when window_origin has grown large, it
// lowers window_origin and every position in the trees by the same whole number of
// BEST_TREE_SLOTS (a node's slot is its position modulo that), leaving window_origin below
// TREE_FIRST_ORIGIN + BEST_TREE_SLOTS; positions lowered to 0 or less become "none".
void RebaseTree(CompressBestWork* work);
// window_origin above this gets the rebase.
inline constexpr uint32_t REBASE_ABOVE = 0x80000000u;

}  // namespace brima::best
