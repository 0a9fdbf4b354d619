// SPDX-License-Identifier: MIT
// The process's table of REXX functions, through the real interpreter in this process: a
// function registered on one thread resolves in programs started on others, and a drop on any
// thread takes it away from every thread, those that had it included.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "rexx/process_functions.h"

namespace {

APIRET APIENTRY Probe(PCSZ, ULONG, PRXSTRING, PCSZ, PRXSTRING result) {
    std::memcpy(result->strptr, "probe", 5);
    result->strlength = 5;
    return 0;
}

APIRET APIENTRY OtherProbe(PCSZ, ULONG, PRXSTRING, PCSZ, PRXSTRING result) {
    std::memcpy(result->strptr, "other", 5);
    result->strlength = 5;
    return 0;
}

// Runs `call` in a REXX program on the calling thread and gives its value, or "error N" when
// the call raised a syntax condition (43: no such routine).
std::string CallInProgram(const std::string& call, bool through_start_program = true) {
    const std::string source =
        "/* */ signal on syntax; return " + call + "; syntax: return 'error' rc";
    RXSTRING in_storage[2];
    in_storage[0].strptr = const_cast<char*>(source.c_str());
    in_storage[0].strlength = source.size();
    in_storage[1].strptr = nullptr;
    in_storage[1].strlength = 0;
    RXSTRING result{0, nullptr};
    SHORT return_code = 0;
    const APIRET rc =
        through_start_program
            ? rexx::StartProgram(0, nullptr, "PROBE", in_storage, rexx::COMMAND_ENVIRONMENT,
                                 RXCOMMAND, nullptr, &return_code, &result)
            : RexxStart(0, nullptr, "PROBE", in_storage, rexx::COMMAND_ENVIRONMENT, RXCOMMAND,
                        nullptr, &return_code, &result);
    std::string value = rc == 0 && result.strptr != nullptr
                            ? std::string(result.strptr, result.strlength)
                            : "interpreter error " + std::to_string(static_cast<long>(rc));
    if (result.strptr != nullptr) RexxFreeMemory(result.strptr);
    if (in_storage[1].strptr != nullptr) RexxFreeMemory(in_storage[1].strptr);
    return value;
}

std::string OnNewThread(const std::function<std::string()>& work) {
    std::string value;
    std::thread([&] { value = work(); }).join();
    return value;
}

// A thread that keeps running between the steps a test gives it, so that a name it once made
// known is still registered with its interpreter when the next step comes.
class LongLivedThread {
public:
    LongLivedThread() : thread_([this] { Loop(); }) {}
    ~LongLivedThread() {
        Post({});
        thread_.join();
    }
    std::string Run(std::function<std::string()> work) {
        std::promise<std::string> done;
        std::future<std::string> value = done.get_future();
        Post([&] { done.set_value(work()); });
        return value.get();
    }

private:
    void Post(std::function<void()> work) {
        std::lock_guard guard(lock_);
        next_ = std::move(work);
        posted_ = true;
        wake_.notify_one();
    }
    void Loop() {
        for (;;) {
            std::function<void()> work;
            {
                std::unique_lock guard(lock_);
                wake_.wait(guard, [this] { return posted_; });
                posted_ = false;
                work = std::move(next_);
            }
            if (!work) return;
            work();
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::function<void()> next_;
    bool posted_ = false;
    std::thread thread_;
};

TEST(ProcessFunctions, NameRegisteredOnOneThreadResolvesInProgramsOnOthers) {
    ASSERT_TRUE(rexx::RegisterProcessFunction("ProbeA", Probe));
    EXPECT_EQ(CallInProgram("ProbeA()"), "probe");
    EXPECT_EQ(OnNewThread([] { return CallInProgram("ProbeA()", false); }), "error 43")
        << "the interpreter alone knows the name only on the thread that registered it";
    EXPECT_EQ(OnNewThread([] { return CallInProgram("ProbeA()"); }), "probe");
    EXPECT_EQ(OnNewThread([] { return CallInProgram("proBEa()"); }), "probe");
    rexx::DeregisterProcessFunction("ProbeA");
}

// Whether the interpreter of the calling thread has the name registered; a name that a thread
// once called and that is then dropped there no longer raises error 43 (the interpreter tries
// it as a command instead), so "gone" is asked of RxFuncQuery: "1" not registered, "0" it is.
std::string Registered(const char* name) {
    return CallInProgram("RxFuncQuery('" + std::string(name) + "')");
}

TEST(ProcessFunctions, DropOnAnyThreadRemovesTheNameFromEveryThreadThatHadIt) {
    LongLivedThread worker;
    rexx::RegisterProcessFunction("ProbeB", Probe);
    ASSERT_EQ(worker.Run([] { return CallInProgram("ProbeB()"); }), "probe");

    OnNewThread([] {
        rexx::DeregisterProcessFunction("PROBEB");
        return std::string();
    });
    EXPECT_EQ(worker.Run([] { return Registered("ProbeB"); }), "1") << "the worker had it";
    EXPECT_EQ(Registered("ProbeB"), "1") << "the registering thread had it";
    EXPECT_EQ(OnNewThread([] { return CallInProgram("ProbeB()"); }), "error 43");

    OnNewThread([] {
        rexx::RegisterProcessFunction("ProbeB", Probe);
        return std::string();
    });
    EXPECT_EQ(worker.Run([] { return Registered("ProbeB"); }), "0") << "registered again";
    EXPECT_EQ(OnNewThread([] { return CallInProgram("ProbeB()"); }), "probe");
    rexx::DeregisterProcessFunction("ProbeB");
}

TEST(ProcessFunctions, NameAlreadyInTheTableKeepsItsEntry) {
    ASSERT_TRUE(rexx::RegisterProcessFunction("ProbeC", Probe));
    EXPECT_FALSE(rexx::RegisterProcessFunction("PROBEC", OtherProbe));
    EXPECT_EQ(OnNewThread([] { return CallInProgram("ProbeC()"); }), "probe");
    rexx::DeregisterProcessFunction("ProbeC");
    EXPECT_TRUE(rexx::RegisterProcessFunction("ProbeC", OtherProbe))
        << "a dropped name may come back";
    EXPECT_EQ(OnNewThread([] { return CallInProgram("ProbeC()"); }), "other");
    rexx::DeregisterProcessFunction("ProbeC");
}

TEST(ProcessFunctions, TableBodiesCheckArgumentsAndWalkTheTable) {
    static const rexx::ProcessFunction TABLE[] = {{"ProbeD1", Probe}, {"ProbeD2", OtherProbe}};
    char buffer[8] = "xxxxxxx";
    RXSTRING result{7, buffer};
    EXPECT_EQ(rexx::LoadProcessFunctionTable(1, &result, TABLE), rexx::INCORRECT_CALL);
    EXPECT_EQ(result.strlength, 0u) << "the result is emptied before the check";
    EXPECT_EQ(OnNewThread([] { return CallInProgram("ProbeD1()"); }), "error 43")
        << "nothing registered";
    EXPECT_EQ(rexx::LoadProcessFunctionTable(0, &result, TABLE), rexx::VALID_CALL);
    EXPECT_EQ(OnNewThread([] { return CallInProgram("ProbeD1() ProbeD2()"); }), "probe other");
    result.strlength = 7;
    EXPECT_EQ(rexx::DropProcessFunctionTable(2, &result, TABLE), rexx::INCORRECT_CALL);
    EXPECT_EQ(result.strlength, 0u);
    EXPECT_EQ(OnNewThread([] { return CallInProgram("ProbeD2()"); }), "other") << "nothing dropped";
    EXPECT_EQ(rexx::DropProcessFunctionTable(0, nullptr, TABLE), rexx::VALID_CALL);
    EXPECT_EQ(OnNewThread([] { return CallInProgram("ProbeD1()"); }), "error 43");
    EXPECT_EQ(OnNewThread([] { return CallInProgram("ProbeD2()"); }), "error 43");
}

TEST(ProcessFunctions, ProgramFileThatCannotBeFoundIsToldApartFromOneThatFailed) {
    RXSTRING result{0, nullptr};
    SHORT return_code = 0;
    const APIRET missing =
        rexx::StartProgram(0, nullptr, "/nonexistent/no-such-program.rexx", nullptr,
                           rexx::COMMAND_ENVIRONMENT, RXCOMMAND, nullptr, &return_code, &result);
    EXPECT_TRUE(rexx::ProgramNotStarted(missing)) << static_cast<long>(missing);
    const std::string source = "/* */ signal on syntax; x = (; syntax: exit 5";
    RXSTRING in_storage[2] = {{source.size(), const_cast<char*>(source.c_str())}, {0, nullptr}};
    const APIRET ran =
        rexx::StartProgram(0, nullptr, "FAILS", in_storage, rexx::COMMAND_ENVIRONMENT, RXCOMMAND,
                           nullptr, &return_code, &result);
    EXPECT_FALSE(rexx::ProgramNotStarted(ran));
    EXPECT_FALSE(rexx::ProgramNotStarted(0));
    if (in_storage[1].strptr != nullptr) RexxFreeMemory(in_storage[1].strptr);
    if (result.strptr != nullptr) RexxFreeMemory(result.strptr);
}

}  // namespace
