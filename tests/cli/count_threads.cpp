// SPDX-License-Identifier: MIT
// Preloaded into brima to count the threads it starts: every pthread_create is passed on to
// the C library and counted, and at exit the count is written to the file named by
// BRIMA_THREAD_COUNT_FILE. The tests compare counts between runs (a default run on a large
// file against -T N), so the helper threads every run starts cancel out.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <pthread.h>

namespace {

std::atomic<unsigned> started{0};

using CreateFn = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

__attribute__((destructor)) void WriteCount() {
    const char* path = std::getenv("BRIMA_THREAD_COUNT_FILE");
    if (path == nullptr) return;
    if (std::FILE* f = std::fopen(path, "w")) {
        std::fprintf(f, "%u\n", started.load());
        std::fclose(f);
    }
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg) {
    static const auto next = reinterpret_cast<CreateFn>(dlsym(RTLD_NEXT, "pthread_create"));
    started.fetch_add(1);
    return next(thread, attr, start, arg);
}
