// SPDX-License-Identifier: MIT
// The progress line of `brima` on standard error.
//
// Shown only for long work that someone watches: standard error is a terminal, the run is not
// quiet, neither standard input nor standard output carries the data (in a pipe the terminal
// belongs to the pipeline), and one file is worked on at a time. It first appears once the
// file has taken PROGRESS_DELAY, so short work never shows one, and is redrawn in place at
// most every PROGRESS_INTERVAL: bytes read, the share of the input when its size is known,
// speed, and the share of space saved so far (1 - compressed / original, as gzip counts it). It
// fits the terminal's width, dropping detail on a narrow one (40 columns still show name, share and
// bytes), and is wiped when the file is done, so the next message starts on a clean line, and when
// a signal ends the run.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "brima/jobs/file_jobs.h"

namespace brima::cli {

struct Input;

inline constexpr std::chrono::milliseconds PROGRESS_DELAY{1000};
inline constexpr std::chrono::milliseconds PROGRESS_INTERVAL{200};

struct Progress {
    bool wanted = false;           // decided by StartProgress
    std::string name;              // the file, as shown in messages
    const Input* input = nullptr;  // bytes read so far
    std::FILE* output = nullptr;   // bytes written so far (ftell), or null
    bool compressing = false;      // the input is the original side (else the compressed one)
    uint64_t total = 0;            // the input's size; 0 when unknown
    std::chrono::steady_clock::time_point start, last_draw;
    std::size_t drawn = 0;  // length of the line on the terminal now (0: none)
};

// Decides whether a line may be shown for this file; `allowed` is the run's part of the
// decision (not quiet, no pipe, one file at a time).
void StartProgress(Progress* p, bool allowed, std::string name, const Input* input,
                   std::FILE* output, bool compressing);
// An observer for the file jobs that redraws the line when it is due.
brima::ReadObserver ObserverFor(Progress* p);
// Wipes the line (nothing when none is shown).
void EndProgress(Progress* p);
// Wipes whatever line is shown now, from any thread (the signal watcher's last act).
void WipeShownProgress();

}  // namespace brima::cli
