// SPDX-License-Identifier: MIT
// Building the corpora: the files of a directory tree that pass a test, in path order,
// concatenated until the size is reached.
#include "bench/corpus.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <system_error>

namespace bench {
namespace {

namespace fs = std::filesystem;

// Makes reproducible test data of an exact size, each corpus with a line describing what it is
// made of. The text and executable corpora collect files with FilesUnder and join them in
// Concatenate; the random and ACGT ones draw from NextRandom, starting from one fixed seed.
// MakePieces takes the front of a finished corpus and adds a list of piece lengths. When there is
// too little data the bytes are left empty, which callers can test for.
constexpr const char* TEXT_ROOT = "/usr/include";
constexpr const char* EXECUTABLE_ROOT = "/usr/bin";
constexpr uint64_t RANDOM_SEED = 0x5EED0F00DCAFEBABull;

// Regular files (no symbolic links) under root that pass keep, sorted by path.
std::vector<fs::path> FilesUnder(const fs::path& root, bool recursive,
                                 const std::function<bool(const fs::path&)>& keep) {
    std::vector<fs::path> files;
    std::error_code ec;
    auto take = [&](const fs::directory_entry& e) {
        std::error_code ec2;
        // The type is checked before keep runs, so a filter that opens the file, such as
        // StartsWithElfMagic, is never handed a pipe or device. Skipping links avoids counting a
        // program again under its other names.
        if (e.is_symlink(ec2) || !e.is_regular_file(ec2)) return;
        if (keep(e.path())) files.push_back(e.path());
    };
    if (recursive) {
        for (auto it = fs::recursive_directory_iterator(
                 root, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            take(*it);
    } else {
        for (auto it = fs::directory_iterator(root, ec); !ec && it != fs::directory_iterator();
             it.increment(ec))
            take(*it);
    }
    // Directory order is unspecified, so sorting is what makes the same tree give the same corpus.
    std::sort(files.begin(), files.end());
    return files;
}

// A file that cannot be opened gives an empty vector, which Concatenate passes over.
std::vector<uint8_t> ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

bool StartsWithElfMagic(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    // A file shorter than four bytes fails the read and is not taken for a program.
    return in.read(magic, 4) && magic[0] == 0x7F && magic[1] == 'E' && magic[2] == 'L' &&
           magic[3] == 'F';
}

// Concatenates the files, in order and again from the first if needed, up to size bytes.
Corpus Concatenate(const char* name, const std::vector<fs::path>& files, std::size_t size,
                   const char* what) {
    Corpus c;
    c.name = name;
    c.bytes.reserve(size);
    std::size_t files_used = 0, rounds = 0;
    // Goes over the list as often as needed. With 3 MiB of files and a size of 8 MiB the corpus
    // reaches 3, 6 and then 8 MiB, the third round being cut off part way, and the description
    // says 3 rounds.
    while (c.bytes.size() < size && !files.empty()) {
        ++rounds;
        const std::size_t before = c.bytes.size();
        for (const auto& f : files) {
            if (c.bytes.size() >= size) break;
            const auto data = ReadWhole(f);
            // Cuts the last file so the corpus ends at exactly size bytes.
            const std::size_t take = std::min(data.size(), size - c.bytes.size());
            c.bytes.insert(c.bytes.end(), data.begin(), data.begin() + static_cast<long>(take));
            if (rounds == 1) ++files_used;
        }
        // Without this check, a list of files that yield no bytes would loop for ever.
        if (c.bytes.size() == before) break;  // every file empty or unreadable
    }
    char line[256];
    if (c.bytes.size() < size) {
        std::snprintf(line, sizeof line, "only %zu bytes found in %zu %s", c.bytes.size(),
                      files.size(), what);
        // A partial corpus is dropped, not measured, because its figures would not be comparable;
        // the description keeps the number of bytes found.
        c.bytes.clear();
    } else if (rounds > 1) {
        std::snprintf(line, sizeof line,
                      "%.1f MiB: all %zu %s in path order, repeated (%zu rounds)",
                      static_cast<double>(size) / (1 << 20), files.size(), what, rounds);
    } else {
        std::snprintf(line, sizeof line, "%.1f MiB: the first %zu of %zu %s in path order",
                      static_cast<double>(size) / (1 << 20), files_used, files.size(), what);
    }
    c.make_up = line;
    return c;
}

// splitmix64: every output bit passes the usual tests of randomness; no compressor finds
// structure in it.
uint64_t NextRandom(uint64_t& state) {
    // The state advances by an odd constant, so it passes through all 2^64 values before
    // repeating. It is the caller's variable, and the same start always gives the same sequence.
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

Corpus MakeTextCorpus(std::size_t size) {
    const auto files =
        FilesUnder(TEXT_ROOT, true, [](const fs::path& p) { return p.extension() == ".h"; });
    return Concatenate("text", files, size, "C headers (*.h) under /usr/include");
}

Corpus MakeExecutableCorpus(std::size_t size) {
    const auto files = FilesUnder(EXECUTABLE_ROOT, false, StartsWithElfMagic);
    return Concatenate("binary", files, size, "ELF programs in /usr/bin");
}

Corpus MakeRandomCorpus(std::size_t size) {
    Corpus c;
    c.name = "random";
    c.bytes.resize(size);
    uint64_t state = RANDOM_SEED;
    for (std::size_t i = 0; i < size; i += 8) {
        const uint64_t z = NextRandom(state);
        // Spreads each 64-bit number over eight bytes, lowest first, by shifting, so the result
        // does not depend on the machine's byte order. The test on i + k cuts the last group when
        // size is not a multiple of 8.
        for (std::size_t k = 0; k < 8 && i + k < size; ++k)
            c.bytes[i + k] = static_cast<uint8_t>(z >> (8 * k));
    }
    char line[128];
    std::snprintf(line, sizeof line, "%.1f MiB: splitmix64 from the fixed seed %#llx",
                  static_cast<double>(size) / (1 << 20),
                  static_cast<unsigned long long>(RANDOM_SEED));
    c.make_up = line;
    return c;
}

Corpus MakeAcgtCorpus(std::size_t size) {
    Corpus c;
    c.name = "acgt";
    c.bytes.resize(size);
    uint64_t state = RANDOM_SEED;
    // Each letter uses two bits, so one number supplies 32 letters. If its low four bits are 1101,
    // the first letter is index 1, C, and the second index 3, T. Four equally likely letters carry
    // two bits each, so coding can bring the data down to about a quarter but hardly below.
    for (std::size_t i = 0; i < size; i += 32) {
        const uint64_t z = NextRandom(state);
        for (std::size_t k = 0; k < 32 && i + k < size; ++k)
            c.bytes[i + k] = "ACGT"[(z >> (2 * k)) & 3];
    }
    char line[128];
    std::snprintf(
        line, sizeof line, "%.1f MiB: the letters ACGT at random (splitmix64, seed %#llx)",
        static_cast<double>(size) / (1 << 20), static_cast<unsigned long long>(RANDOM_SEED));
    c.make_up = line;
    return c;
}

// The lengths in pieces add up to exactly size. piece_min must be at least 1 and no greater than
// piece_max.
Corpus MakePieces(const Corpus& source, const char* name, std::size_t size, uint32_t piece_min,
                  uint32_t piece_max) {
    Corpus c;
    c.name = name;
    // Returns with no bytes and no pieces when the source is too short, as it is when its own
    // files were not found.
    if (source.bytes.size() < size) return c;
    c.bytes.assign(source.bytes.begin(), source.bytes.begin() + static_cast<long>(size));
    uint64_t state = RANDOM_SEED;
    for (std::size_t at = 0; at < size;) {
        // Both ends are included: 4096 to 65536 gives 61441 possible lengths, and equal bounds
        // give a span of 1, so the remainder is 0 and each draw is piece_min.
        const uint32_t span = piece_max - piece_min + 1;
        const uint32_t want = piece_min + static_cast<uint32_t>(NextRandom(state) % span);
        // The last piece is cut to what remains, so it alone may be shorter than piece_min.
        const uint32_t piece = static_cast<uint32_t>(std::min<std::size_t>(want, size - at));
        c.pieces.push_back(piece);
        at += piece;
    }
    char line[160];
    std::snprintf(line, sizeof line,
                  "%.2f MiB of %s in %zu pieces of %u to %u bytes, one call each",
                  static_cast<double>(size) / (1 << 20), source.name.c_str(), c.pieces.size(),
                  piece_min, piece_max);
    c.make_up = line;
    return c;
}

}  // namespace bench
