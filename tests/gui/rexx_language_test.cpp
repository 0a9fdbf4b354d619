// SPDX-License-Identifier: MIT
// The editor's REXX language definition, loaded by GtkSourceView as lumar loads it, and the
// style it gives each part of a REXX program. A style scheme of the test's own gives every
// style a colour of its own, so a word's colour names its style. No display is needed.
#include <gtest/gtest.h>
#include <gtksourceview/gtksource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The position of a name in this list links a style to its colour in both directions: SetUp writes
// a scheme that gives "rexx:" plus the name the colour Colour makes from the index, and StyleAt
// turns a colour found in the buffer back into the index. Only styles listed here get a colour
// from the scheme.
constexpr const char* STYLES[] = {"comment", "string",  "number", "keyword",
                                  "label",   "builtin", "library"};

// The index goes into the blue byte plus one, so "keyword", index 3, becomes "#000004" and no
// style is plain black. The array holds exactly the seven characters and the terminator.
std::string Colour(int index) {
    char colour[8];
    std::snprintf(colour, sizeof colour, "#0000%02x", index + 1);
    return colour;
}

// SetUp prepares a language manager and a scheme manager; a test then calls Highlight once, which
// fills buffer and text, and after that asks StyleAt about single words. StyleAt relies on both
// members holding the same program.
class RexxLanguageTest : public testing::Test {
protected:
    void SetUp() override {
        // A text tag's class needs GDK's boxed types, which gtk_init would register.
        g_type_ensure(GDK_TYPE_RGBA);
        // GdkColor is deprecated, but a text tag's class still registers a property of it.
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        g_type_ensure(GDK_TYPE_COLOR);
        G_GNUC_END_IGNORE_DEPRECATIONS
        g_type_ensure(PANGO_TYPE_FONT_DESCRIPTION);
        g_type_ensure(PANGO_TYPE_TAB_ARRAY);
        gtk_source_init();
        // The process id keeps test processes running at the same time apart. Tests within one
        // process reuse the name, which works because TearDown removes the folder after each.
        folder =
            std::filesystem::temp_directory_path() / ("rexx-language-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        std::ofstream scheme(folder / "probe.xml");
        scheme << "<style-scheme id=\"probe\" name=\"probe\" version=\"1.0\">\n";
        for (int i = 0; i < static_cast<int>(std::size(STYLES)); ++i)
            scheme << "  <style name=\"rexx:" << STYLES[i] << "\" foreground=\"" << Colour(i)
                   << "\"/>\n";
        scheme << "</style-scheme>\n";
        // Closing flushes the scheme to disk before the scheme manager looks for it.
        scheme.close();

        languages = gtk_source_language_manager_new();
        const std::string own = std::string(LANGUAGE_FOLDER);
        const gchar* const* defaults =
            gtk_source_language_manager_get_search_path(gtk_source_language_manager_get_default());
        // The folder under test comes first so that its rexx.lang wins over an installed one. The
        // default folders stay in the list because GtkSourceView looks for its language schema
        // along the same path.
        std::vector<const gchar*> path{own.c_str()};
        for (; *defaults != nullptr; ++defaults) path.push_back(*defaults);
        path.push_back(nullptr);
        gtk_source_language_manager_set_search_path(languages, const_cast<gchar**>(path.data()));
        schemes = gtk_source_style_scheme_manager_new();
        const std::string scheme_folder = folder.string();
        // Only the test's folder is searched, so no installed scheme can take part.
        const gchar* scheme_path[] = {scheme_folder.c_str(), nullptr};
        gtk_source_style_scheme_manager_set_search_path(schemes, const_cast<gchar**>(scheme_path));
    }

    void TearDown() override {
        // buffer is still null when Highlight did not get as far as creating it; g_clear_object
        // skips null pointers.
        g_clear_object(&buffer);
        g_clear_object(&schemes);
        g_clear_object(&languages);
        std::filesystem::remove_all(folder);
    }

    void Highlight(const std::string& program) {
        GtkSourceLanguage* rexx = gtk_source_language_manager_get_language(languages, "rexx");
        ASSERT_NE(rexx, nullptr) << "rexx.lang not found or not valid";
        buffer = gtk_source_buffer_new_with_language(rexx);
        gtk_source_buffer_set_style_scheme(
            buffer, gtk_source_style_scheme_manager_get_scheme(schemes, "probe"));
        gtk_text_buffer_set_text(GTK_TEXT_BUFFER(buffer), program.c_str(), -1);
        GtkTextIter start, end;
        gtk_text_buffer_get_bounds(GTK_TEXT_BUFFER(buffer), &start, &end);
        // Highlighting is normally done from the main loop, which does not run here, so it is
        // forced for the whole text before any tag is read.
        gtk_source_buffer_ensure_highlight(buffer, &start, &end);
        text = program;
    }

    // The style at the first character of the `nth` (from 0) occurrence of `word`; "" for none.
    std::string StyleAt(const std::string& word, int nth = 0) {
        std::size_t at = text.find(word);
        // Each search starts one character after the last hit and minds case: in the first test
        // "say" number 1 is the one after the comment, and "SAY" is not counted.
        for (int i = 0; i < nth && at != std::string::npos; ++i) at = text.find(word, at + 1);
        // This matches no style name and is not "", so a mistyped word fails its check instead of
        // passing as unstyled.
        if (at == std::string::npos) return "not in the text";
        GtkTextIter iter;
        // find gives a byte offset but the buffer counts characters, so the bytes before the hit
        // are converted to a character count.
        gtk_text_buffer_get_iter_at_offset(
            GTK_TEXT_BUFFER(buffer), &iter,
            static_cast<gint>(g_utf8_strlen(text.c_str(), static_cast<gssize>(at))));
        std::string style;
        GSList* tags = gtk_text_iter_get_tags(&iter);
        // GTK lists the tags in ascending priority, so letting later ones overwrite style leaves
        // the colour that would be shown.
        for (GSList* tag = tags; tag != nullptr; tag = tag->next) {
            gboolean set = FALSE;
            GdkRGBA* colour = nullptr;
            g_object_get(tag->data, "foreground-set", &set, "foreground-rgba", &colour, nullptr);
            if (set && colour != nullptr) {
                // blue is a fraction from 0 to 1: for "#000004" it is 4/255, which scales back to
                // 4, and less one gives index 3, "keyword". Adding 0.5 keeps a rounding error from
                // cutting it to 3.
                const int index = static_cast<int>(colour->blue * 255 + 0.5) - 1;
                if (index >= 0 && index < static_cast<int>(std::size(STYLES)))
                    style = STYLES[index];
            }
            if (colour != nullptr) gdk_rgba_free(colour);
        }
        // Only the list is freed; the tags themselves belong to the buffer's tag table.
        g_slist_free(tags);
        return style;
    }

    std::filesystem::path folder;
    GtkSourceLanguageManager* languages = nullptr;
    GtkSourceStyleSchemeManager* schemes = nullptr;
    GtkSourceBuffer* buffer = nullptr;
    std::string text;
};

TEST_F(RexxLanguageTest, EachPartOfAProgramHasItsStyle) {
    Highlight(
        "/* a /* nested say */ still */ say 'it''s' after\n"
        "Label_1: call left('x', 2) + 12.5e3; left = 1\n"
        "call PKCompressFile a, b; if LumarQueryText(w) = \"q\"\"q\" then nop\n"
        "SAY 'ff'x; Do i = 1 To 3; End; signal on syntax\n");
    // Only the first character of word is looked at; the rest serves to pick the right place, as
    // "left(" for the function and "left =" for the variable.
    struct Case {
        const char* word;
        int nth;
        const char* style;
    };
    const Case cases[] = {
        {"nested", 0, "comment"},
        {"say", 0, "comment"},
        {"still", 0, "comment"},  // a comment in a comment
        {"say", 1, "keyword"},
        {"s' after", 0, "string"},
        {"after", 0, ""},  // '' does not end a string
        {"Label_1:", 0, "label"},
        {"call", 0, "keyword"},
        {"left(", 0, "builtin"},
        {"12.5e3", 0, "number"},
        {"left =", 0, ""},
        {"PKCompressFile", 0, "library"},
        {"LumarQueryText", 0, "library"},
        {"q\"\"q", 0, "string"},
        {"\"\"q\"", 0, "string"},
        {"then", 0, "keyword"},
        {"nop", 0, "keyword"},
        {"SAY", 0, "keyword"},
        {"x;", 0, "string"},
        {"Do", 0, "keyword"},
        {"To", 0, "keyword"},
        {"syntax", 0, "keyword"},
        {"i =", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StyleAt(c.word, c.nth), c.style) << c.word << " #" << c.nth;
}

TEST_F(RexxLanguageTest, CommentLeftOpenRunsToTheEnd) {
    // The one closing mark ends only the inner comment, so the outer one stays open across the
    // line break and covers both say words.
    Highlight("/* one /* two */ say 'x'\nsay 'y'\n");
    EXPECT_EQ(StyleAt("say"), "comment");
    EXPECT_EQ(StyleAt("say", 1), "comment");
}

}  // namespace
