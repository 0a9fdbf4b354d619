#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the known streams in tests/format/fixtures/ and checks them.

The streams pin the format's fixed codes without trusting the engine's tables: the code
lengths are transcribed here a second time, in rows as the format lays them out, the code
values are assigned by this script's own reading of the format's rule, and the bits are
packed by its own writer. Every fixture is then decoded again by the small decoder below and
compared with the tokens and bytes it was built from, so a fixture that is checked in is one
that this script, on its own, reads back.

Each fixture is two files, NAME.stream (the compressed stream) and NAME.raw (the bytes it
decodes to), and one line in MANIFEST:

    NAME DIRECTIONS  what it covers

DIRECTIONS is "decode" (decoding the stream must give the raw bytes) or "decode,compress"
(also: compressing the raw bytes in the stream's mode and dictionary size must give exactly
the stream). The second is claimed only where the compressor has no choice: no input at all,
inputs in which no pair of bytes occurs twice (all literals), and inputs in which every pair
that occurs twice lies in one deliberate repeat, so that the one match there is is the copy
written.

Run it from anywhere: python3 tests/format/make_fixtures.py [--check]
With --check it writes nothing and fails when the files on disk differ from what it builds.
Standard library only.
"""

import os
import random
import sys

# --- The three code-length tables, transcribed from the format's description ----------------

# Literal code lengths (text mode), one row per high hexadecimal digit of the byte value.
LITERAL_ROWS = """
    11 12 12 12 12 12 12 12 12  8  7 12 12  7 12 12
    12 12 12 12 12 12 12 12 12 12 13 12 12 12 12 12
     4 10  8 12 10 12 10  8  7  7  8  9  7  6  7  8
     7  6  7  7  7  7  8  7  7  8  8 12 11  7  9 11
    12  6  7  6  6  5  7  8  8  6 11  9  6  7  6  6
     7 11  6  6  6  7  9  8  9  9 11  8 11  9 12  8
    12  5  6  6  6  5  6  6  6  5 11  7  5  6  5  5
     6 10  5  5  5  5  8  7  8  8 10 11 11 12 12 12
    13 13 13 13 13 13 13 13 13 13 13 13 13 13 13 13
    13 13 13 13 13 13 13 13 13 13 13 13 13 13 13 13
    13 13 13 13 13 13 13 13 13 13 13 13 13 13 13 13
    12 12 12 12 12 12 12 12 12 12 12 12 12 12 12 12
    12 12 12 12 12 12 12 12 12 12 12 12 12 12 12 12
    12 12 12 12 12 12 12 12 12 12 12 12 12 12 12 12
    13 12 13 13 13 12 13 13 13 12 13 13 13 13 12 13
    13 13 12 12 12 13 13 13 13 13 13 13 13 13 13 13
"""

# Copy-length groups: (code length, extra bits, first copy length of the group).
LENGTH_GROUPS = [
    (3, 0, 2), (2, 0, 3), (3, 0, 4), (3, 0, 5),
    (4, 0, 6), (4, 0, 7), (4, 0, 8), (5, 0, 9),
    (5, 1, 10), (5, 2, 12), (5, 3, 16), (6, 4, 24),
    (6, 5, 40), (6, 6, 72), (7, 7, 136), (7, 8, 264),
]

# Distance high part u = 0..63: runs of (code length, how many consecutive u have it).
DISTANCE_RUNS = [(2, 1), (4, 2), (5, 4), (6, 15), (7, 26), (8, 16)]


def literal_lengths():
    values = [int(x) for x in LITERAL_ROWS.split()]
    assert len(values) == 256
    return values


def distance_lengths():
    values = []
    for length, count in DISTANCE_RUNS:
        values += [length] * count
    assert len(values) == 64
    return values


def assign_codes(lengths):
    """The format's rule: symbols by falling length, higher symbol first among equals; each
    code is the one before plus one, moved down by the drop in length; the value kept is the
    code read backwards over its length, so that its first bit is bit 0."""
    order = sorted(range(len(lengths)), key=lambda s: (-lengths[s], -s))
    codes = [0] * len(lengths)
    code = None
    previous = None
    for s in order:
        n = lengths[s]
        if code is None:
            code = 0
        else:
            code = (code + 1) >> (previous - n)
        previous = n
        bits = format(code, "0%db" % n)
        codes[s] = int(bits[::-1], 2)
    return codes


def check_complete(lengths):
    """A complete prefix code: the Kraft sum is exactly one."""
    longest = max(lengths)
    assert sum(1 << (longest - n) for n in lengths) == 1 << longest


LIT_LEN = literal_lengths()
LIT_CODE = assign_codes(LIT_LEN)
GRP_LEN = [g[0] for g in LENGTH_GROUPS]
GRP_CODE = assign_codes(GRP_LEN)
GRP_EXTRA = [g[1] for g in LENGTH_GROUPS]
GRP_FIRST = [g[2] for g in LENGTH_GROUPS]
DST_LEN = distance_lengths()
DST_CODE = assign_codes(DST_LEN)

for table in (LIT_LEN, GRP_LEN, DST_LEN):
    check_complete(table)
# The groups follow one another without a gap; the last one's top value is the end code.
for i in range(15):
    assert GRP_FIRST[i] + (1 << GRP_EXTRA[i]) == GRP_FIRST[i + 1]
assert GRP_FIRST[15] + 255 == 519
# The values the format's description gives for the rule's results.
assert GRP_CODE == [0x05, 0x03, 0x01, 0x06, 0x0A, 0x02, 0x0C, 0x14,
                    0x04, 0x18, 0x08, 0x30, 0x10, 0x20, 0x40, 0x00]
assert DST_CODE[:16] == [0x03, 0x0D, 0x05, 0x19, 0x09, 0x11, 0x01, 0x3E,
                         0x1E, 0x2E, 0x0E, 0x36, 0x16, 0x26, 0x06, 0x3A]
assert DST_CODE[48:] == [0xF0, 0x70, 0xB0, 0x30, 0xD0, 0x50, 0x90, 0x10,
                         0xE0, 0x60, 0xA0, 0x20, 0xC0, 0x40, 0x80, 0x00]
for byte, code in [(0x00, 0x0490), (0x09, 0x00B8), (0x0A, 0x0062), (0x0D, 0x0022),
                   (0x20, 0x000F), (0x30, 0x005C), (0x41, 0x0031), (0x61, 0x0007),
                   (0x65, 0x001B), (0x74, 0x0005), (0x7F, 0x03A0), (0x80, 0x0240),
                   (0xFF, 0x0000)]:
    assert LIT_CODE[byte] == code, hex(byte)

MODE_BINARY, MODE_TEXT = 0, 1
END_GROUP, END_EXTRA = 15, 255

# --- Writing -------------------------------------------------------------------------------


class Bits:
    """Packs fields least significant bit first into bytes, the first bit into bit 0."""

    def __init__(self):
        self.out = bytearray()
        self.used = 0  # bits used in the last byte of out (0 when it is full or absent)

    def put(self, value, n):
        for k in range(n):
            if self.used == 0:
                self.out.append(0)
            if (value >> k) & 1:
                self.out[-1] |= 1 << self.used
            self.used = (self.used + 1) % 8

    def size(self):
        return len(self.out) * 8 - ((8 - self.used) % 8)


def group_of(length):
    return max(i for i in range(16) if GRP_FIRST[i] <= length)


def encode(mode, dict_bits, tokens):
    """tokens: ("lit", byte) or ("copy", length, distance), then the end code is added."""
    bits = Bits()
    for t in tokens:
        if t[0] == "lit":
            bits.put(0, 1)
            if mode == MODE_TEXT:
                bits.put(LIT_CODE[t[1]], LIT_LEN[t[1]])
            else:
                bits.put(t[1], 8)
        else:
            _, length, distance = t
            i = group_of(length)
            bits.put(1, 1)
            bits.put(GRP_CODE[i], GRP_LEN[i])
            bits.put(length - GRP_FIRST[i], GRP_EXTRA[i])
            low = 2 if length == 2 else dict_bits
            value = distance - 1
            assert 0 <= value >> low < 64, t
            bits.put(DST_CODE[value >> low], DST_LEN[value >> low])
            bits.put(value & ((1 << low) - 1), low)
    bits.put(1, 1)
    bits.put(GRP_CODE[END_GROUP], GRP_LEN[END_GROUP])
    bits.put(END_EXTRA, GRP_EXTRA[END_GROUP])
    return bytes([mode, dict_bits]) + bytes(bits.out)


# --- Reading: a decoder of its own, bit by bit, to check what was written -------------------


def decode(stream):
    """Returns (tokens, output). Codes are matched one bit at a time against the tables. A
    copy reaching before the first byte is refused here: no fixture needs one."""
    mode, dict_bits = stream[0], stream[1]
    assert mode in (MODE_BINARY, MODE_TEXT) and dict_bits in (4, 5, 6)
    total = (len(stream) - 2) * 8
    at = [0]

    def bit():
        assert at[0] < total, "stream ends inside a token"
        b = (stream[2 + at[0] // 8] >> (at[0] % 8)) & 1
        at[0] += 1
        return b

    def field(n):
        return sum(bit() << k for k in range(n))

    def code(lengths, codes):
        value, n = 0, 0
        while True:
            value |= bit() << n
            n += 1
            found = [s for s in range(len(lengths)) if lengths[s] == n and codes[s] == value]
            if found:
                return found[0]

    tokens, out = [], bytearray()
    while True:
        if bit() == 0:
            b = code(LIT_LEN, LIT_CODE) if mode == MODE_TEXT else field(8)
            tokens.append(("lit", b))
            out.append(b)
            continue
        i = code(GRP_LEN, GRP_CODE)
        e = field(GRP_EXTRA[i])
        if i == END_GROUP and e == END_EXTRA:
            break
        length = GRP_FIRST[i] + e
        low = 2 if length == 2 else dict_bits
        u = code(DST_LEN, DST_CODE)
        distance = ((u << low) | field(low)) + 1
        assert distance <= len(out), "copy before the first byte"
        for _ in range(length):
            out.append(out[-distance])
        tokens.append(("copy", length, distance))
    # The rest of the last byte is zero and nothing follows the end code.
    while at[0] % 8:
        assert bit() == 0, "padding not zero"
    assert at[0] == total, "bytes after the end code"
    return tokens, bytes(out)


# --- Inputs whose matches are forced ----------------------------------------------------------


class ForcedInput:
    """Builds an input, and its tokens, in which every pair of bytes that occurs twice lies in a
    deliberate repeat of earlier bytes; fresh bytes never complete a pair seen before. So at
    the start of a repeat the one candidate is its source, and elsewhere there is none."""

    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.data = bytearray()
        self.tokens = []
        self.pairs = set()
        self.repeated = set()  # offsets that are a repeat's source or a repeat

    def _pair_is_new(self, b):
        return not self.data or (self.data[-1], b) not in self.pairs

    def _append(self, b):
        if self.data:
            self.pairs.add((self.data[-1], b))
        self.data.append(b)

    def fresh(self, count, avoid_next=None):
        """count literal bytes, none closing a pair already seen."""
        for _ in range(count):
            while True:
                b = self.rng.randrange(256)
                if self._pair_is_new(b) and b != avoid_next:
                    break
            self._append(b)
            self.tokens.append(("lit", b))

    def repeat(self, length, distance):
        """A literal, then a copy of length bytes from distance back (counted from the copy's
        first byte). The source must be fresh bytes; the literal opens a new pair with the
        source's first byte, so the match neither starts a byte early nor has a rival."""
        at = len(self.data) + 1
        start = at - distance
        assert start >= 1 and distance >= length + 1
        assert not self.source_is_taken(length, distance)
        first = self.data[start]
        while True:
            b = self.rng.randrange(256)
            if self._pair_is_new(b) and (b, first) not in self.pairs and b != self.data[start - 1]:
                break
        self._append(b)
        self.tokens.append(("lit", b))
        self.repeated.update(range(start, start + length))
        self.repeated.update(range(at, at + length))
        for k in range(length):
            self._append(self.data[start + k])
        self.tokens.append(("copy", length, distance))
        # The next fresh byte must not continue the match.
        self.fresh(1, avoid_next=self.data[start + length])

    def source_is_taken(self, length, distance):
        start = len(self.data) + 1 - distance
        return any(k in self.repeated for k in range(start - 1, start + length + 1))

    def check(self):
        seen = {}
        for k in range(len(self.data) - 1):
            seen.setdefault((self.data[k], self.data[k + 1]), []).append(k)
        for pair, where in seen.items():
            if len(where) > 1:
                assert len(where) == 2 and all(k in self.repeated and k + 1 in self.repeated
                                               for k in where), pair


# --- The fixtures ----------------------------------------------------------------------------

# Smallest and largest copy length of every group; the compressor sends at most 516.
LENGTH_EDGES = sorted({GRP_FIRST[i] for i in range(16)} |
                      {GRP_FIRST[i] + (1 << GRP_EXTRA[i]) - 1 for i in range(15)} |
                      {GRP_FIRST[15] + 254, 516})
LONGEST_SENT = 516


def history(seed, count):
    rng = random.Random(seed)
    return [("lit", rng.randrange(256)) for _ in range(count)]


def fixtures():
    """Yields (name, directions, description, mode, dict_bits, tokens)."""
    for mode, dict_bits, order in [(MODE_TEXT, 6, range(256)), (MODE_BINARY, 4, range(256)),
                                   (MODE_TEXT, 5, range(255, -1, -1))]:
        kind = "text" if mode == MODE_TEXT else "binary"
        way = "ascending" if order[0] == 0 else "descending"
        yield ("literals_%s_%s_dict%d" % (kind, way, dict_bits), "decode,compress",
               "every literal in %s mode, %s, dictionary byte %d" % (kind, way, dict_bits),
               mode, dict_bits, [("lit", b) for b in order])

    for mode, dict_bits in [(MODE_BINARY, 4), (MODE_TEXT, 5), (MODE_BINARY, 6)]:
        yield ("empty_%s_dict%d" % ("text" if mode else "binary", dict_bits), "decode,compress",
               "the empty stream: the end code alone", mode, dict_bits, [])

    # Every length group at its smallest and largest extra value, each copy the only match.
    for mode, dict_bits in [(MODE_BINARY, 6), (MODE_TEXT, 4)]:
        built = ForcedInput(seed=11 + mode)
        built.fresh(3)
        for length in LENGTH_EDGES:
            if length > LONGEST_SENT:
                continue
            built.fresh(length)
            built.repeat(length, length + 1)
            built.fresh(2)
        built.check()
        kind = "text" if mode else "binary"
        yield ("lengths_forced_%s_dict%d" % (kind, dict_bits), "decode,compress",
               "every length group at its smallest and largest extra value up to 516",
               mode, dict_bits, built.tokens)

    # The lengths the compressor never sends (517, 518), and the end code's neighbours.
    tokens = history(21, 600)
    for length in (264, 517, 518, 517):
        tokens.append(("copy", length, 513))
        tokens += history(length, 3)
    yield ("lengths_longest_text_dict5", "decode",
           "copies of 517 and 518 bytes (group 15's largest extra values)",
           MODE_TEXT, 5, tokens)

    # Every distance high part with 2 low bits (copies of 2) and with the dictionary's low
    # bits (copies of 3), the low part at both ends; forced with the 1024-byte dictionary.
    for mode in (MODE_BINARY, MODE_TEXT):
        built = ForcedInput(seed=31 + mode)
        built.fresh(1100)
        for u in range(64):
            for low_bits, length in ((2, 2), (4, 3)):
                for low in (0, (1 << low_bits) - 1):
                    distance = (u << low_bits | low) + 1
                    if distance < length + 1 or distance > 1023:
                        continue
                    # The source must be fresh bytes: move on until it is.
                    while built.source_is_taken(length, distance):
                        built.fresh(1)
                    built.repeat(length, distance)
                    built.fresh(1)
        built.check()
        kind = "text" if mode else "binary"
        yield ("distances_forced_%s_dict4" % kind, "decode,compress",
               "every distance high part, 2-bit and 4-bit low parts, each copy the only match",
               mode, 4, built.tokens)

    # The same for the 2048- and 4096-byte dictionaries' low parts, decode only.
    for mode, dict_bits in [(MODE_TEXT, 5), (MODE_BINARY, 6)]:
        tokens = history(41 + dict_bits, 4200)
        for u in range(64):
            for low in (0, (1 << dict_bits) - 1):
                distance = (u << dict_bits | low) + 1
                if distance <= 4200:
                    tokens.append(("copy", 3, distance))
            tokens.append(("copy", 2, (u << 2 | 3) + 1))
            tokens.append(("lit", u))
        kind = "text" if mode else "binary"
        yield ("distances_%s_dict%d" % (kind, dict_bits), "decode",
               "every distance high part with %d-bit and 2-bit low parts" % dict_bits,
               mode, dict_bits, tokens)


def check_coverage(all_fixtures):
    """Every literal in both modes, every length edge, every distance high part under 2 low
    bits and under each dictionary's low bits, all three dictionary sizes."""
    literals = {MODE_BINARY: set(), MODE_TEXT: set()}
    lengths, high_parts, dict_sizes = set(), set(), set()
    for _, _, _, mode, dict_bits, tokens in all_fixtures:
        dict_sizes.add(dict_bits)
        for t in tokens:
            if t[0] == "lit":
                literals[mode].add(t[1])
                continue
            low = 2 if t[1] == 2 else dict_bits
            lengths.add(t[1])
            high_parts.add((low, (t[2] - 1) >> low))
    assert literals[MODE_BINARY] == literals[MODE_TEXT] == set(range(256))
    assert lengths >= set(LENGTH_EDGES)
    assert high_parts >= {(low, u) for low in (2, 4, 5, 6) for u in range(64)}
    assert dict_sizes == {4, 5, 6}


def build():
    files = {}
    manifest = []
    all_fixtures = list(fixtures())
    check_coverage(all_fixtures)
    for name, directions, description, mode, dict_bits, tokens in all_fixtures:
        stream = encode(mode, dict_bits, tokens)
        got_tokens, raw = decode(stream)
        assert got_tokens == tokens, name
        if "compress" in directions:
            # A forced input holds exactly the bytes its tokens stand for.
            assert all(t[0] == "lit" or 2 <= t[1] <= LONGEST_SENT for t in tokens), name
        files[name + ".stream"] = stream
        files[name + ".raw"] = raw
        manifest.append("%s %s  %s" % (name, directions, description))
    files["MANIFEST"] = ("# name directions  what the fixture covers\n" +
                         "\n".join(manifest) + "\n").encode()
    return files


def main():
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")
    files = build()
    if "--check" in sys.argv[1:]:
        bad = [n for n, content in files.items()
               if not os.path.exists(os.path.join(here, n))
               or open(os.path.join(here, n), "rb").read() != content]
        for n in bad:
            print("differs:", n)
        print("%d fixture files, %d differ" % (len(files), len(bad)))
        return 1 if bad else 0
    os.makedirs(here, exist_ok=True)
    for n, content in files.items():
        with open(os.path.join(here, n), "wb") as f:
            f.write(content)
    print("wrote %d files to %s" % (len(files), here))
    return 0


if __name__ == "__main__":
    sys.exit(main())
