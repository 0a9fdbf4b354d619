// SPDX-License-Identifier: MIT
// The file jobs with their staged streams: the same bytes and CRC as the engine in memory for
// files that end on and around every block boundary of the engine and of the staging rings; a
// destination that takes only the first bytes (a file size limit) at every kind of position;
// a source whose read fails part-way, at the start, inside and on the edges of the staging
// blocks. The failures must come with their errno, leave exactly what reached the disk, and
// never be reported as success.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "brima/engine/brima_engine.h"
#include "brima/jobs/file_jobs.h"
#include "fileio/block_ring.h"
#include "fileio/file.h"
#include "fileio/open.h"
#include "fileio/read_ahead.h"
#include "fileio/write_behind.h"

namespace brima {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr std::size_t BLOCK = fileio::STAGE_BLOCK_SIZE;
constexpr std::size_t PAGE = 4096;

// The CRC-32 bit by bit, as the format defines it (register from all ones, inverted at the end).
uint32_t ReferenceCrc(const Bytes& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Text-like bytes that compress, with a slow drift so that no two blocks are alike.
Bytes Sample(std::size_t n) {
    Bytes out(n);
    uint32_t x = 12345;
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        out[i] = static_cast<uint8_t>("the quick brown fox, "[(i / 7 + (x >> 28)) % 21]);
    }
    return out;
}

struct Memory {
    const Bytes* in;
    std::size_t pos;
    Bytes* out;
};

uint32_t FromMemory(uint8_t* buffer, uint32_t* size, void* p) {
    auto* m = static_cast<Memory*>(p);
    const std::size_t n = std::min<std::size_t>(*size, m->in->size() - m->pos);
    if (n > 0)
        std::memcpy(buffer, m->in->data() + m->pos, n);  // data() of an empty input may be null
    m->pos += n;
    return static_cast<uint32_t>(n);
}

void ToMemory(uint8_t* buffer, uint32_t* size, void* p) {
    auto* m = static_cast<Memory*>(p);
    m->out->insert(m->out->end(), buffer, buffer + *size);
}

// The engine's stream for the input, in memory, text mode, 4096-byte dictionary.
Bytes EngineStream(const Bytes& input) {
    Bytes out;
    Memory m{&input, 0, &out};
    WorkPtr<CompressWork> work(CreateCompressWork());
    const uint32_t mode = MODE_TEXT, dict = 4096;
    EXPECT_EQ(CompressStream(FromMemory, ToMemory, work.get(), &m, &mode, &dict), RESULT_OK);
    return out;
}

// The file as PKCompressFile writes it: the header with the CRC field, then the stream.
Bytes CompressedFile(const Bytes& input) {
    const uint32_t crc = ReferenceCrc(input);
    Bytes file = {0, 0, 0, 12, 0, 0, 0, 9};
    char digits[9];
    std::snprintf(digits, sizeof digits, "%X", crc);
    std::string text = digits;
    text.resize(8, '0');
    for (int i = 0; i < 4; ++i)
        file.push_back(static_cast<uint8_t>(std::stoul(text.substr(2 * i, 2), nullptr, 16)));
    const Bytes stream = EngineStream(input);
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

class FileJobs : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("file_jobs_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string Write(const std::string& name, const Bytes& bytes) const {
        std::ofstream(Path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return Path(name);
    }
    static Bytes Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    CompressJobOutcome Compress(const std::string& from, const std::string& to) const {
        fileio::File in, out;
        EXPECT_EQ(fileio::OpenSource(from, &in), 0);
        CompressJobOutcome o = CompressFileJob(in.stream, {to, &out}, {true, MODE_TEXT, 4096});
        FoldDestinationClose(&o.result, &o.error, out.Close());
        return o;
    }
    DecompressJobOutcome Decompress(std::FILE* source, const std::string& to,
                                    bool with_header) const {
        fileio::File out;
        DecompressJobOutcome o = DecompressFileJob(source, {to, &out}, with_header);
        FoldDestinationClose(&o.result, &o.error, out.Close());
        return o;
    }
    DecompressJobOutcome Decompress(const std::string& from, const std::string& to) const {
        fileio::File in;
        EXPECT_EQ(fileio::OpenSource(from, &in), 0);
        return Decompress(in.stream, to, true);
    }

    fs::path dir_;
};

// Sizes that end on, just before and just after the engine's blocks (2048, 4096), one staging
// block, and beyond both rings (the writing side holds WRITE_BEHIND_BLOCKS blocks).
TEST_F(FileJobs, EveryBlockBoundaryGivesTheEnginesBytesAndTheExactCrc) {
    const std::size_t ring = fileio::WRITE_BEHIND_BLOCKS * BLOCK;
    const std::size_t sizes[] = {0,         1,        2047,      2048,     4095,
                                 4096,      4097,     BLOCK - 1, BLOCK,    BLOCK + 1,
                                 2 * BLOCK, ring - 1, ring,      ring + 1, ring + BLOCK + 12};
    for (std::size_t size : sizes) {
        const Bytes input = Sample(size);
        const std::string source = Write("in", input);
        const CompressJobOutcome c = Compress(source, Path("packed"));
        ASSERT_EQ(c.result, FileResult::Ok) << size;
        EXPECT_EQ(c.crc, ReferenceCrc(input)) << size;
        const Bytes expected = CompressedFile(input);
        EXPECT_TRUE(Read(Path("packed")) == expected) << size;
        if (size == 0) continue;  // the empty file's stream is too short to restore
        const DecompressJobOutcome d = Decompress(Path("packed"), Path("restored"));
        ASSERT_EQ(d.result, FileResult::Ok) << size;
        EXPECT_EQ(d.crc, ReferenceCrc(input)) << size;
        EXPECT_TRUE(Read(Path("restored")) == input) << size;
    }
}

// A caller may read on behind the stream (another stream, a trailer): the job leaves the source
// just behind the bytes the engine took, as direct reads would, not where reading ahead went.
TEST_F(FileJobs, SourceIsLeftBehindTheBytesTheEngineReadNotTheReadAhead) {
    const Bytes input = Sample(BLOCK + 300);
    Bytes file = CompressedFile(input);
    const std::size_t stream_end = file.size();
    file.resize(stream_end + 8 * BLOCK, 0x55);  // a long trailer, beyond any reading ahead
    const std::string packed = Write("packed", file);
    fileio::File in;
    ASSERT_EQ(fileio::OpenSource(packed, &in), 0);
    const DecompressJobOutcome d = Decompress(in.stream, Path("restored"), true);
    ASSERT_EQ(d.result, FileResult::Ok);
    EXPECT_EQ(12 + d.stream_bytes, stream_end);
    const off_t at = ftello(in.stream);
    EXPECT_GE(static_cast<std::size_t>(at), stream_end);
    EXPECT_LT(static_cast<std::size_t>(at), stream_end + DECOMPRESS_INPUT_BLOCK);
    EXPECT_EQ(std::fgetc(in.stream), 0x55);
}

// The process may write files up to limit bytes; writes beyond fail (EFBIG), the one that
// crosses it is short. Restored at the end of the scope.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::size_t limit) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit r = saved_;
        r.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &r);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit saved_{};
    void (*old_handler_)(int) = nullptr;
};

TEST_F(FileJobs, ShortWriteAnywhereIsAFailureWithItsErrnoAndLeavesWhatFitted) {
    const Bytes input = Sample(8 * BLOCK + 1000);
    const std::string source = Write("in", input);
    const std::string packed = Write("packed", CompressedFile(input));
    const Bytes compressed = Read(packed);
    Bytes placeholder = compressed;  // a job cut short never fills the CRC field
    std::fill(placeholder.begin() + 8, placeholder.begin() + 12, 0xFF);
    const std::size_t limits[] = {
        1,    11,        12,    13,        2048,          4096,
        4097, BLOCK - 1, BLOCK, BLOCK + 1, 2 * BLOCK + 5, compressed.size() - 1};
    for (std::size_t limit : limits) {
        ASSERT_LT(limit, compressed.size());
        CompressJobOutcome c;
        DecompressJobOutcome d;
        {
            FileSizeLimit cap(limit);
            c = Compress(source, Path("out.cmp"));
            d = Decompress(packed, Path("out.txt"));
        }
        EXPECT_EQ(c.result, FileResult::DestinationFailed) << limit;
        EXPECT_EQ(c.error, EFBIG) << limit;
        EXPECT_TRUE(Read(Path("out.cmp")) ==
                    Bytes(placeholder.begin(), placeholder.begin() + static_cast<long>(limit)))
            << limit;
        EXPECT_EQ(d.result, FileResult::DestinationFailed) << limit;
        EXPECT_EQ(d.error, EFBIG) << limit;
        EXPECT_TRUE(Read(Path("out.txt")) ==
                    Bytes(input.begin(), input.begin() + static_cast<long>(limit)))
            << limit;
    }
}

// A regular-file source whose reads fail with EIO after its first good_bytes bytes: the
// process's own memory read through /proc/self/mem, where the bytes are followed by a page of a
// mapping that lies beyond the end of its (memory) file.
class FailingSource {
public:
    FailingSource(const Bytes& bytes, std::size_t good_bytes) : size_(good_bytes + PAGE) {
        const int fd = memfd_create("failing_source", 0);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(good_bytes)) != 0) return;
        void* p = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        if (p == MAP_FAILED) return;
        map_ = static_cast<uint8_t*>(p);
        std::memcpy(map_, bytes.data(), std::min(good_bytes, bytes.size()));
        stream_ = std::fopen("/proc/self/mem", "rb");
        if (stream_ != nullptr &&
            fseeko(stream_, static_cast<off_t>(reinterpret_cast<uintptr_t>(map_)), SEEK_SET) != 0) {
            std::fclose(stream_);
            stream_ = nullptr;
        }
    }
    ~FailingSource() {
        if (stream_ != nullptr) std::fclose(stream_);
        if (map_ != nullptr) munmap(map_, size_);
    }
    std::FILE* stream() const { return stream_; }

private:
    std::size_t size_;
    uint8_t* map_ = nullptr;
    std::FILE* stream_ = nullptr;
};

TEST_F(FileJobs, ReadFailingPartWayIsASourceFailureWithItsErrno) {
    const Bytes input = Sample(12 * BLOCK);
    const Bytes stream = EngineStream(input);
    const std::size_t failing_at[] = {0,     PAGE,         2 * PAGE, BLOCK - PAGE,
                                      BLOCK, BLOCK + PAGE, 5 * BLOCK};
    for (std::size_t good : failing_at) {
        ASSERT_LT(good, stream.size());
        const std::string restored = Path("restored");
        const std::string packed = Path("packed");
        fs::remove(restored);
        fs::remove(packed);
        {
            FailingSource source(stream, good);
            ASSERT_NE(source.stream(), nullptr) << good;
            const DecompressJobOutcome d = Decompress(source.stream(), restored, false);
            EXPECT_EQ(d.result, FileResult::SourceFailed) << good;
            EXPECT_EQ(d.error, EIO) << good;
        }
        // What was restored before the failure is the start of the data, and a source that
        // fails at once creates no destination.
        EXPECT_EQ(fs::exists(restored), good != 0) << good;
        const Bytes got = Read(restored);
        EXPECT_LE(got.size(), input.size()) << good;
        EXPECT_TRUE(std::equal(got.begin(), got.end(), input.begin())) << good;
        {
            FailingSource source(input, good);
            ASSERT_NE(source.stream(), nullptr) << good;
            fileio::File out;
            CompressJobOutcome c =
                CompressFileJob(source.stream(), {packed, &out}, {true, MODE_TEXT, 4096});
            FoldDestinationClose(&c.result, &c.error, out.Close());
            EXPECT_EQ(c.result, FileResult::SourceFailed) << good;
            EXPECT_EQ(c.error, EIO) << good;
        }
        EXPECT_EQ(fs::exists(packed), good != 0) << good;
    }
}

}  // namespace
}  // namespace brima
