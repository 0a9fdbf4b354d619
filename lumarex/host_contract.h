// What LUMAREX and the host editor agree on. The host owns a top-level window of class
// SERVER_CLASS_NAME and answers OPEN_FRAME_MESSAGE there with the handle of a new editor frame
// (or 0); LUMAREX fills such frames' menu bars with the registered items, whose command ids
// start at FIRST_ITEM_ID, so the host keeps its own commands below that.
#pragma once

#include "platform/pm.h"

namespace lumarex {

inline constexpr const char* SERVER_CLASS_NAME = "LUMAR_SERVER";
inline constexpr ULONG OPEN_FRAME_MESSAGE = WM_USER + 1;
inline constexpr int FIRST_ITEM_ID = 1500;

}  // namespace lumarex
