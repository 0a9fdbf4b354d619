// SPDX-License-Identifier: MIT
// Display names, disk identities, and the loader and saver run to their end.
#include "editor/window_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/text_file.h"

namespace editor {

namespace {

constexpr const char* FALLBACK_CHARSET = "ISO-8859-1";

// The encoding of a file that starts with a UTF-16 byte-order mark, or null. "UTF-16" reads
// the mark and writes it back in this machine's byte order; a file in the other order is read
// in its own, the mark kept as the text's first character (a zero-width space), so that it
// is written back as it was.
const char* Utf16Charset(const std::string& bytes) {
    if (bytes.size() < 2) return nullptr;
    const bool little = bytes[0] == '\xff' && bytes[1] == '\xfe';
    const bool big = bytes[0] == '\xfe' && bytes[1] == '\xff';
    if (!little && !big) return nullptr;
    if (little == (G_BYTE_ORDER == G_LITTLE_ENDIAN)) return "UTF-16";
    return little ? "UTF-16LE" : "UTF-16BE";
}

// An asynchronous file operation run to its end on a main context of its own, so that nothing
// else (a macro's request, a command) runs against the buffer while it is read or written.
struct Operation {
    GMainContext* context = g_main_context_new();
    GAsyncResult* result = nullptr;

    Operation() { g_main_context_push_thread_default(context); }
    ~Operation() {
        g_main_context_pop_thread_default(context);
        if (result != nullptr) g_object_unref(result);
        g_main_context_unref(context);
    }
    static void Finished(GObject*, GAsyncResult* result, gpointer data) {
        static_cast<Operation*>(data)->result = G_ASYNC_RESULT(g_object_ref(result));
    }
    void Wait() {
        while (result == nullptr) g_main_context_iteration(context, TRUE);
    }
};

std::string TakeMessage(GError* error) {
    std::string message = error != nullptr ? error->message : "unknown error";
    g_clear_error(&error);
    return message;
}

}  // namespace

std::string DisplayName(const std::string& file) {
    gchar* shown = g_filename_display_name(file.c_str());
    std::string copy = shown;
    g_free(shown);
    return copy;
}

std::string DisplayBaseName(const std::string& file) {
    gchar* shown = g_filename_display_basename(file.c_str());
    std::string copy = shown;
    g_free(shown);
    return copy;
}

DiskIdentity ReadDiskIdentity(const std::string& file) {
    DiskIdentity identity;
    struct stat status {};
    if (file.empty() || stat(file.c_str(), &status) != 0) return identity;
    identity.exists = true;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.size = status.st_size;
    identity.modified = status.st_mtim;
    return identity;
}

bool operator==(const DiskIdentity& a, const DiskIdentity& b) {
    if (a.exists != b.exists) return false;
    if (!a.exists) return true;
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
}

bool WritableByMode(const std::string& file, std::string& reason) {
    struct stat status {};
    if (stat(file.c_str(), &status) != 0) return true;  // a new file: its folder decides
    // Root may write any file, but a file nobody may write is one its owner meant to keep.
    const bool writable = geteuid() == 0 ? (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0
                                         : access(file.c_str(), W_OK) == 0;
    if (!writable) reason = "the file is read-only";
    return writable;
}

bool LoadFile(GtkSourceBuffer* buffer, GtkSourceFile* source, const std::string& file,
              std::string& error) {
    const std::string shown = DisplayName(file);
    std::string bytes, reason;
    GFile* location = g_file_new_for_path(file.c_str());
    switch (host::ReadFileBytes(file, bytes, reason)) {
        case host::FileReadResult::MISSING:
            gtk_source_file_set_location(source, location);
            g_object_unref(location);
            gtk_source_buffer_begin_not_undoable_action(buffer);
            gtk_text_buffer_set_text(GTK_TEXT_BUFFER(buffer), "", 0);
            gtk_source_buffer_end_not_undoable_action(buffer);
            gtk_text_buffer_set_modified(GTK_TEXT_BUFFER(buffer), FALSE);
            return true;
        case host::FileReadResult::FAILED:
            g_object_unref(location);
            error = shown + ": " + reason;
            return false;
        case host::FileReadResult::READ: break;
    }
    GSList* candidates = nullptr;
    if (const char* utf16 = Utf16Charset(bytes); utf16 != nullptr) {
        candidates =
            g_slist_append(candidates, (gpointer)gtk_source_encoding_get_from_charset(utf16));
    } else if (bytes.find('\0') != std::string::npos) {
        g_object_unref(location);
        error = shown +
                ": holds NUL bytes, which no text holds (a binary file?), so it is left as it is";
        return false;
    } else {
        // One candidate, chosen from the whole file: given UTF-8 and ISO-8859-1, the loader
        // takes a file whose only bytes outside ASCII are near its end ("caf\xe9\n") for UTF-8
        // cut short, and refuses it.
        const bool utf8 = g_utf8_validate_len(bytes.data(), bytes.size(), nullptr);
        candidates = g_slist_append(
            candidates, (gpointer)(utf8 ? gtk_source_encoding_get_utf8()
                                        : gtk_source_encoding_get_from_charset(FALLBACK_CHARSET)));
    }
    // The loader fills the buffer as it reads; a refused file must leave the text as it was.
    // It records the encoding and line ends (which the saver writes back) on the source file.
    GtkSourceBuffer* scratch = gtk_source_buffer_new(nullptr);
    gtk_source_buffer_set_implicit_trailing_newline(scratch, FALSE);
    gtk_source_file_set_location(source, location);
    GtkSourceFileLoader* loader = gtk_source_file_loader_new(scratch, source);
    gtk_source_file_loader_set_candidate_encodings(loader, candidates);
    g_slist_free(candidates);
    GError* failure = nullptr;
    {
        Operation operation;
        gtk_source_file_loader_load_async(loader, G_PRIORITY_DEFAULT, nullptr, nullptr, nullptr,
                                          nullptr, Operation::Finished, &operation);
        operation.Wait();
        gtk_source_file_loader_load_finish(loader, operation.result, &failure);
    }
    const bool loaded = failure == nullptr;
    if (!loaded)
        error = shown + ": cannot be read as UTF-8, UTF-16 or ISO-8859-1 text (" +
                TakeMessage(failure) + "), so it is left as it is";
    if (loaded) {
        GtkTextIter start, end;
        gtk_text_buffer_get_bounds(GTK_TEXT_BUFFER(scratch), &start, &end);
        gchar* text = gtk_text_buffer_get_text(GTK_TEXT_BUFFER(scratch), &start, &end, TRUE);
        gtk_source_buffer_begin_not_undoable_action(buffer);
        gtk_text_buffer_set_text(GTK_TEXT_BUFFER(buffer), text, -1);
        gtk_source_buffer_end_not_undoable_action(buffer);
        g_free(text);
        gtk_text_buffer_get_start_iter(GTK_TEXT_BUFFER(buffer), &start);
        gtk_text_buffer_place_cursor(GTK_TEXT_BUFFER(buffer), &start);
        gtk_text_buffer_set_modified(GTK_TEXT_BUFFER(buffer), FALSE);
    }
    g_object_unref(loader);
    g_object_unref(scratch);
    g_object_unref(location);
    return loaded;
}

bool SaveFile(GtkSourceBuffer* buffer, GtkSourceFile* source, const std::string& file,
              std::string& error) {
    GFile* target = g_file_new_for_path(file.c_str());
    GtkSourceFileSaver* saver = gtk_source_file_saver_new_with_target(buffer, source, target);
    // The window checks the file's identity itself before it writes (and asks).
    gtk_source_file_saver_set_flags(saver, GTK_SOURCE_FILE_SAVER_FLAGS_IGNORE_MODIFICATION_TIME);
    GError* failure = nullptr;
    bool saved = false;
    {
        Operation operation;
        gtk_source_file_saver_save_async(saver, G_PRIORITY_DEFAULT, nullptr, nullptr, nullptr,
                                         nullptr, Operation::Finished, &operation);
        operation.Wait();
        saved = gtk_source_file_saver_save_finish(saver, operation.result, &failure);
    }
    if (!saved) {
        // The conversion to the file's encoding (GIO's charset converter) meets a character it
        // has not, a euro sign in ISO-8859-1 say, before the file is written.
        const bool unencodable = g_error_matches(failure, GTK_SOURCE_FILE_SAVER_ERROR,
                                                 GTK_SOURCE_FILE_SAVER_ERROR_INVALID_CHARS) ||
                                 g_error_matches(failure, G_IO_ERROR, G_IO_ERROR_INVALID_DATA);
        const std::string message = TakeMessage(failure);
        error =
            DisplayName(file) + ": " +
            (unencodable ? "the text holds characters that " + EncodingName(source) + " cannot hold"
                         : message);
    } else {
        gtk_text_buffer_set_modified(GTK_TEXT_BUFFER(buffer), FALSE);
    }
    g_object_unref(saver);
    g_object_unref(target);
    return saved;
}

std::string EncodingName(GtkSourceFile* source) {
    const GtkSourceEncoding* encoding = gtk_source_file_get_encoding(source);
    return encoding != nullptr ? gtk_source_encoding_get_charset(encoding) : "UTF-8";
}

}  // namespace editor
