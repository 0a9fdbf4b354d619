// SPDX-License-Identifier: MIT
// Test-only inputs of many shapes for the compressor: text built from a small vocabulary,
// binary with structure (records, small alphabets), long runs, periodic patterns and plain
// random bytes, each of any size and reproducible from a seed.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace brima::test {

// A uniformly drawn number from 0 to n - 1.
inline uint32_t RandomBelow(std::mt19937& rng, uint32_t n) {
    return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng);
}

enum class InputShape { Text, Binary, Runs, Periodic, Random, SmallAlphabet };

inline const char* ShapeName(InputShape shape) {
    switch (shape) {
        case InputShape::Text: return "text";
        case InputShape::Binary: return "binary";
        case InputShape::Runs: return "runs";
        case InputShape::Periodic: return "periodic";
        case InputShape::Random: return "random";
        case InputShape::SmallAlphabet: return "small_alphabet";
    }
    return "?";
}

inline std::vector<uint8_t> MakeInput(InputShape shape, std::size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> out;
    out.reserve(size + 64);
    auto below = [&rng](uint32_t n) { return RandomBelow(rng, n); };
    switch (shape) {
        case InputShape::Text: {
            static const char* const words[] = {
                "the",   "of",  "and",    "compress", "window",   "block",    "a",        "to",
                "in",    "is",  "stream", "match",    "distance", "length",   "literal",  "code",
                "table", "for", "return", "static",   "const",    "uint32_t", "#include", "{",
                "}",     "(",   ");",     "=",        "struct",   "if",       "while",    "0x",
                "/*",    "*/",  "int",    "void",     "char",     "->"};
            constexpr uint32_t count = sizeof words / sizeof words[0];
            while (out.size() < size) {
                const std::string w = words[below(count)];
                out.insert(out.end(), w.begin(), w.end());
                const uint32_t sep = below(12);
                out.push_back(sep == 0 ? '\n' : sep == 1 ? '\t' : ' ');
                if (below(40) == 0) out.push_back(static_cast<uint8_t>('0' + below(10)));
            }
            break;
        }
        case InputShape::Binary:
            // Records of 24 bytes with a counter, a few fixed fields and some noise.
            for (uint32_t rec = 0; out.size() < size; ++rec) {
                for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(rec >> (8 * k)));
                for (int k = 0; k < 12; ++k)
                    out.push_back(static_cast<uint8_t>(k * 17 + (rec % 3)));
                for (int k = 0; k < 8; ++k) out.push_back(static_cast<uint8_t>(below(256)));
            }
            break;
        case InputShape::Runs:
            while (out.size() < size) {
                const uint8_t b = static_cast<uint8_t>(below(4) * 60);
                const uint32_t n = 1 + below(below(8) == 0 ? 2000 : 40);
                out.insert(out.end(), n, b);
            }
            break;
        case InputShape::Periodic: {
            const uint32_t period = 1 + below(700);
            std::vector<uint8_t> unit(period);
            for (auto& b : unit) b = static_cast<uint8_t>(below(256));
            while (out.size() < size) {
                out.insert(out.end(), unit.begin(), unit.end());
                if (below(5) == 0) out[out.size() - 1 - below(period)] ^= 0x5A;
            }
            break;
        }
        case InputShape::Random:
            while (out.size() < size) out.push_back(static_cast<uint8_t>(below(256)));
            break;
        case InputShape::SmallAlphabet:
            while (out.size() < size) out.push_back(static_cast<uint8_t>('a' + below(3)));
            break;
    }
    out.resize(size);
    return out;
}

inline const InputShape ALL_SHAPES[] = {InputShape::Text,   InputShape::Binary,
                                        InputShape::Runs,   InputShape::Periodic,
                                        InputShape::Random, InputShape::SmallAlphabet};

// Sizes around every block boundary the compressor has: the 4096-byte input block, the
// 516-byte look-ahead it holds back, and two blocks plus look-ahead.
inline const std::size_t BOUNDARY_SIZES[] = {0,    1,    2,    3,    515,  516,  517,
                                             4095, 4096, 4097, 4611, 4612, 4613, 8191,
                                             8192, 8193, 8707, 8708, 8709, 8710, 12289};

inline const uint32_t MODES[] = {0, 1};
inline const uint32_t DICT_SIZES[] = {1024, 2048, 4096};

}  // namespace brima::test
