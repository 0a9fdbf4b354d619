// SPDX-License-Identifier: MIT
// The editor's answer to the host functions: each request runs on the GTK main thread,
// against the window its frame names, while the asking thread (a macro's, or the main thread
// itself running a profile) waits.
#pragma once

#include "host/window_service.h"

namespace editor {

host::WindowAnswer ServeWindowRequest(host::WindowRequest& request);

}  // namespace editor
