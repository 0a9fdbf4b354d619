// How BRIMA's REXX functions end a valid call: the result text goes into the interpreter's
// result string and the call reports itself valid.
#pragma once

#include <string>

#include "rexx/rexx_api.h"

namespace brima {

inline APIRET Answer(PRXSTRING result, const std::string& text) {
    rexx::SetResult(result, text);
    return rexx::VALID_CALL;
}

}  // namespace brima
