// SPDX-License-Identifier: MIT
// Memory whose end touches a page the process may not use: a read or a write one byte past
// the end stops the program at once (SIGSEGV) in any build, sanitized or not, where a heap
// block's slack or a few guard bytes behind it let an overrun pass or show only later.
//
// A GuardedBuffer maps its room once and is meant to be kept (a fuzz target's work areas and
// buffers live across its runs): Tail(n) is the last n bytes before the protected page, so
// buffers of any size up to the room end exactly there. Only the end is guarded.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace brima::test {

class GuardedBuffer {
public:
    // Room for up to `capacity` bytes before the protected page.
    explicit GuardedBuffer(std::size_t capacity) {
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        room_ = (capacity + page - 1) / page * page;
        mapped_ = room_ + page;
        void* p =
            mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED || mprotect(static_cast<uint8_t*>(p) + room_, page, PROT_NONE) != 0) {
            std::perror("guarded buffer");
            std::abort();
        }
        base_ = static_cast<uint8_t*>(p);
    }
    ~GuardedBuffer() { munmap(base_, mapped_); }
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    std::size_t room() const { return room_; }

    // The last `size` bytes before the protected page (size at most room()). An object of a
    // type T placed at Tail(sizeof(T)) is aligned: the page boundary is, and sizeof(T) is a
    // multiple of T's alignment.
    uint8_t* Tail(std::size_t size) {
        if (size > room_) {
            std::fprintf(stderr, "guarded buffer: %zu bytes asked for, room for %zu\n", size,
                         room_);
            std::abort();
        }
        return base_ + room_ - size;
    }

    // A copy of `size` bytes of data ending at the protected page.
    uint8_t* Hold(const uint8_t* data, std::size_t size) {
        uint8_t* const p = Tail(size);
        if (size != 0) std::memcpy(p, data, size);
        return p;
    }

private:
    uint8_t* base_ = nullptr;
    std::size_t room_ = 0;
    std::size_t mapped_ = 0;
};

// The last `size` bytes of `buffer`, which is mapped (again, larger) when it has less room:
// one mapping serves every run that fits it.
inline uint8_t* GuardedTail(std::unique_ptr<GuardedBuffer>& buffer, std::size_t size) {
    if (buffer == nullptr || buffer->room() < size) buffer = std::make_unique<GuardedBuffer>(size);
    return buffer->Tail(size);
}

// A work area of type T that ends at the protected page, its bytes set to `fill`.
template <typename T>
T* GuardedWork(std::unique_ptr<GuardedBuffer>& buffer, uint8_t fill) {
    uint8_t* const p = GuardedTail(buffer, sizeof(T));
    std::memset(p, fill, sizeof(T));
    return reinterpret_cast<T*>(p);
}

}  // namespace brima::test
