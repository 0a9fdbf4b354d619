// SPDX-License-Identifier: MIT
// The host functions that the editor offers to its profiles and macros:
//
//   LumarQueryText(window)        the window's whole text
//   LumarSetText(window, text)    replaces it; "0"
//   LumarInsertText(window, text) inserts at the cursor, replacing a selection; "0"
//   LumarQuerySelection(window)   the selected text, "" when none
//   LumarQueryFile(window)        the window's file name, "" when it has none
//   LumarSetStatus(window, text)  shows the text in the status line; "0"
//   LumarOpenFile(name)           opens an editor window on the file; its window text, or ""
//                                 when the file cannot be opened
//
// `window` is the text a macro receives ("?HWND" and 8 hexadecimal digits). A window text
// that names no open editor window, a text the window cannot hold, an omitted argument or a
// wrong argument count is an incorrect call (REXX error 40). The work is the front end's
// (window_service.h); these functions only translate between REXX and its requests.
#pragma once

namespace host {

// Offers the host functions to every REXX program run in this process from now on, on any
// thread, through the process's function table (rexx/process_functions.h).
void OfferHostFunctions();

}  // namespace host
