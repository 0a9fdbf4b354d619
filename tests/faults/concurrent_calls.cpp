// SPDX-License-Identifier: MIT
// Several interpreter threads of one process compressing, restoring, uuencoding and
// uudecoding different files at once must give exactly the bytes that the same jobs give one
// after another.
//
// The interpreter runs on threads of its own here: each thread starts thread_job.rexx with
// RexxStart, and that program calls PKCompressFile, PKDecompressFile, UUEncode and UUDecode
// through the interpreter as any REXX program would. First every job runs alone, on the main
// thread; then all jobs run side by side, several rounds, each under names of its own. Every
// result string and every file (archive, restored file, uuencoded text after its begin line,
// decoded file) must match the lone run, and the restored and decoded files the input.
// Built under ThreadSanitizer (label "threads"), shared state in our libraries is reported
// even when it happens to give the right bytes.
//
// usage: faults_concurrent_calls JOB_PROGRAM SCRATCH_DIR (as cmake/RunInScratch.cmake calls it)
#define INCL_REXXSAA
#include <rexxsaa.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int ROUNDS = 3;

struct Job {
    std::size_t size;
    const char* header;
    const char* mode;
    const char* dict_size;
    const char* order;
};

// One job per thread: sizes around the engine's and the encoder's block sizes, both
// literal modes, every dictionary size, with and without the header, both orders.
const Job JOBS[] = {
    {1, "1", "A", "4096", "pk"},       {45, "0", "B", "1024", "uu"},
    {4096, "1", "B", "2048", "pk"},    {4097, "1", "A", "1024", "uu"},
    {70000, "0", "A", "4096", "pk"},   {250000, "1", "B", "4096", "uu"},
    {1000000, "1", "A", "2048", "pk"}, {12345, "0", "B", "2048", "uu"},
};
constexpr std::size_t JOB_COUNT = sizeof JOBS / sizeof JOBS[0];

// Text with numbers for the even jobs, bytes of a fixed pseudo-random run for the odd ones.
std::string MakeInput(std::size_t job, std::size_t size) {
    std::string data;
    data.reserve(size);
    uint32_t x = 2463534242u + static_cast<uint32_t>(job);
    while (data.size() < size) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        if (job % 2 == 0)
            data +=
                "entry " + std::to_string(x % 1000) + " of ledger " + std::to_string(job) + '\n';
        else
            data += static_cast<char>(x & 0xFF);
    }
    data.resize(size);
    return data;
}

std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WriteFile(const std::string& name, const std::string& data) {
    std::ofstream out(name, std::ios::binary);
    out << data;
    return static_cast<bool>(out);
}

std::string WithoutFirstLine(const std::string& text) {
    const std::size_t lf = text.find('\n');
    return lf == std::string::npos ? std::string() : text.substr(lf + 1);
}

// Runs the job program through the interpreter; its return string, or a text saying why not.
std::string RunJob(const std::string& program, std::size_t job, const std::string& tag) {
    const Job& j = JOBS[job];
    std::vector<std::string> args = {
        "input" + std::to_string(job), tag, j.header, j.mode, j.dict_size, j.order};
    std::vector<RXSTRING> argv(args.size());
    for (std::size_t i = 0; i < args.size(); ++i)
        MAKERXSTRING(argv[i], args[i].data(), args[i].size());
    char buffer[256];
    RXSTRING result;
    MAKERXSTRING(result, buffer, sizeof buffer);
    short rc = 0;
    const long status = RexxStart(static_cast<long>(argv.size()), argv.data(), program.c_str(),
                                  nullptr, nullptr, RXFUNCTION, nullptr, &rc, &result);
    std::string text = status != 0 ? "RexxStart failed with " + std::to_string(status)
                                   : std::string(result.strptr, result.strlength);
    if (result.strptr != nullptr && result.strptr != buffer) RexxFreeMemory(result.strptr);
    return text;
}

struct Outputs {
    std::string results;
    std::string archive, restored, uu_body, uu_begin, decoded;
};

Outputs Collect(const std::string& results, const std::string& tag) {
    const std::string uu = ReadFile(tag + ".uu");
    return {results,
            ReadFile(tag + ".cmp"),
            ReadFile(tag + ".out"),
            WithoutFirstLine(uu),
            uu.substr(0, uu.find('\n') + 1),
            ReadFile(tag + ".dec")};
}

// The job's results are "compress restore crc crc encode decode"; all four results "0".
bool AllSucceeded(const std::string& results) {
    std::istringstream in(results);
    std::vector<std::string> w{std::istream_iterator<std::string>(in), {}};
    return w.size() == 6 && w[0] == "0" && w[1] == "0" && w[4] == "0" && w[5] == "0";
}

// A file's permission bits as three octal digits, as a begin line carries them.
std::string ModeDigits(const std::string& name) {
    struct stat st {};
    char digits[8] = "?";
    if (stat(name.c_str(), &st) == 0)
        std::snprintf(digits, sizeof digits, "%03o", st.st_mode & 0777u);
    return digits;
}

int failures = 0;

void Check(bool ok, const std::string& what) {
    if (ok) return;
    std::printf("FAIL  %s\n", what.c_str());
    ++failures;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || chdir(argv[2]) != 0) {
        std::fprintf(stderr, "usage: %s JOB_PROGRAM SCRATCH_DIR\n", argv[0]);
        return 2;
    }
    const std::string program = argv[1];

    std::vector<std::string> inputs;
    for (std::size_t k = 0; k < JOB_COUNT; ++k) {
        inputs.push_back(MakeInput(k, JOBS[k].size));
        if (!WriteFile("input" + std::to_string(k), inputs.back())) return 2;
    }

    // Every job alone, one after another.
    std::vector<Outputs> alone;
    for (std::size_t k = 0; k < JOB_COUNT; ++k) {
        const std::string tag = "alone" + std::to_string(k);
        alone.push_back(Collect(RunJob(program, k, tag), tag));
        const Outputs& o = alone.back();
        std::printf("job %zu alone: %s\n", k, o.results.c_str());
        Check(AllSucceeded(o.results), "job " + std::to_string(k) + " alone: every call gives 0");
        Check(o.restored == inputs[k], "job " + std::to_string(k) + " alone restores its input");
        Check(o.decoded == inputs[k], "job " + std::to_string(k) + " alone decodes its input");
    }

    // All jobs side by side, on one thread each, for several rounds.
    std::vector<std::vector<std::string>> results(JOB_COUNT, std::vector<std::string>(ROUNDS));
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < JOB_COUNT; ++k) {
        threads.emplace_back([&, k] {
            for (int r = 0; r < ROUNDS; ++r)
                results[k][r] =
                    RunJob(program, k, "t" + std::to_string(k) + "r" + std::to_string(r));
        });
    }
    for (std::thread& t : threads) t.join();

    int compared = 0;
    for (std::size_t k = 0; k < JOB_COUNT; ++k) {
        for (int r = 0; r < ROUNDS; ++r) {
            const std::string tag = "t" + std::to_string(k) + "r" + std::to_string(r);
            const std::string label = "job " + std::to_string(k) + " round " + std::to_string(r);
            const Outputs o = Collect(results[k][r], tag);
            const Outputs& a = alone[k];
            Check(o.results == a.results,
                  label + ": results \"" + o.results + "\", alone \"" + a.results + "\"");
            Check(o.archive == a.archive, label + ": archive differs from the lone run");
            Check(o.restored == a.restored, label + ": restored file differs from the lone run");
            Check(o.uu_body == a.uu_body, label + ": uuencoded text differs from the lone run");
            Check(o.uu_begin ==
                      "begin " + ModeDigits("input" + std::to_string(k)) + " " + tag + ".dec\n",
                  label + ": begin line " + o.uu_begin);
            Check(o.decoded == a.decoded, label + ": decoded file differs from the lone run");
            ++compared;
        }
    }
    std::printf(
        "%zu jobs on %zu threads, %d rounds: %d runs compared with the lone runs, %d failure(s)\n",
        JOB_COUNT, JOB_COUNT, ROUNDS, compared, failures);
    return failures == 0 ? 0 : 1;
}
