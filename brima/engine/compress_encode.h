// The compressor's block loop: reads the input into the window block by block, indexes each
// block, chooses and sends the tokens, slides the window, and ends the stream.
#pragma once

#include "brima/engine/brima_engine.h"

namespace brima {

// Expects the functions, the user parameter, mode, dict_size, dict_bits, dict_mask and the
// code tables set in the work area. Writes the whole stream, end code included.
void EncodeInput(CompressWork* work);

}  // namespace brima
