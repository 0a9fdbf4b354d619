// SPDX-License-Identifier: MIT
// The lines that say what machine a run was on, so a table can be read later: processors,
// CPU model, load at the start, compiler, the peers' versions and the CRC path in use.
#pragma once

namespace bench {

void PrintMachineInfo();

}  // namespace bench
