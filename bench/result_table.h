// The one table of the in-memory measurements, and the speed targets read from it.
#pragma once

#include <string>
#include <vector>

#include "bench/in_memory_rows.h"

namespace bench {

void PrintInMemoryTable(const std::vector<Row>& rows);

// The targets on the text corpus, each met or missed by how much.
void PrintSpeedTargets(const std::vector<Row>& rows, const std::string& corpus);

}  // namespace bench
