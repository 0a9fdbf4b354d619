// The result strings of PKCompressFile and PKDecompressFile, in one place.
//
// "0" success; an engine code (1 to 4) as its decimal text; "20" the source cannot be opened or
// read; "21" the destination cannot be opened or written (short write, failed flush or close,
// header not completed); "22" no work area; "30" the restored data's CRC differs from the
// header's. A failed transfer always wins over the engine's code, which it explains.
#pragma once

#include <cstdint>
#include <string>

namespace brima {

inline constexpr const char* RESULT_TEXT_OK = "0";
inline constexpr const char* RESULT_TEXT_SOURCE_FAILED = "20";
inline constexpr const char* RESULT_TEXT_DESTINATION_FAILED = "21";
inline constexpr const char* RESULT_TEXT_NO_WORK_AREA = "22";
inline constexpr const char* RESULT_TEXT_CRC_MISMATCH = "30";


}  // namespace brima
