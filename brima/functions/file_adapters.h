// The two adapters through which the engine reads one open file and writes another, and the
// context they share. The adapter on the uncompressed side folds every byte it moves into the
// running CRC-32, so when the engine returns the register covers exactly the uncompressed
// bytes in stream order.
//
// The engine cannot hear of I/O errors (its callbacks return counts only), so the adapters
// remember them in the context; the working functions turn them into results afterwards, and
// a failed transfer is never reported as success.
#pragma once

#include <cstdint>
#include <cstdio>

namespace brima {

struct FileCallbackContext {
    uint32_t crc_over_input;  // non-zero: CRC over bytes read from source; zero: over bytes written
    std::FILE* source;        // open for reading; opened and closed by the caller of the engine
    std::FILE* destination;   // open for writing when WriteDestination is called; opened (by
                              // the file job, at its first byte) and closed outside the adapters
    uint32_t crc;             // running register: started at CRC32_START, inverted after the run
    bool read_failed;         // a read of source failed (not its end)
    bool write_failed;        // a write to destination was short; later writes are skipped
    int read_error;           // errno of the failed read (0 when none, or none was given)
    int write_error;          // errno of the failed write (0 when none, or none was given)
};

// ReadFunc: one block read of up to *size bytes; returns the count delivered (0 at the end).
uint32_t ReadSource(uint8_t* buffer, uint32_t* size, void* context);
// WriteFunc: one block write of *size bytes.
void WriteDestination(uint8_t* buffer, uint32_t* size, void* context);

}  // namespace brima
