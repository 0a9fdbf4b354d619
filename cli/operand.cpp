// SPDX-License-Identifier: MIT
// Looking at operands before they are opened, and taking folders apart for -r.
#include "cli/operand.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <memory>
#include <unistd.h>

#include "cli/destination.h"
#include "cli/names.h"

namespace brima::cli {
namespace {

// A name that is nothing but the suffix does not count as compressed, because nothing would be
// left to restore to: with .cmp, "a.cmp" is left out when compressing, while ".cmp" is taken. CRC
// takes both kinds.
bool TakenByRecursion(const Options& o, const std::string& name) {
    const bool compressed = name.size() > o.suffix.size() && name.ends_with(o.suffix);
    if (o.action == Action::COMPRESS) return !compressed;
    return o.action == Action::CRC || compressed;
}

void Walk(const Options& o, const std::string& folder, std::vector<Operand>* out) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) {
        // An unreadable folder becomes an operand that is already done, so its error keeps its
        // place in the order and the walk goes on with the rest.
        Operand failed;
        failed.done = true;
        Fail(&failed.report, ShownName(folder), Reason(errno));
        out->push_back(std::move(failed));
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    // Closed before descending, so a deep tree does not hold one open descriptor per level.
    dir.reset();
    // readdir promises no order; sorting makes the order of the operands repeatable.
    std::sort(names.begin(), names.end());
    const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    for (const auto& name : names) {
        const std::string path = prefix + name;
        struct stat st {};
        // lstat does not follow links, so a link back to a parent folder cannot make the recursion
        // endless. A name whose lstat fails goes through the name filter like a file.
        if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            Walk(o, path, out);
        } else if (TakenByRecursion(o, name)) {
            out->push_back({path, false, {}});
        }
    }
}

}  // namespace

std::vector<Operand> ExpandOperands(const Options& o, const std::vector<std::string>& files) {
    std::vector<Operand> out;
    for (const auto& file : files) {
        struct stat st {};
        if (o.recursive && file != STANDARD_STREAM && lstat(file.c_str(), &st) == 0 &&
            S_ISDIR(st.st_mode))
            Walk(o, file, &out);
        else
            out.push_back({file, false, {}});
    }
    return out;
}

bool WritesNamedOutput(const Options& o, const std::string& file) {
    if (o.action != Action::COMPRESS && o.action != Action::DECOMPRESS) return false;
    // OutputDescriptor gives -1 for an ordinary name and for no -o at all; "-o /dev/fd/3" gives 3,
    // so nothing named is written and the guards do not apply.
    return !ResultToStandardOutput(o, file) && OutputDescriptor(o.output) < 0;
}

std::string Skipped(const Options& o, const std::string& file, const std::string& shown,
                    const struct stat& st) {
    // Tested ahead of o.force, so even -f does not let a folder through.
    if (S_ISDIR(st.st_mode)) return shown + " is a directory -- ignored";
    if (o.force || !WritesNamedOutput(o, file)) return {};
    if (S_ISLNK(st.st_mode)) return shown + " is a symbolic link -- ignored";
    if (!S_ISREG(st.st_mode)) return shown + " is not a directory or a regular file - ignored";
    // The link count includes this name: a count of 3 is reported as "2 other links".
    if (o.remove_source && st.st_nlink > 1) {
        const auto others = static_cast<unsigned long>(st.st_nlink - 1);
        return shown + " has " + std::to_string(others) +
               (others == 1 ? " other link" : " other links") + " -- unchanged";
    }
    return {};
}

OpenRules RulesFor(const Options& o, const std::string& file, const struct stat& looked_at) {
    const bool guarded = !o.force && WritesNamedOutput(o, file);
    // The second rule is off only for a FIFO in an unguarded run.
    return {guarded, guarded || !S_ISFIFO(looked_at.st_mode)};
}

bool OpenOperand(const Options& o, const std::string& file, Input* in, Report* r) {
    const std::string shown = ShownName(file);
    if (file == STANDARD_STREAM) {
        if (OpenInput(file, in)) return true;
        Fail(r, shown, Reason(errno));
        return false;
    }
    struct stat st {};
    if (lstat(file.c_str(), &st) != 0) {
        Fail(r, shown, Reason(errno));
        return false;
    }
    const OpenRules rules = RulesFor(o, file, st);
    // A link that may be followed is judged by what it leads to.
    if (S_ISLNK(st.st_mode) && !rules.no_follow && stat(file.c_str(), &st) != 0) {
        Fail(r, shown, Reason(errno));
        return false;
    }
    // The first look comes before the open, so a guarded FIFO or device is refused without being
    // touched. When only the second look refuses, *in has already been opened although the result
    // is false.
    std::string skipped = Skipped(o, file, shown, st);
    if (skipped.empty() && !OpenInput(file, in, rules)) {
        Fail(r, shown, Reason(errno));
        return false;
    }
    // What was opened may have been put there after the look.
    if (skipped.empty()) skipped = Skipped(o, file, shown, in->st);
    if (skipped.empty()) return true;
    Warn(r, o.verbosity, "", skipped);
    return false;
}

std::string RemoveSource(const std::string& file, const struct stat& read) {
    if (!S_ISREG(read.st_mode)) return {};
    // A link followed with -f is the name given, and goes; the file it leads to stays.
    struct stat now {};
    if (stat(file.c_str(), &now) != 0) return Reason(errno);
    // Device and inode together identify a file, so a file put under the same name since the read
    // is kept.
    if (!S_ISREG(now.st_mode) || now.st_dev != read.st_dev || now.st_ino != read.st_ino)
        return "the name is another file now";
    return unlink(file.c_str()) == 0 ? std::string() : Reason(errno);
}

}  // namespace brima::cli
