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

}  // namespace bench
