/* SPDX-License-Identifier: MIT */
/* Round-trips its first argument through the installed library; prints the version. */
#include <brimaengine.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
    const char* text = argc > 1 ? argv[1] : "";
    /* Both arrays hold 4096 bytes, so a longer argument ends with exit status 1 even when its
       stream would fit. */
    unsigned char stream[4096], restored[4096];
    size_t stream_size = 0, restored_size = 0;
    size_t size = strlen(text);
    /* The order matters: brima_decompress reads the stream_size that brima_compress has set, and
       || stops at the first failure. */
    if (brima_compress(text, size, stream, sizeof stream, &stream_size, BRIMA_MODE_TEXT, 4096,
                       NULL) != BRIMA_OK ||
        brima_decompress(stream, stream_size, restored, sizeof restored, &restored_size, NULL) !=
            BRIMA_OK ||
        restored_size != size || memcmp(restored, text, size) != 0) {
        return 1;
    }
    printf("%s %zu %zu\n", brima_version(), size, stream_size);
    return 0;
}
