// SPDX-License-Identifier: MIT
// Preloaded into a program to make shared libraries missing for it alone, whatever is installed
// on the machine: a dlopen of a file whose name (without its folder, ignoring ASCII case) is
// one of those in HIDE_LIBRARIES (names separated by ':') opens a path where nothing is, so
// it fails as a library that is on no path of the loader fails, with the loader's own message.
#include <dlfcn.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using OpenFn = void* (*)(const char*, int);

bool Hidden(std::string_view file) {
    const char* list = std::getenv("HIDE_LIBRARIES");
    if (list == nullptr) return false;
    if (const auto slash = file.rfind('/'); slash != std::string_view::npos)
        file.remove_prefix(slash + 1);
    std::string_view names = list;
    while (!names.empty()) {
        const auto colon = names.find(':');
        const std::string_view name = names.substr(0, colon);
        if (name.size() == file.size() && strncasecmp(name.data(), file.data(), name.size()) == 0)
            return true;
        if (colon == std::string_view::npos) break;
        names.remove_prefix(colon + 1);
    }
    return false;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void* dlopen(const char* file, int mode) {
    static const auto next = reinterpret_cast<OpenFn>(dlsym(RTLD_NEXT, "dlopen"));
    if (file != nullptr && Hidden(file)) {
        const std::string nowhere = std::string("/nonexistent/hidden-by-test/") + file;
        return next(nowhere.c_str(), mode);
    }
    return next(file, mode);
}
