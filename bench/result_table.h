// SPDX-License-Identifier: MIT
// The one table of the in-memory measurements, and the speed targets read from it.
#pragma once

#include <string>
#include <vector>

#include "bench/in_memory_rows.h"

namespace bench {

void PrintInMemoryTable(const std::vector<Row>& rows);

// The targets, each with the figure of this run and met or missed: speed over libdeflate on
// every corpus, the floor of compression speed, the cost of a call on the tiny pieces, and
// the decompressor against zstd's on text.
void PrintSpeedTargets(const std::vector<Row>& rows);

// The level table: for each whole corpus, our levels 1 to 9 and the peers' compressors at
// their levels, speed and size; then the checks that each level is no slower than the one
// above it and no larger than the one below, and the targets of level 1.
void PrintLevelTable(const std::vector<Row>& rows);

}  // namespace bench
