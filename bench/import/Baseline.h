// The baseline the import benchmarks measure an import against: a plain
// tokenising pass over the same bytes, run on the same processors as the
// import, the least of several runs.
//
// The pass does what any reader of the file must at least do: it reads the
// whole file into memory, as the importers do, and splits it into its tokens
// (blanks apart, parentheses alone, quoted strings whole with their escapes),
// handing each token on, its characters copied into the one token buffer a
// reader keeps, as a reader hands tokens to its parser one at a time.
// Counting tokens without making them would let the pass be a bare scan of
// the bytes; keeping a list of every token would add memory no reader needs.
#pragma once

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace quorinbench {

inline double ProcessCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// Splits text into tokens: token(view) for each, in order.
template <class F>
void SplitTokens(std::string_view text, F&& token) {
    size_t i = 0;
    const size_t n = text.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (i < n) {
        const char c = text[i];
        if (blank(c)) {
            ++i;
        } else if (c == '(' || c == ')') {
            token(text.substr(i, 1));
            ++i;
        } else if (c == '"') {
            size_t j = i + 1;
            while (j < n && text[j] != '"') j += text[j] == '\\' ? 2 : 1;
            j = std::min(j, n);
            token(text.substr(i + 1, j - i - 1));
            i = j + 1;
        } else {
            size_t j = i;
            while (j < n && !blank(text[j]) && text[j] != '(' && text[j] != ')') ++j;
            token(text.substr(i, j - i));
            i = j;
        }
    }
}

// Reads the file whole and splits it; the number of its tokens.
inline size_t Tokenise(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    std::string text(static_cast<size_t>(std::max<std::streamoff>(size, 0)), '\0');
    in.seekg(0);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    std::string current;  // the reader's token buffer
    size_t tokens = 0, characters = 0;
    SplitTokens(text, [&](std::string_view t) {
        current.assign(t.data(), t.size());
        characters += current.size();
        ++tokens;
    });
    // What the tokens held is used, so no pass can leave them unmade.
    return characters > text.size() ? 0 : tokens;
}

// The least CPU time of the pass over the files: five runs, and more until
// they took a second (at most a hundred), so that the load of a shared
// machine does not make the baseline.
inline double TokeniseCpu(const std::vector<std::string>& files, size_t& tokens) {
    double least = 1e9, spent = 0;
    for (int run = 0; run < 5 || (spent < 1.0 && run < 100); ++run) {
        const double before = ProcessCpu();
        tokens = 0;
        for (const std::string& f : files) tokens += Tokenise(f);
        const double took = std::max(ProcessCpu() - before, 1e-6);
        least = std::min(least, took);
        spent += took;
    }
    return least;
}

// Pins this process, and so every import it starts, to the processors of
// list ("6,7", "2-3"); "all" or "" leaves them as they are. The processors
// in force afterwards, as a list, for the table's heading.
inline std::string PinTo(const std::string& list) {
    if (!list.empty() && list != "all") {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (size_t i = 0; i < list.size();) {
            char* end = nullptr;
            const long first = std::strtol(list.c_str() + i, &end, 10);
            long last = first;
            size_t j = static_cast<size_t>(end - list.c_str());
            if (j == i) break;
            if (j < list.size() && list[j] == '-') {
                last = std::strtol(list.c_str() + j + 1, &end, 10);
                j = static_cast<size_t>(end - list.c_str());
            }
            for (long c = first; c <= last && c < CPU_SETSIZE; ++c)
                if (c >= 0) CPU_SET(static_cast<int>(c), &set);
            i = j < list.size() && list[j] == ',' ? j + 1 : list.size();
        }
        if (CPU_COUNT(&set) == 0 || sched_setaffinity(0, sizeof set, &set) != 0)
            std::fprintf(stderr, "could not pin to processors %s; left as they were\n", list.c_str());
    }
    cpu_set_t now;
    CPU_ZERO(&now);
    std::string in;
    if (sched_getaffinity(0, sizeof now, &now) == 0)
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &now)) in += (in.empty() ? "" : ",") + std::to_string(c);
    return in;
}

// The last two processors this process may run on ("6,7" on eight), the
// default pinning of the benchmarks.
inline std::string LastTwoProcessors() {
    cpu_set_t now;
    CPU_ZERO(&now);
    if (sched_getaffinity(0, sizeof now, &now) != 0) return "";
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &now)) cpus.push_back(c);
    if (cpus.size() < 2) return "";
    return std::to_string(cpus[cpus.size() - 2]) + "," + std::to_string(cpus.back());
}

}  // namespace quorinbench
