# SPDX-License-Identifier: MIT
"""Round trips through brima: files of many sizes (empty, around the engine's 2048- and
4096-byte blocks and its 4096-byte dictionary, and a few megabytes) and kinds, under every combination
of header, mode and dictionary size, come back byte for byte; the header's fields and stream
bytes are as documented, and the header's CRC is the data's."""

from harness import HEADER_WORDS, crc32, crc_field, read, sample, setup, write

env, check = setup(__doc__)

sizes = [0, 1, 2, 3, 4, 5, 100, 2047, 2048, 2049, 4095, 4096, 4097, 8191, 8192, 8193, 12289,
         100000]
inputs = [('text', size) for size in sizes]
inputs += [('random', 5000), ('random', 262147), ('zeros', 1), ('zeros', 70000),
           ('mixed', 3 * 1024 * 1024 + 11), ('text', 2 * 1024 * 1024)]
dictionary_bytes = {1024: 4, 2048: 5, 4096: 6}
combinations = [(header, binary, dictionary) for header in (True, False)
                for binary in (False, True) for dictionary in (1024, 2048, 4096)]

for kind, size in inputs:
    data = sample(kind, size, 7)
    name = '%s-%d' % (kind, size)
    write(name, data)
    crc = crc32(data)
    for header, binary, dictionary in combinations:
        options = ([] if header else ['-n']) + (['-b'] if binary else [])
        options += ['-D', str(dictionary)]
        what = '%s %s' % (name, ' '.join(options))
        c = env.brima('-f', *options, '-o', name + '.cmp', name)
        d = env.brima('-df', *([] if header else ['-n']), '-o', name + '.out', name + '.cmp')
        packed = read(name + '.cmp')
        check.equal(what + ': statuses', (c.returncode, d.returncode), (0, 0))
        check.holds(what + ': restored byte for byte', read(name + '.out') == data)
        stream = packed[12:] if header else packed
        if header:
            check.equal(what + ': header', packed[:12], HEADER_WORDS + crc_field(crc))
        check.equal(what + ': mode and dictionary bytes', stream[:2],
                    bytes([0 if binary else 1, dictionary_bytes[dictionary]]))
    r = env.brima('--crc', name)
    check.equal(name + ': crc command', r.stdout, ('%08x  %s\n' % (crc, name)).encode())

check.finish()
