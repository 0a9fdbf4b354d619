// SPDX-License-Identifier: MIT
// The man page and the README name exactly the options of the command's option table: an option
// added, renamed or dropped in the code and not in a document (or the other way round) fails
// here.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "cli/option_table.h"

namespace brima::cli {
namespace {

std::string ReadSource(const std::string& relative) {
    std::ifstream in(std::string(SOURCE_DIR) + "/" + relative);
    EXPECT_TRUE(in) << relative;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every spelling of a row: "-d", "--decompress", "--uncompress".
std::set<std::string> Spellings(const OptionRow& row) {
    std::set<std::string> spellings;
    if (HasShortForm(row)) spellings.insert(std::string("-") + static_cast<char>(row.code));
    for (const char* name : {row.name, row.alias})
        if (name != nullptr) spellings.insert(std::string("--") + name);
    return spellings;
}

std::set<std::string> TableSpellings() {
    std::set<std::string> all;
    for (const OptionRow& row : OPTION_TABLE) all.merge(Spellings(row));
    return all;
}

bool WordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
}

// The options named in `text`: "-x" and "--long-name" standing as words of their own.
std::set<std::string> OptionsIn(const std::string& text) {
    std::set<std::string> found;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '-' || (i > 0 && WordChar(text[i - 1]))) continue;
        size_t end = i + 1;
        if (text[end] == '-') {
            while (
                end + 1 < text.size() &&
                (std::islower(static_cast<unsigned char>(text[end + 1])) || text[end + 1] == '-'))
                ++end;
            ++end;
            if (end - i < 3 || text[end - 1] == '-') continue;
        } else if (std::isalnum(static_cast<unsigned char>(text[end]))) {
            ++end;
        } else {
            continue;
        }
        if (end < text.size() && WordChar(text[end])) continue;
        found.insert(text.substr(i, end - i));
        i = end - 1;
    }
    return found;
}

// The man page's text with "\-" as "-".
std::string Unescaped(const std::string& roff) {
    std::string plain;
    for (size_t i = 0; i < roff.size(); ++i) {
        if (roff[i] == '\\' && i + 1 < roff.size() && roff[i + 1] == '-') continue;
        plain += roff[i];
    }
    return plain;
}

TEST(OptionTable, NoSpellingNamesTwoOptions) {
    std::set<std::string> seen;
    std::set<int> codes;
    for (const OptionRow& row : OPTION_TABLE) {
        EXPECT_TRUE(codes.insert(row.code).second) << "code " << row.code << " twice";
        for (const std::string& spelling : Spellings(row))
            EXPECT_TRUE(seen.insert(spelling).second) << spelling << " twice";
    }
}

// The tag lines (the line after each .TP) of the man page's OPTIONS section.
TEST(OptionTable, ManPageDescribesExactlyTheTablesOptions) {
    const std::string page = ReadSource("cli/brima.1");
    const size_t start = page.find("\n.SH OPTIONS\n");
    ASSERT_NE(start, std::string::npos);
    const size_t end = page.find("\n.SH ", start + 1);
    std::istringstream section(page.substr(start, end - start));
    std::string tags;
    for (std::string line; std::getline(section, line);) {
        if (line != ".TP") continue;
        std::string tag;
        std::getline(section, tag);
        tags += Unescaped(tag) + "\n";
    }
    EXPECT_EQ(OptionsIn(tags), TableSpellings());
}

// The first column of the README's table of the command's options: each option of the table
// named by one of its spellings at least, and nothing else.
TEST(OptionTable, ReadmeListsExactlyTheTablesOptions) {
    const std::string readme = ReadSource("README.md");
    const size_t start = readme.find("\n| option | |\n");
    ASSERT_NE(start, std::string::npos);
    std::istringstream table(readme.substr(start + 1));
    std::string named;
    for (std::string line; std::getline(table, line) && line.starts_with("|");)
        named += line.substr(0, line.find('|', 1)) + "\n";
    const std::set<std::string> listed = OptionsIn(named);
    const std::set<std::string> all = TableSpellings();
    for (const std::string& spelling : listed) EXPECT_TRUE(all.contains(spelling)) << spelling;
    for (const OptionRow& row : OPTION_TABLE) {
        bool shown = false;
        for (const std::string& spelling : Spellings(row))
            shown = shown || listed.contains(spelling);
        EXPECT_TRUE(shown) << *Spellings(row).begin() << " is not in the README";
    }
}

}  // namespace
}  // namespace brima::cli
