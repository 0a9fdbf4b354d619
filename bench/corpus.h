// SPDX-License-Identifier: MIT
// The corpora every measurement runs on, built at run time from what every Debian machine of
// this kind has, so the figures of two machines can be compared: text (the C headers under
// /usr/include), binary (the ELF programs in /usr/bin, concatenated), incompressible bytes
// and random letters from ACGT (fixed-seed generators; the four letters are the compressor's
// hardest case: every position has many short candidates). Each is cut to exactly the size
// asked for; where a machine has too few files the set is repeated, and the make-up says so.
//
// A corpus of pieces is compressed and restored one piece per call, as many small files are:
// the text cut into pieces of 4 to 64 KiB, and into pieces of 4 KiB and of 1 byte, whose rows
// give the cost of a call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct Corpus {
    std::string name;              // "text", "exe", "random"
    std::vector<uint8_t> bytes;    // exactly the size asked for (empty if nothing was found)
    std::string make_up;           // one line: where the bytes came from
    std::vector<uint32_t> pieces;  // the bytes of each call in turn; empty: one call on all
};

Corpus MakeTextCorpus(std::size_t size);
Corpus MakeExecutableCorpus(std::size_t size);
Corpus MakeRandomCorpus(std::size_t size);
Corpus MakeAcgtCorpus(std::size_t size);
// The first `size` bytes of source in pieces of piece_min to piece_max bytes (sizes drawn
// from a fixed seed; all equal when the two are).
Corpus MakePieces(const Corpus& source, const char* name, std::size_t size, uint32_t piece_min,
                  uint32_t piece_max);

}  // namespace bench
