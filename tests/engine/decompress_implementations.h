// The decompressors that the engine tests run side by side.
#pragma once

#include <vector>

#include "brima/engine/brima_engine.h"
#include "tests/engine/decompress_harness.h"
#include "tests/engine/reference/decompress_reference.h"

namespace brima::test {

struct Implementation {
    const char* name;
    DecompressFn fn;
};

inline std::vector<Implementation> AllImplementations() {
    return {{"Engine", &brima::DecompressStream},
            {"Reference", &brima::reference::DecompressStream}};
}

}  // namespace brima::test
