// SPDX-License-Identifier: MIT
// UUEncode, UUDecode and UURemoveFile called side by side from several threads of one process,
// through the entry points that libtalvenor.so exports. Every call keeps its names and its line
// buffer to itself, so every text and every restored file must come out exactly as when the
// calls run one after another. Built under ThreadSanitizer, this also catches shared state that
// happens to give the right bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "talvenor/function_table.h"

namespace {

constexpr int THREADS = 8;
constexpr int ROUNDS = 20;

using Entry = APIRET (*)(PCSZ, ULONG, PRXSTRING, PCSZ, PRXSTRING);

// Calls an entry point with the given arguments; the result text, or "error N" for a call the
// function refused.
std::string Call(Entry entry, std::vector<std::string> args) {
    std::vector<RXSTRING> argv(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        argv[i].strptr = args[i].data();
        argv[i].strlength = args[i].size();
    }
    char buffer[256];
    RXSTRING result;
    result.strptr = buffer;
    result.strlength = sizeof buffer;
    const APIRET rc = entry("", static_cast<ULONG>(argv.size()), argv.data(), "", &result);
    if (rc != 0) return "error " + std::to_string(rc);
    return std::string(result.strptr, result.strlength);
}

std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& name, const std::string& data) {
    std::ofstream(name, std::ios::binary) << data;
}

std::string WithoutFirstLine(const std::string& text) {
    const std::size_t lf = text.find('\n');
    return lf == std::string::npos ? std::string() : text.substr(lf + 1);
}

class ConcurrentCalls : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/talvenor-threads.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        previous_ = std::filesystem::current_path();
        // Decoded files land in the current directory, which all threads share.
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_, previous_;
};

// One thread's work: its source, and the body of its text as a call made alone writes it.
struct Job {
    std::string source;  // file name; lengths differ from thread to thread
    std::string data;
    std::string body;  // the text after the begin line
    std::string mode;  // the source's permission bits in octal, as its begin line says
    std::vector<std::string> faults;
};

TEST_F(ConcurrentCalls, EveryTextAndEveryRestoredFileIsExact) {
    std::vector<Job> jobs(THREADS);
    unsigned seed = 12345;
    for (int t = 0; t < THREADS; ++t) {
        Job& job = jobs[t];
        job.source = "source" + std::string(static_cast<std::size_t>(t) * 7, 's') + ".bin";
        const std::size_t size = 1 + static_cast<std::size_t>(t) * 9001 + (t % 3) * 44;
        for (std::size_t i = 0; i < size; ++i) {
            seed = seed * 1103515245u + 12345u;
            job.data.push_back(static_cast<char>(seed >> 16));
        }
        WriteFile(job.source, job.data);
        const auto bits = static_cast<unsigned>(std::filesystem::status(job.source).permissions());
        char mode[8];
        std::snprintf(mode, sizeof mode, "%03o", bits & 0777u);
        job.mode = mode;
        ASSERT_EQ(Call(UUEncode, {job.source, "alone.bin", "alone.uu"}), "0");
        job.body = WithoutFirstLine(ReadFile("alone.uu"));
        ASSERT_FALSE(job.body.empty());
    }

    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&job = jobs[t], t] {
            for (int round = 0; round < ROUNDS; ++round) {
                const std::string tag = std::to_string(t) + "-" + std::to_string(round);
                const std::string remote = "restored " + tag + std::string(t, 'r') + ".bin";
                const std::string text = "text" + tag + ".uu";
                auto fault = [&](const std::string& what) {
                    job.faults.push_back(tag + ": " + what);
                };
                if (Call(UUEncode, {job.source, remote, text}) != "0") fault("UUEncode result");
                const std::string written = ReadFile(text);
                const std::string begin = "begin " + job.mode + " " + remote + "\n";
                if (written.rfind(begin, 0) != 0) fault("begin line");
                if (WithoutFirstLine(written) != job.body) fault("text body");
                if (Call(UUDecode, {text}) != "0") fault("UUDecode result");
                if (ReadFile(remote) != job.data) fault("restored bytes");
                if (Call(UUDecode, {"missing" + tag + ".uu"}) != "1") fault("missing source");
                if (Call(UURemoveFile, {text}) != "0") fault("remove text");
                if (Call(UURemoveFile, {remote}) != "0") fault("remove restored file");
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (const Job& job : jobs) {
        EXPECT_TRUE(job.faults.empty()) << job.faults.size() << " faults, first: " << job.faults[0];
    }
}

}  // namespace
