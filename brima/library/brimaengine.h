// SPDX-License-Identifier: MIT
/* brimaengine.h: the BRIMA compression engine for C and C++ programs.
 *
 * The same engine that the REXX functions and the `brima` command use, behind plain C calls:
 * no C++ type crosses this header, and every call reports a result number from the list
 * below (stable: numbers are never reused or renumbered). Nothing here writes a file or keeps
 * state between calls; a work area serves one call at a time, so calls on different work
 * areas may run on different threads at once.
 *
 *  - One-shot calls: brima_compress / brima_decompress between two memory buffers, with
 *    brima_compress_bound giving the largest stream that n bytes can take; brima_compress_level
 *    and brima_compress_stream_level compress at a level from 1 (fastest) to 9 (smallest).
 *  - Streaming calls: brima_compress_stream / brima_decompress_stream pull input through a
 *    read function and push output through a write function, as the engine itself does
 *    (input and output move in blocks of at most 4096 bytes).
 *  - The optional 12-byte CRC header that PKCompressFile puts in front of a stream:
 *    brima_header_write, brima_header_parse, brima_header_check, and brima_crc32.
 *
 * Work areas: fixed in size, never grown. Either the caller supplies the memory
 * (brima_*_work_size bytes, aligned as malloc aligns; it may be uninitialised), or
 * brima_*_work_create allocates one and brima_*_work_free releases it. The one-shot calls
 * accept NULL for the work area and then allocate one for the call themselves.
 */
#ifndef BRIMAENGINE_H
#define BRIMAENGINE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Marks the library's calls as its exported interface. */
#if defined(__GNUC__)
#define BRIMA_API __attribute__((visibility("default")))
#else
#define BRIMA_API
#endif

#define BRIMA_VERSION_MAJOR 1
#define BRIMA_VERSION_MINOR 0
#define BRIMA_VERSION_PATCH 0

/* Result numbers. 0 to 4 are the engine's own; the rest come from the calls of this header. */
enum brima_result {
    BRIMA_OK = 0,
    BRIMA_BAD_DICTIONARY_SIZE = 1,  /* not 1024, 2048 or 4096; or a stream's size byte not 4-6 */
    BRIMA_BAD_MODE = 2,             /* mode not BRIMA_MODE_BINARY or _TEXT; or a bad mode byte */
    BRIMA_SHORT_INPUT = 3,          /* too short to hold a stream (under 4 bytes) */
    BRIMA_TRUNCATED = 4,            /* the stream ended before its end code */
    BRIMA_OUTPUT_TOO_SMALL = 5,     /* the output buffer cannot hold the result */
    BRIMA_BAD_HEADER = 6,           /* not a CRC header of this format */
    BRIMA_CRC_MISMATCH = 7,         /* the data's CRC differs from the header's */
    BRIMA_NO_MEMORY = 8,            /* a work area could not be allocated */
    BRIMA_BAD_ARGUMENT = 9,         /* a NULL pointer where a buffer is needed */
    BRIMA_OVERLAPPING_BUFFERS = 10, /* a one-shot call's input and output share bytes */
    BRIMA_BAD_LEVEL = 11            /* a compression level not from 1 to 9 */
};

/* Literal modes: plain 8-bit literals, or the fixed literal code tuned for text. */
#define BRIMA_MODE_BINARY 0u
#define BRIMA_MODE_TEXT 1u

/* For the best compressor: choose the mode, or the dictionary size, that gives the smaller
 * stream (decided on the first 256 KiB of the input). */
#define BRIMA_MODE_AUTO 0xFFFFFFFFu
#define BRIMA_DICTIONARY_AUTO 0u

/* Compression levels, as gzip names them: 1 the fastest and largest stream, 9 the smallest
 * and slowest. Level 6, the default, is brima_compress's stream byte for byte (and
 * PKCompressFile's); 9 is the best compressor's. Every decoder reads every level. */
#define BRIMA_LEVEL_FASTEST 1
#define BRIMA_LEVEL_DEFAULT 6
#define BRIMA_LEVEL_BEST 9

/* Length of the CRC header; a header-carrying file is this header followed by a stream. */
#define BRIMA_HEADER_SIZE 12u

/* Stores up to *size bytes at buffer and returns how many it stored; 0 means no input is
 * left (the engine does not tell a read error from the end). It may store fewer than asked,
 * as read(2) on a pipe does: the calls ask again. What it leaves in *size is ignored. */
typedef uint32_t (*brima_read_fn)(uint8_t* buffer, uint32_t* size, void* user);
/* Takes *size bytes from buffer (*size may be 0). */
typedef void (*brima_write_fn)(uint8_t* buffer, uint32_t* size, void* user);

typedef struct brima_compress_work brima_compress_work;     /* opaque */
typedef struct brima_decompress_work brima_decompress_work; /* opaque */
typedef struct brima_best_work brima_best_work;             /* opaque; about 1 MiB */

/* "1.0.0", and 10000 * major + 100 * minor + patch, of the library actually loaded. */
BRIMA_API const char* brima_version(void);
BRIMA_API unsigned brima_version_number(void);

/* A short English text for a result number; "unknown result" for any other number. */
BRIMA_API const char* brima_result_text(int result);

BRIMA_API size_t brima_compress_work_size(void);
BRIMA_API size_t brima_decompress_work_size(void);
/* create: NULL when out of memory. free: NULL is fine. */
BRIMA_API brima_compress_work* brima_compress_work_create(void);
BRIMA_API brima_decompress_work* brima_decompress_work_create(void);
BRIMA_API void brima_compress_work_free(brima_compress_work* work);
BRIMA_API void brima_decompress_work_free(brima_decompress_work* work);
BRIMA_API size_t brima_best_work_size(void);
BRIMA_API brima_best_work* brima_best_work_create(void);
BRIMA_API void brima_best_work_free(brima_best_work* work);

/* Streaming: the whole stream of one input, end code included, through the caller's
 * functions. dictionary_size is 1024, 2048 or 4096 (4096 finds the most). */
BRIMA_API int brima_compress_stream(brima_read_fn read, brima_write_fn write,
                                    brima_compress_work* work, void* user, unsigned mode,
                                    unsigned dictionary_size);
/* Restores one stream; bytes after its end code are read at most a block ahead and
 * ignored. The stream's first bytes may come in as many reads as the read function needs:
 * BRIMA_SHORT_INPUT means that the input ended before 4 bytes. */
BRIMA_API int brima_decompress_stream(brima_read_fn read, brima_write_fn write,
                                      brima_decompress_work* work, void* user);
/* brima_decompress_stream on `threads` threads (0: one per processor; 1 or 2: the call above,
 * since each part of the stream is decoded twice):
 * the same result and the same bytes in the same writes, for damaged streams too. The
 * functions are called on the calling thread only, but the input is read ahead of the
 * decoding, up to about 100 KiB per thread past the stream's end (bytes after it are
 * ignored). It allocates a few MiB per thread while it runs; without them, or for a stream
 * of under 64 KiB, it is the call above. */
BRIMA_API int brima_decompress_stream_parallel(brima_read_fn read, brima_write_fn write,
                                               brima_decompress_work* work, void* user,
                                               unsigned threads);

/* The best compressor: the same stream format (every decoder reads it), the fewest bits the
 * fixed codes allow, several times slower than brima_compress_stream. mode may be
 * BRIMA_MODE_AUTO and dictionary_size BRIMA_DICTIONARY_AUTO. Its streams are not those of
 * PKCompressFile, which keeps writing the default compressor's. */
BRIMA_API int brima_compress_best_stream(brima_read_fn read, brima_write_fn write,
                                         brima_best_work* work, void* user, unsigned mode,
                                         unsigned dictionary_size);

/* Any level from BRIMA_LEVEL_FASTEST to BRIMA_LEVEL_BEST (else BRIMA_BAD_LEVEL):
 *   1-5  a greedy search capped at fewer candidates the lower the level: faster than the
 *        default, larger streams;
 *   6    brima_compress_stream's stream, byte for byte;
 *   7-8  the best compressor's optimal parse over a shallower search: between 6 and 9;
 *   9    brima_compress_best_stream's stream.
 * mode may be BRIMA_MODE_AUTO and dictionary_size BRIMA_DICTIONARY_AUTO at levels 7 to 9 only.
 * The call allocates the work area of its level (about 1 MiB at 7 to 9, under 512 KiB below)
 * and frees it before it returns; BRIMA_NO_MEMORY when it cannot be had (then neither function
 * is called). */
BRIMA_API int brima_compress_stream_level(brima_read_fn read, brima_write_fn write, void* user,
                                          unsigned mode, unsigned dictionary_size, int level);

/* The largest stream that brima_compress writes for size input bytes in the given mode
 * (the stream of incompressible input is all literals); 0 when that does not fit a size_t.
 * BRIMA_MODE_TEXT gives the larger bound, so it covers both modes. */
BRIMA_API size_t brima_compress_bound(size_t size, unsigned mode);

/* The one-shot calls below refuse an input and an output that overlap, by any byte of
 * in[0..in_size) and out[0..out_capacity), with BRIMA_OVERLAPPING_BUFFERS before they read or
 * write anything: the engine reads its input while it writes, so compressing or restoring in
 * place cannot give the right bytes. */

/* One-shot compression of in[0..in_size) into out. On BRIMA_OK, *out_size is the stream's
 * length. An out_capacity of brima_compress_bound(in_size, mode) is always enough; a
 * smaller one may give BRIMA_OUTPUT_TOO_SMALL (out then holds nothing useful). work may be
 * NULL. The stream is byte for byte what PKCompressFile and `brima` write behind the header. */
BRIMA_API int brima_compress(const void* in, size_t in_size, void* out, size_t out_capacity,
                             size_t* out_size, unsigned mode, unsigned dictionary_size,
                             brima_compress_work* work);

/* brima_compress with the best compressor; brima_compress_bound(in_size, BRIMA_MODE_TEXT)
 * is always enough, whatever mode it chooses. */
BRIMA_API int brima_compress_best(const void* in, size_t in_size, void* out, size_t out_capacity,
                                  size_t* out_size, unsigned mode, unsigned dictionary_size,
                                  brima_best_work* work);

/* brima_compress at any level (see brima_compress_stream_level);
 * brima_compress_bound(in_size, BRIMA_MODE_TEXT) is always enough. */
BRIMA_API int brima_compress_level(const void* in, size_t in_size, void* out, size_t out_capacity,
                                   size_t* out_size, unsigned mode, unsigned dictionary_size,
                                   int level);

/* One-shot restoration of the stream in in[0..in_size) into out. On BRIMA_OK, *out_size is
 * the number of bytes restored. When they do not fit, BRIMA_OUTPUT_TOO_SMALL, and *out_size
 * is out_capacity (out holds the first bytes). work may be NULL. */
BRIMA_API int brima_decompress(const void* in, size_t in_size, void* out, size_t out_capacity,
                               size_t* out_size, brima_decompress_work* work);

/* The CRC-32 of zlib, gzip and PNG, carried across calls: start with crc = 0, pass each
 * result to the next call. brima_crc32(0, "123456789", 9) is 0xCBF43926. */
BRIMA_API uint32_t brima_crc32(uint32_t crc, const void* data, size_t size);

/* The 12-byte header for data whose CRC-32 is crc, as PKCompressFile writes it. */
BRIMA_API void brima_header_write(uint32_t crc, uint8_t header[BRIMA_HEADER_SIZE]);
/* Checks that data starts with a header of this format (its two words 12 and 9) and, when
 * crc_field is not NULL, copies its four CRC bytes there. BRIMA_OK, BRIMA_SHORT_INPUT when
 * fewer than 12 bytes are given, or BRIMA_BAD_HEADER. The stream starts right behind it. */
BRIMA_API int brima_header_parse(const void* data, size_t size, uint8_t crc_field[4]);
/* BRIMA_OK when the header at data (parsed as above) was written for data of CRC-32 crc,
 * BRIMA_CRC_MISMATCH when not, or the parse's result. */
BRIMA_API int brima_header_check(const void* data, size_t size, uint32_t crc);

#ifdef __cplusplus
}
#endif

#endif /* BRIMAENGINE_H */
