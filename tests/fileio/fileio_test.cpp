// SPDX-License-Identifier: MIT
// The opening rules of fileio, on real files in a folder of each test's own: a destination that
// is the source under any name is refused and left whole, a destination is emptied only after
// that check, a new destination takes the source's permission bits (less the umask) while an
// existing one keeps its own, and a directory is refused as a source.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "fileio/open.h"

namespace {

// Gives each test an empty folder of its own and a fixed umask, so that expected permission bits
// do not depend on the shell that starts the tests. A test lays out files with Write, runs the
// fileio calls on them, then judges the outcome by what Read and ModeOf find on disk, as well as
// by the status returned.
class FileRules : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/fileio-test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // umask belongs to the whole process and is read only by setting it, so the old value is
        // kept here for TearDown.
        saved_umask_ = umask(022);
    }
    void TearDown() override {
        umask(saved_umask_);
        const std::string command = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    void Write(const std::string& name, const std::string& bytes, mode_t mode) const {
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // chmod. Setting the mode last also matters because writing to a file can clear its set-id
        // bits.
        std::ofstream(Path(name), std::ios::binary) << bytes;
        ASSERT_EQ(chmod(Path(name).c_str(), mode), 0);
    }
    std::string Read(const std::string& name) const {
        // A file that cannot be opened reads as an empty string, the same as an empty file.
        std::ifstream in(Path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    mode_t ModeOf(const std::string& name) const {
        struct stat st {};
        EXPECT_EQ(stat(Path(name).c_str(), &st), 0) << name;
        // The mask keeps the set-id and sticky bits too, so a set-id bit passed on to a copy would
        // show in the comparison.
        return st.st_mode & 07777;
    }

    std::string dir_;
    // TearDown runs even when SetUp stops at its assertion; this value is then the one it sets.
    mode_t saved_umask_ = 022;
};

TEST_F(FileRules, DestinationThatIsTheSourceUnderAnyNameIsRefusedAndLeftWhole) {
    Write("data", "the only copy", 0644);
    ASSERT_EQ(symlink("data", Path("symlink").c_str()), 0);
    // A hard link is a second name for the same inode, so comparing resolved paths would not
    // reveal it.
    ASSERT_EQ(link(Path("data").c_str(), Path("hardlink").c_str()), 0);
    const std::string names[] = {Path("data"), dir_ + "/./data", Path("symlink"), Path("hardlink")};
    for (const auto& name : names) {
        fileio::File source;
        ASSERT_EQ(fileio::OpenSource(Path("data"), &source), 0);
        fileio::File out;
        const fileio::DestinationOutcome opened =
            fileio::OpenDestination(name, source.stream, &out);
        EXPECT_EQ(opened.status, fileio::DestinationStatus::IsTheSource) << name;
        EXPECT_FALSE(out.is_open()) << name;
        // Read afresh for every name, since a destination emptied on opening would lose its bytes
        // even though nothing was written to it.
        EXPECT_EQ(Read("data"), "the only copy") << name;
    }
}

TEST_F(FileRules, ADescriptorOpenedElsewhereGetsTheSameCheckBeforeItIsEmptied) {
    Write("data", "the only copy", 0644);
    Write("other", "old bytes", 0644);
    fileio::File source;
    ASSERT_EQ(fileio::OpenSource(Path("data"), &source), 0);
    fileio::File out;
    // Opened without O_TRUNC, so any emptying seen below is done by AdoptDestination and not by
    // this call.
    const int same = open(Path("data").c_str(), O_WRONLY);
    ASSERT_GE(same, 0);
    EXPECT_EQ(fileio::AdoptDestination(same, source.stream, &out).status,
              fileio::DestinationStatus::IsTheSource);
    EXPECT_EQ(Read("data"), "the only copy");
    const int other = open(Path("other").c_str(), O_WRONLY);
    ASSERT_GE(other, 0);
    EXPECT_EQ(fileio::AdoptDestination(other, source.stream, &out).status,
              fileio::DestinationStatus::Opened);
    EXPECT_EQ(out.Close(), 0);
    // Nothing was written through out, so the missing old bytes show that adopting the descriptor
    // emptied the file.
    EXPECT_EQ(Read("other"), "");
}

TEST_F(FileRules, NewDestinationTakesTheSourceModeAndAnExistingOneKeepsItsOwn) {
    Write("private", "secret", 0600);
    Write("kept", "old bytes that must go", 0640);
    // The source is 0600. The new file gets 0600, from which umask 022 takes nothing, while the
    // existing one must stay 0640.
    const std::pair<const char*, mode_t> cases[] = {{"new", 0600}, {"kept", 0640}};
    for (const auto& [name, mode] : cases) {
        fileio::File source;
        ASSERT_EQ(fileio::OpenSource(Path("private"), &source), 0);
        fileio::File out;
        ASSERT_EQ(fileio::OpenDestination(Path(name), source.stream, &out).status,
                  fileio::DestinationStatus::Opened);
        EXPECT_EQ(std::fputs("x", out.stream), 1);
        EXPECT_EQ(out.Close(), 0);
        EXPECT_EQ(ModeOf(name), mode) << name;
        EXPECT_EQ(Read(name), "x") << name;  // an existing destination is emptied first
    }
}

TEST_F(FileRules, UmaskTakesFromTheSourceModeAndSetIdBitsAreNeverPassedOn) {
    Write("shared", "bytes", 06775);
    umask(027);
    fileio::File source;
    ASSERT_EQ(fileio::OpenSource(Path("shared"), &source), 0);
    fileio::File out;
    ASSERT_EQ(fileio::OpenDestination(Path("copy"), source.stream, &out).status,
              fileio::DestinationStatus::Opened);
    // From 06775 the set-id bits go, leaving 0775; umask 027 then takes group write and all bits
    // for others, which gives 0750.
    EXPECT_EQ(ModeOf("copy"), 0750u);
}

TEST_F(FileRules, DirectoriesAndNamesWithANulAreRefusedWithTheirReason) {
    ASSERT_EQ(mkdir(Path("folder").c_str(), 0755), 0);
    Write("data", "bytes", 0644);
    fileio::File file;
    EXPECT_EQ(fileio::OpenSource(Path("folder"), &file), EISDIR);
    EXPECT_EQ(fileio::OpenSource(Path("missing"), &file), ENOENT);
    // The explicit length keeps the NUL and the x in the string; built from the bare literal, the
    // name would end at "data".
    EXPECT_EQ(fileio::OpenSource(std::string("data\0x", 6), &file), EINVAL);
    EXPECT_FALSE(file.is_open());

    fileio::File source;
    ASSERT_EQ(fileio::OpenSource(Path("data"), &source), 0);
    const fileio::DestinationOutcome to_folder =
        fileio::OpenDestination(Path("folder"), source.stream, &file);
    EXPECT_EQ(to_folder.status, fileio::DestinationStatus::Failed);
    EXPECT_EQ(to_folder.error, EISDIR);
    const fileio::DestinationOutcome with_nul =
        fileio::OpenDestination(std::string("out\0x", 5), source.stream, &file);
    EXPECT_EQ(with_nul.status, fileio::DestinationStatus::Failed);
    EXPECT_EQ(with_nul.error, EINVAL);
}

TEST_F(FileRules, ADeviceIsWrittenAsItIsAndNeverTakenForTheSource) {
    fileio::File source;
    // Source and destination are the same device node here, yet the answer must be Opened, unlike
    // for a regular file.
    ASSERT_EQ(fileio::OpenSource("/dev/null", &source), 0);
    fileio::File out;
    EXPECT_EQ(fileio::OpenDestination("/dev/null", source.stream, &out).status,
              fileio::DestinationStatus::Opened);
}

}  // namespace
