/* SPDX-License-Identifier: MIT */
/* Built against the installed library, as a user's program: streams whose read function
 * stores only 1, 2 or 3 bytes a call (as read(2) on a pipe may) restore and compress like
 * whole blocks, and the one-shot calls refuse an input and an output that overlap.
 * Prints one line per failed check; exits 1 when any failed. */
#include <brimaengine.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Raised only by check and read by main at the end, so one failed check does not keep the others
   from running. */
static int failures;

/* The detail tells apart cases that share a text: an input size in ShortReads, mostly an index in
   Overlaps. */
static void check(int condition, const char* what, size_t detail) {
    if (condition) return;
    printf("FAIL %s (%zu)\n", what, detail);
    ++failures;
}

/* One object serves both callbacks of a call: ReadPieces moves position through data, WriteAll
   grows out. The data is borrowed, but out belongs to whoever made the Pipe and must be freed by
   them. */
typedef struct {
    const unsigned char* data;
    size_t size, position, piece;
    unsigned char* out;
    size_t out_size, out_capacity;
} Pipe;

/* Stores at most `piece` bytes a call. */
static uint32_t ReadPieces(uint8_t* buffer, uint32_t* size, void* user) {
    Pipe* p = user;
    size_t count = p->size - p->position;
    if (count > p->piece) count = p->piece;
    /* *size is the room in the buffer, so it has to be read before it is overwritten below. The
       count goes back through the return value alone, and 0 means the input has ended. */
    if (count > *size) count = *size;
    memcpy(buffer, p->data + p->position, count);
    p->position += count;
    *size = 0; /* what a read leaves here is ignored */
    return (uint32_t)count;
}

static void WriteAll(uint8_t* buffer, uint32_t* size, void* user) {
    Pipe* p = user;
    /* Grows to twice what is needed, so few writes reallocate. With blocks of 4096 the capacity
       goes from 0 to 8192, the second block fits exactly, and the third raises it to 24576. The
       first realloc gets NULL and acts as malloc. */
    if (p->out_size + *size > p->out_capacity) {
        p->out_capacity = (p->out_size + *size) * 2;
        p->out = realloc(p->out, p->out_capacity);
        /* Status 2 keeps a lack of memory apart from failed checks, which give 1. */
        if (p->out == NULL) exit(2);
    }
    memcpy(p->out + p->out_size, buffer, *size);
    p->out_size += *size;
}

static Pipe PipeOver(const unsigned char* data, size_t size, size_t piece) {
    Pipe p = {data, size, 0, piece, NULL, 0, 0};
    return p;
}

static unsigned char* Text(size_t size) {
    static const char line[] = "short reads from a pipe, again and again, 0123456789\n";
    /* The extra byte avoids malloc(0), which may return NULL. The text is not zero-terminated, so
       its size has to travel with it. */
    unsigned char* t = malloc(size + 1);
    /* Taking one off sizeof leaves out the string's terminating zero, so the text repeats without
       zero bytes in it. */
    for (size_t i = 0; i < size; ++i) t[i] = (unsigned char)line[i % (sizeof line - 1)];
    return t;
}

static unsigned char* Random(size_t size, unsigned seed) {
    unsigned char* r = malloc(size + 1);
    for (size_t i = 0; i < size; ++i) {
        /* Unsigned arithmetic wraps, so the sequence is the same everywhere for one seed. Bits 16
           to 23 are used because the lowest bits of such a generator repeat after very few steps. */
        seed = seed * 1103515245u + 12345u;
        r[i] = (unsigned char)(seed >> 16);
    }
    return r;
}

static void ShortReads(void) {
    /* One work area of each kind serves every size and piece below, so nothing left from one call
       may affect the next. */
    brima_decompress_work* dwork = brima_decompress_work_create();
    brima_compress_work* cwork = brima_compress_work_create();
    brima_best_work* bwork = brima_best_work_create();
    unsigned char *text = Text(30000), *noise = Random(50000, 7);
    struct {
        const unsigned char* data;
        size_t size;
    } inputs[] = {{text, 0}, {text, 1}, {text, 5}, {text, 60}, {text, 30000}, {noise, 50000}};
    for (size_t i = 0; i < sizeof inputs / sizeof inputs[0]; ++i) {
        const size_t n = inputs[i].size;
        /* The bound fits any stream of this length, so the one-shot result can serve as the
           reference for all three piece sizes. */
        size_t cap = brima_compress_bound(n, BRIMA_MODE_TEXT), size = 0;
        unsigned char* whole = malloc(cap);
        check(brima_compress(inputs[i].data, n, whole, cap, &size, BRIMA_MODE_TEXT, 4096, NULL) ==
                  BRIMA_OK,
              "one-shot compress", n);
        for (size_t piece = 1; piece <= 3; ++piece) {
            Pipe in = PipeOver(whole, size, piece);
            check(brima_decompress_stream(ReadPieces, WriteAll, dwork, &in) == BRIMA_OK,
                  piece == 1   ? "restore, 1-byte reads"
                  : piece == 2 ? "restore, 2-byte reads"
                               : "restore, 3-byte reads",
                  n);
            /* With n equal to 0 the memcmp is skipped, because nothing may have been written and
               in.out may still be NULL. */
            check(in.out_size == n && (n == 0 || memcmp(in.out, inputs[i].data, n) == 0),
                  "restored bytes from short reads", n);
            free(in.out);

            Pipe raw = PipeOver(inputs[i].data, n, piece);
            check(brima_compress_stream(ReadPieces, WriteAll, cwork, &raw, BRIMA_MODE_TEXT, 4096) ==
                      BRIMA_OK,
                  "compress, short reads", n);
            check(raw.out_size == size && memcmp(raw.out, whole, size) == 0,
                  "short reads compress to the one-shot stream", n);
            free(raw.out);

            Pipe best_raw = PipeOver(inputs[i].data, n, piece);
            check(brima_compress_best_stream(ReadPieces, WriteAll, bwork, &best_raw,
                                             BRIMA_MODE_AUTO, BRIMA_DICTIONARY_AUTO) == BRIMA_OK,
                  "best compress, short reads", n);
            /* Reads from best_raw.out, so that buffer can be freed only after this restore. */
            Pipe back = PipeOver(best_raw.out, best_raw.out_size, piece);
            check(brima_decompress_stream(ReadPieces, WriteAll, dwork, &back) == BRIMA_OK &&
                      back.out_size == n && (n == 0 || memcmp(back.out, inputs[i].data, n) == 0),
                  "the best stream from short reads restores", n);
            free(best_raw.out);
            free(back.out);
        }
        free(whole);
    }
    /* Too short is still too short, however it comes: the input ends before 4 bytes. */
    static const unsigned char cut[] = {0x01, 0x06, 0x01};
    /* Runs through lengths 0 to 3, the whole array included, read one byte at a time. The work
       area was last used for full restores. */
    for (size_t size = 0; size <= sizeof cut; ++size) {
        Pipe in = PipeOver(cut, size, 1);
        check(brima_decompress_stream(ReadPieces, WriteAll, dwork, &in) == BRIMA_SHORT_INPUT,
              "a stream under 4 bytes is too short", size);
        free(in.out);
    }
    free(text);
    free(noise);
    brima_decompress_work_free(dwork);
    brima_compress_work_free(cwork);
    brima_best_work_free(bwork);
}

/* A common shape for both compressors, so Overlaps can run the same places through each. The
   wrappers pass NULL for the work area. */
typedef int (*Compressor)(const void*, size_t, void*, size_t, size_t*, unsigned, unsigned);
static int Default(const void* in, size_t n, void* out, size_t cap, size_t* got, unsigned mode,
                   unsigned dict) {
    return brima_compress(in, n, out, cap, got, mode, dict, NULL);
}
static int Best(const void* in, size_t n, void* out, size_t cap, size_t* got, unsigned mode,
                unsigned dict) {
    return brima_compress_best(in, n, out, cap, got, mode, dict, NULL);
}

/* Where an output lies from the input, and whether the two share a byte. */
typedef struct {
    const char* name;
    /* Counted in bytes from the start of the input, negative when the output begins in front of
       it. */
    long offset;
    int overlaps;
} Place;

/* Fills the arena with a pattern and the data at `at`, and keeps a copy to compare with. */
static void Lay(unsigned char* arena, unsigned char* copy, size_t room, unsigned char* at,
                const unsigned char* data, size_t size) {
    memset(arena, 0x5A, room);
    memcpy(at, data, size);
    /* Copied only after the data is in place, so a later comparison finds a change anywhere in the
       arena, inside or outside the data. */
    memcpy(copy, arena, room);
}

static void Overlaps(void) {
    enum { N = 50000 };
    const size_t cap = brima_compress_bound(N, BRIMA_MODE_TEXT);
    /* One arena: the input in the middle, outputs placed around and over it. */
    const size_t room = cap + N + cap;
    unsigned char *arena = malloc(room), *copy = malloc(room);
    unsigned char* noise = Random(N, 11);
    unsigned char* in = arena + cap;
    /* The edges are one byte apart: at -cap + 1 the output's last byte falls on the input's first,
       and at -cap it ends just before it. The cast to long comes before the minus, because a
       negated size_t would wrap to a huge value. */
    const Place places[] = {
        {"the same buffer", 0, 1},
        {"output over the input's last byte", N - 1, 1},
        {"output ending on the input's first byte", -(long)cap + 1, 1},
        {"output inside the input", 100, 1},
        {"output right behind the input", N, 0},
        {"output right in front of the input", -(long)cap, 0},
    };
    Compressor compressors[] = {Default, Best};
    check(strcmp(brima_result_text(BRIMA_OVERLAPPING_BUFFERS), "unknown result") != 0,
          "the new result has a text", BRIMA_OVERLAPPING_BUFFERS);
    for (size_t c = 0; c < 2; ++c) {
        for (size_t i = 0; i < sizeof places / sizeof places[0]; ++i) {
            /* Laid out afresh each time, since an accepted call writes its stream into the arena. */
            Lay(arena, copy, room, in, noise, N);
            unsigned char* out = in + places[i].offset;
            size_t got = 0;
            const int r = compressors[c](in, N, out, cap, &got, BRIMA_MODE_BINARY, 4096);
            if (places[i].overlaps) {
                check(r == BRIMA_OVERLAPPING_BUFFERS, places[i].name, c);
                check(memcmp(arena, copy, room) == 0, "a refused call writes nothing", i);
                continue;
            }
            check(r == BRIMA_OK, places[i].name, c);
            unsigned char* back = malloc(N);
            size_t restored = 0;
            /* The test of r comes first, so a failed compression is not followed by a restore of
               whatever lies in the output. */
            check(r == BRIMA_OK &&
                      brima_decompress(out, got, back, N, &restored, NULL) == BRIMA_OK &&
                      restored == N && memcmp(back, noise, N) == 0,
                  "a neighbouring output restores", i);
            free(back);
        }
    }

    /* Restoring: a stream in the arena's middle, outputs around and over it. */
    size_t size = 0;
    unsigned char* stream = malloc(cap);
    brima_compress(noise, N, stream, cap, &size, BRIMA_MODE_BINARY, 4096, NULL);
    /* N bytes in front of the stream hold a whole restored output. Behind it there is enough as
       well, because the arena has two bounds and N in all. */
    unsigned char* held = arena + N;
    const Place targets[] = {
        {"restore in place", 0, 1},
        {"restore over the stream's end", (long)size - 1, 1},
        {"restore ending on the stream's first byte", -(long)N + 1, 1},
        {"restore right behind the stream", (long)size, 0},
        {"restore right in front of the stream", -(long)N, 0},
    };
    for (size_t i = 0; i < sizeof targets / sizeof targets[0]; ++i) {
        Lay(arena, copy, room, held, stream, size);
        unsigned char* out = held + targets[i].offset;
        size_t restored = 0;
        const int r = brima_decompress(held, size, out, N, &restored, NULL);
        if (targets[i].overlaps) {
            check(r == BRIMA_OVERLAPPING_BUFFERS, targets[i].name, i);
            check(memcmp(arena, copy, room) == 0, "a refused restore writes nothing", i);
        } else {
            check(r == BRIMA_OK && restored == N && memcmp(out, noise, N) == 0, targets[i].name, i);
        }
    }
    /* Empty ranges share no byte. */
    size_t got = 0;
    /* Both pointers are equal, but a capacity of 0 makes the output empty. The stream is still
       whole at this point, because the last restore wrote only in front of it. */
    check(brima_decompress(held, size, held, 0, &got, NULL) == BRIMA_OUTPUT_TOO_SMALL,
          "an empty output overlaps nothing", 0);

    /* The header's CRC bytes may be copied into the header itself. */
    unsigned char header[BRIMA_HEADER_SIZE];
    brima_header_write(0xCBF43926u, header);
    /* The field lies in bytes 8 to 11 and is stored to bytes 6 to 9, so source and target share
       two bytes. All four have to arrive unchanged. */
    check(brima_header_parse(header, sizeof header, header + 6) == BRIMA_OK &&
              memcmp(header + 6, "\xCB\xF4\x39\x26", 4) == 0,
          "the CRC field parsed into the header", 0);
    free(stream);
    free(noise);
    free(arena);
    free(copy);
}

int main(void) {
    ShortReads();
    Overlaps();
    printf("%s\n", failures ? "failed" : "all checks passed");
    return failures ? 1 : 0;
}
