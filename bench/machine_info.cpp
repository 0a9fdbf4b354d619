// SPDX-License-Identifier: MIT
// Machine description from /proc and the libraries linked.
#include "bench/machine_info.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench/peer_codecs.h"
#include "brima/crc32/crc32_paths.h"

namespace bench {
namespace {

std::string CpuModel() {
    std::ifstream in("/proc/cpuinfo");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("model name", 0) == 0) {
            // The kernel writes a tab, a colon and one space between key and value, so colon + 2
            // starts at the value: "model name\t: X" gives "X".
            const auto colon = line.find(':');
            return colon == std::string::npos ? line : line.substr(colon + 2);
        }
    // Reached when the file cannot be opened or has no line starting with "model name".
    return "unknown";
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    // If the file cannot be read, the three strings stay empty and the result is two spaces.
    return one + " " + five + " " + fifteen;
}

}  // namespace

void PrintMachineInfo() {
    // The temporary strings live until printf returns, so their c_str() pointers stay valid.
    std::printf("machine: %ld processors online (nproc), CPU %s, load average %s\n",
                sysconf(_SC_NPROCESSORS_ONLN), CpuModel().c_str(), LoadAverage().c_str());
    std::printf("built with %s; peers: %s\n", __VERSION__, PeerVersions().c_str());
    std::printf("Crc32Update path: %s\n", brima::Crc32ChosenPathName());
}

}  // namespace bench
