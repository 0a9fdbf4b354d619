// SPDX-License-Identifier: MIT
// A window's file on disk: its name as the user reads it, what it was when last read or
// written, and loading and saving it through GtkSourceView's file loader and saver.
//
// Files are named by their bytes (a name need not be UTF-8); whatever is shown to the user, or
// handed to the accessibility bus, is the display name, which is always UTF-8.
//
// Loading tries UTF-8, then ISO-8859-1; a file that starts with a UTF-16 byte-order mark is
// read as UTF-16. A file holding a NUL byte (and no UTF-16 mark) is refused: a text cannot
// hold it, so it is never shown, or saved, other than it is. Saving writes the text back in the
// encoding and line ends it was read with, through GIO's replace: a temporary file renamed over
// the file where that keeps it as it was, else in place (hard links, folders that take no new
// file); owner, group and mode are kept, and a symbolic link stays a link to its saved target.
#pragma once

#include <gtksourceview/gtksource.h>
#include <sys/stat.h>

#include <string>

namespace editor {

std::string DisplayName(const std::string& file);      // the whole name
std::string DisplayBaseName(const std::string& file);  // its last component

// What a file was on disk (following a symbolic link): another program's rewrite or delete
// changes it.
struct DiskIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
};
DiskIdentity ReadDiskIdentity(const std::string& file);
bool operator==(const DiskIdentity& a, const DiskIdentity& b);

// False when the file exists and its mode lets no one write it (as root too, who could) or
// does not let this user write it; the reason in words.
bool WritableByMode(const std::string& file, std::string& reason);

// Reads `file` into the buffer (not undoable, unmodified, cursor at the start) and sets the
// source file's location, encoding and line ends. A missing file is an empty text. False with
// the reason (in words, the name as displayed) when it cannot be read as text; the buffer is
// then left as it was.
bool LoadFile(GtkSourceBuffer* buffer, GtkSourceFile* source, const std::string& file,
              std::string& error);

// Writes the buffer to `file` in the source file's encoding and line ends; on success the
// source file is located there and the buffer is unmodified. The reason on failure.
bool SaveFile(GtkSourceBuffer* buffer, GtkSourceFile* source, const std::string& file,
              std::string& error);

// The encoding the file was read in, as the status line names it ("UTF-8" for a new text).
std::string EncodingName(GtkSourceFile* source);

}  // namespace editor
