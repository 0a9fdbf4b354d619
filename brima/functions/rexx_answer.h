// How BRIMA's REXX functions end a valid call: the result's REXX text goes into the
// interpreter's result string and the call reports itself valid.
#pragma once

#include "brima/functions/call_results.h"
#include "rexx/rexx_api.h"

namespace brima {

inline APIRET Answer(PRXSTRING result, FileResult outcome) {
    rexx::SetResult(result, RexxText(outcome));
    return rexx::VALID_CALL;
}

}  // namespace brima
