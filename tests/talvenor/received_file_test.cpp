// SPDX-License-Identifier: MIT
// OpenReceivedFile on both of its walks (the kernel's openat2 and the one name at a time walk):
// a received name never writes through a symbolic link or outside its folder, never writes a
// folder, a FIFO or a device and never blocks on one, never empties the text being read, and
// creates or rewrites a regular file with the received permission bits as the umask allows.
#include "talvenor/received_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace talvenor {
namespace {

namespace fs = std::filesystem;

// Received names are opened beneath inside/; outside/ is the elsewhere that links point to.
class ReceivedFile : public ::testing::TestWithParam<PathWalk> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/talvenor-received.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "inside" / "sub" / "dir");
        fs::create_directories(root_ / "outside");
        dir_fd_ = open((root_ / "inside").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(dir_fd_, 0);
        previous_umask_ = umask(022);
        alarm(20);  // an open that blocks fails the test instead of hanging it
    }
    void TearDown() override {
        alarm(0);
        umask(previous_umask_);
        close(dir_fd_);
        fs::remove_all(root_);
    }

    fs::path In(const std::string& name) const { return root_ / "inside" / name; }
    fs::path Out(const std::string& name) const { return root_ / "outside" / name; }

    // Opens name as a received file with the given bits; the descriptor or -1, errno in error.
    int Open(const std::string& name, unsigned mode, int* error, int source_fd = -1) {
        const int fd = OpenReceivedFile(dir_fd_, name.c_str(), mode, source_fd, GetParam());
        *error = fd < 0 ? errno : 0;
        return fd;
    }
    // The error of a refused open; 0 (and the file closed) when it was not refused.
    int Refusal(const std::string& name) {
        int error = 0;
        const int fd = Open(name, 0644, &error);
        if (fd >= 0) close(fd);
        return error;
    }

    fs::path root_;
    int dir_fd_ = -1;
    mode_t previous_umask_ = 0;
};

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& path, const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
}

unsigned Mode(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return static_cast<unsigned>(st.st_mode) & 07777u;
}

TEST_P(ReceivedFile, CreatesANewFileWithTheReceivedBitsAsTheUmaskAllows) {
    struct Case {
        const char* name;
        unsigned mode;
        unsigned created;
    };
    const Case cases[] = {
        {"plain.bin", 0640, 0640},          {"open.bin", 0666, 0644},
        {"exec.bin", 0777, 0755},           {"setid.bin", 04755, 0755},
        {"sticky.bin", 01777, 0755},        {"none.bin", 0, 0},
        {"sub/dir/nested.bin", 0600, 0600}, {"./sub//dotted.bin", 0644, 0644},
    };
    for (const auto& c : cases) {
        int error = 0;
        const int fd = Open(c.name, c.mode, &error);
        ASSERT_GE(fd, 0) << c.name << ": " << error;
        EXPECT_EQ(write(fd, "data", 4), 4) << c.name;
        close(fd);
        EXPECT_EQ(Read(In(c.name)), "data") << c.name;
        EXPECT_EQ(Mode(In(c.name)), c.created) << c.name;
    }
}

TEST_P(ReceivedFile, RewritesAnExistingFileInPlaceWithTheReceivedBits) {
    Write(In("old.bin"), "old contents, longer than the new");
    fs::permissions(In("old.bin"), fs::perms(0600));
    ASSERT_EQ(link(In("old.bin").c_str(), In("other-name.bin").c_str()), 0);
    int error = 0;
    const int fd = Open("old.bin", 04775, &error);
    ASSERT_GE(fd, 0) << error;
    EXPECT_EQ(write(fd, "new", 3), 3);
    close(fd);
    EXPECT_EQ(Read(In("old.bin")), "new");
    EXPECT_EQ(Mode(In("old.bin")), 0755u);
    EXPECT_EQ(Read(In("other-name.bin")), "new") << "written in place, not replaced";
}

TEST_P(ReceivedFile, NeverFollowsALinkOutOfTheFolder) {
    fs::create_directory_symlink(Out(""), In("link"));
    Write(Out("target"), "kept");
    fs::create_symlink(Out("target"), In("victim"));
    fs::create_symlink(Out("nothing-yet"), In("dangling"));
    fs::create_directory_symlink("dir", In("sub/inner-link"));  // stays inside, still a link
    fs::create_symlink("sub/dir/x", In("inside-file-link"));
    for (const char* name : {"link/evil", "victim", "dangling", "sub/inner-link/x",
                             "inside-file-link", "link/sub/deeper"}) {
        EXPECT_EQ(Refusal(name), ELOOP) << name;
    }
    EXPECT_EQ(Read(Out("target")), "kept");
    EXPECT_FALSE(fs::exists(Out("evil")));
    EXPECT_FALSE(fs::exists(Out("nothing-yet")));
    EXPECT_FALSE(fs::exists(In("sub/dir/x")));
}

TEST_P(ReceivedFile, NeverLeavesTheFolderByName) {
    for (const char* name : {"../outside/escape", "sub/../../escape"}) {
        EXPECT_EQ(Refusal(name), EXDEV) << name;
    }
    const std::string absolute = Out("absolute").string();
    EXPECT_EQ(Refusal(absolute), EXDEV);
    EXPECT_FALSE(fs::exists(root_ / "escape"));
    EXPECT_FALSE(fs::exists(Out("absolute")));
}

TEST_P(ReceivedFile, RefusesFoldersAndFifosWithoutBlocking) {
    EXPECT_EQ(Refusal("sub"), EISDIR);
    EXPECT_EQ(Refusal("sub/"), EISDIR);
    EXPECT_EQ(Refusal("sub/dir/."), EISDIR);
    ASSERT_EQ(mkfifo(In("pipe").c_str(), 0644), 0);
    EXPECT_NE(Refusal("pipe"), 0) << "a FIFO without a reader";
    // With a reader the open itself would succeed; the file is still refused, and the reader
    // sees no data and no writer left behind.
    const int reader = open(In("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(Refusal("pipe"), EINVAL);
    char byte = 0;
    EXPECT_EQ(read(reader, &byte, 1), 0);
    close(reader);
}

TEST_P(ReceivedFile, RefusesADevice) {
    if (mknod(In("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "this process may not make device nodes";
    }
    EXPECT_EQ(Refusal("null"), EINVAL);
}

TEST_P(ReceivedFile, NeverEmptiesTheTextBeingRead) {
    Write(In("self.uu"), "the text");
    ASSERT_EQ(link(In("self.uu").c_str(), In("hard.uu").c_str()), 0);
    const int source = open(In("self.uu").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(source, 0);
    for (const char* name : {"self.uu", "./self.uu", "hard.uu"}) {
        int error = 0;
        const int fd = Open(name, 0644, &error, source);
        if (fd >= 0) close(fd);
        EXPECT_EQ(error, EBUSY) << name;
    }
    close(source);
    EXPECT_EQ(Read(In("self.uu")), "the text");
}

INSTANTIATE_TEST_SUITE_P(Walks, ReceivedFile,
                         ::testing::Values(PathWalk::KERNEL, PathWalk::COMPONENTS),
                         [](const ::testing::TestParamInfo<PathWalk>& walk) {
                             return walk.param == PathWalk::KERNEL ? "openat2" : "components";
                         });

}  // namespace
}  // namespace talvenor
