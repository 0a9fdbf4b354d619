/* SPDX-License-Identifier: MIT */
/* engine-roundtrip: compresses and restores a file with libbrimaengine's one-shot calls.
 *
 *   engine-roundtrip compress IN OUT     writes OUT as PKCompressFile and `brima` write it:
 *                                        the 12-byte CRC header, then the stream (text mode,
 *                                        4096-byte dictionary)
 *   engine-roundtrip decompress IN OUT   restores OUT from such a file and checks its CRC
 *
 * Build against an installed library:
 *   cc engine-roundtrip.c $(pkg-config --cflags --libs brimaengine) -o engine-roundtrip
 *
 * The stream does not record its restored size, so restoring starts with a guess and
 * doubles the buffer while the library answers BRIMA_OUTPUT_TOO_SMALL. Exit status 0 on
 * success, 1 with a message otherwise. */
#include <brimaengine.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static unsigned char* read_file(const char* name, size_t* size) {
    FILE* f = fopen(name, "rb");
    unsigned char* data = NULL;
    size_t used = 0, capacity = 0;
    if (f == NULL) return NULL;
    for (;;) {
        if (used == capacity) {
            unsigned char* grown;
            capacity = capacity ? capacity * 2 : 65536;
            grown = realloc(data, capacity);
            if (grown == NULL) break;
            data = grown;
        }
        size_t got = fread(data + used, 1, capacity - used, f);
        used += got;
        if (got == 0) {
            if (ferror(f)) break;
            fclose(f);
            *size = used;
            return data ? data : malloc(1);
        }
    }
    free(data);
    fclose(f);
    return NULL;
}

static int write_file(const char* name, const void* a, size_t a_size, const void* b,
                      size_t b_size) {
    FILE* f = fopen(name, "wb");
    int ok;
    if (f == NULL) return 0;
    ok = fwrite(a, 1, a_size, f) == a_size && fwrite(b, 1, b_size, f) == b_size;
    return fclose(f) == 0 && ok;
}

static int fail(const char* what, const char* why) {
    fprintf(stderr, "engine-roundtrip: %s: %s\n", what, why);
    return 1;
}

static int compress_file(const char* in_name, const char* out_name) {
    size_t size, stream_size;
    unsigned char header[BRIMA_HEADER_SIZE];
    unsigned char* data = read_file(in_name, &size);
    size_t capacity = brima_compress_bound(size, BRIMA_MODE_TEXT);
    unsigned char* stream = capacity ? malloc(capacity) : NULL;
    int result;
    if (data == NULL) return fail(in_name, "cannot be read");
    if (stream == NULL) return fail(in_name, "too large");
    result =
        brima_compress(data, size, stream, capacity, &stream_size, BRIMA_MODE_TEXT, 4096, NULL);
    if (result != BRIMA_OK) return fail(in_name, brima_result_text(result));
    brima_header_write(brima_crc32(0, data, size), header);
    if (!write_file(out_name, header, sizeof header, stream, stream_size)) {
        return fail(out_name, "cannot be written");
    }
    free(stream);
    free(data);
    return 0;
}

static int decompress_file(const char* in_name, const char* out_name) {
    size_t size, restored = 0, capacity;
    unsigned char* file = read_file(in_name, &size);
    unsigned char* out = NULL;
    int result;
    if (file == NULL) return fail(in_name, "cannot be read");
    result = brima_header_parse(file, size, NULL);
    if (result != BRIMA_OK) return fail(in_name, brima_result_text(result));
    for (capacity = 4 * size + 4096;; capacity *= 2) {
        unsigned char* grown = realloc(out, capacity);
        if (grown == NULL) return fail(in_name, "out of memory");
        out = grown;
        result = brima_decompress(file + BRIMA_HEADER_SIZE, size - BRIMA_HEADER_SIZE, out, capacity,
                                  &restored, NULL);
        if (result != BRIMA_OUTPUT_TOO_SMALL) break;
    }
    if (result != BRIMA_OK) return fail(in_name, brima_result_text(result));
    result = brima_header_check(file, size, brima_crc32(0, out, restored));
    if (result != BRIMA_OK) return fail(in_name, brima_result_text(result));
    if (!write_file(out_name, out, restored, "", 0)) return fail(out_name, "cannot be written");
    free(out);
    free(file);
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 4 && strcmp(argv[1], "compress") == 0) return compress_file(argv[2], argv[3]);
    if (argc == 4 && strcmp(argv[1], "decompress") == 0) return decompress_file(argv[2], argv[3]);
    fprintf(stderr, "usage: engine-roundtrip compress|decompress IN OUT (library %s)\n",
            brima_version());
    return 1;
}
