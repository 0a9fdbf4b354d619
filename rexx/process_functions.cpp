// SPDX-License-Identifier: MIT
// The process's table of REXX functions and each thread's catching up with it.
//
// The table holds one record per name it has ever held, with the entry point (null once the
// name is dropped) and the generation of its last change; a counter numbers the changes.
// Each thread remembers the generation it last caught up with, so catching up replays only
// the records changed since then: register where there is an entry, deregister where there
// is none. Records are never removed, so a thread that slept through a drop still learns of
// it; a table holds a few dozen names at most, so keeping them costs nothing.
//
// The interpreter is called outside the lock, with copies of the names: its calls act on the
// calling thread's own registrations only and may take their time.
#include "rexx/process_functions.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace rexx {

namespace {

struct FunctionRecord {
    std::string name;
    RexxFunctionHandler* entry;  // null while the name is dropped
    std::uint64_t changed_at;    // generation of the last change
};

struct ProcessTable {
    std::mutex lock;
    std::vector<FunctionRecord> records;      // under lock
    std::uint64_t generation = 0;             // changes so far; under lock
    std::atomic<std::uint64_t> published{0};  // generation, for the lock-free look of a thread
};

ProcessTable& Table() {
    static ProcessTable table;
    return table;
}

// The generation this thread's interpreter has caught up with.
thread_local std::uint64_t known_generation = 0;

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return i == a.size() && b[i] == '\0';
}

FunctionRecord* FindRecord(ProcessTable& table, const char* name) {
    for (FunctionRecord& record : table.records)
        if (SameName(record.name, name)) return &record;
    return nullptr;
}

void Publish(ProcessTable& table) {
    ++table.generation;
    table.published.store(table.generation, std::memory_order_release);
}

// Records the name with its entry unless it is there already; true when the table changed.
bool AddToTable(const char* name, RexxFunctionHandler* entry) {
    ProcessTable& table = Table();
    std::lock_guard guard(table.lock);
    FunctionRecord* record = FindRecord(table, name);
    if (record != nullptr && record->entry != nullptr) return false;
    if (record == nullptr) {
        table.records.push_back({name, nullptr, 0});
        record = &table.records.back();
    }
    record->entry = entry;
    Publish(table);
    record->changed_at = table.generation;
    return true;
}

void RemoveFromTable(const char* name) {
    ProcessTable& table = Table();
    std::lock_guard guard(table.lock);
    FunctionRecord* record = FindRecord(table, name);
    if (record == nullptr || record->entry == nullptr) return;
    record->entry = nullptr;
    Publish(table);
    record->changed_at = table.generation;
}

}  // namespace

bool RegisterProcessFunction(const char* name, RexxFunctionHandler* entry) noexcept {
    if (name == nullptr || entry == nullptr) return false;
    bool taken = false;
    try {
        taken = AddToTable(name, entry);
    } catch (...) {
        taken = false;  // no memory: the table is as it was
    }
    RexxRegisterFunctionExe(name, entry);
    return taken;
}

void RegisterProcessFunctions(std::span<const ProcessFunction> table) noexcept {
    for (const ProcessFunction& row : table) RegisterProcessFunction(row.name, row.entry);
}

void DeregisterProcessFunction(const char* name) noexcept {
    if (name == nullptr) return;
    RemoveFromTable(name);
    RexxDeregisterFunction(name);
}

void DeregisterProcessFunctions(std::span<const ProcessFunction> table) noexcept {
    for (const ProcessFunction& row : table) DeregisterProcessFunction(row.name);
}

void MakeProcessFunctionsKnown() noexcept {
    ProcessTable& table = Table();
    if (table.published.load(std::memory_order_acquire) == known_generation) return;
    std::vector<FunctionRecord> changes;
    std::uint64_t caught_up_with = known_generation;
    try {
        std::lock_guard guard(table.lock);
        for (const FunctionRecord& record : table.records)
            if (record.changed_at > known_generation) changes.push_back(record);
        caught_up_with = table.generation;
    } catch (...) {
        return;  // no memory for the copies: the next run tries again
    }
    for (const FunctionRecord& change : changes) {
        if (change.entry != nullptr)
            RexxRegisterFunctionExe(change.name.c_str(), change.entry);
        else
            RexxDeregisterFunction(change.name.c_str());
    }
    known_generation = caught_up_with;
}

APIRET StartProgram(LONG argc, PRXSTRING argv, PCSZ name, PRXSTRING instore, PCSZ environment,
                    LONG call_type, PRXSYSEXIT exits, PSHORT return_code,
                    PRXSTRING result) noexcept {
    MakeProcessFunctionsKnown();
    return RexxStart(argc, argv, name, instore, environment, call_type, exits, return_code, result);
}

namespace {

// What a load or drop function does first: its result becomes the empty string, and only a
// call without arguments goes on.
bool TableCallGoesOn(ULONG argc, PRXSTRING result) {
    if (result != nullptr) result->strlength = 0;
    return argc == 0;
}

}  // namespace

APIRET LoadProcessFunctionTable(ULONG argc, PRXSTRING result,
                                std::span<const ProcessFunction> table) noexcept {
    if (!TableCallGoesOn(argc, result)) return INCORRECT_CALL;
    RegisterProcessFunctions(table);
    return VALID_CALL;
}

APIRET DropProcessFunctionTable(ULONG argc, PRXSTRING result,
                                std::span<const ProcessFunction> table) noexcept {
    if (!TableCallGoesOn(argc, result)) return INCORRECT_CALL;
    DeregisterProcessFunctions(table);
    return VALID_CALL;
}

}  // namespace rexx
