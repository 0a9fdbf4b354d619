// The three corpora every measurement runs on, built at run time from what every Debian
// machine of this kind has, so the figures of two machines can be compared: text (the C
// headers under /usr/include), an executable (the ELF programs in /usr/bin, concatenated) and
// incompressible bytes (a fixed-seed generator). Each is cut to exactly the size asked for;
// where a machine has too few files the set is repeated, and the make-up says so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct Corpus {
    std::string name;            // "text", "exe", "random"
    std::vector<uint8_t> bytes;  // exactly the size asked for (empty if nothing was found)
    std::string make_up;         // one line: where the bytes came from
};

Corpus MakeTextCorpus(std::size_t size);
Corpus MakeExecutableCorpus(std::size_t size);
Corpus MakeRandomCorpus(std::size_t size);

}  // namespace bench
