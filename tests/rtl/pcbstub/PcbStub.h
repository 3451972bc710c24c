// The recording stand-in of the host's PCB library, for tests.
//
// Built as "QelPcb.dll" from the entry table; every entry records its name
// and arguments and answers what the test asked for. A test loads it with
// LoadLibrary and reaches it through the one extra export PcbStub_Control.
//
// Log: one line a call, "PcbApi_Name(a,b,...)". Arguments read:
//   bytes, words, integers     decimal ("7", "-1")
//   reals                      shortest text that reads back ("0.5")
//   handles                    "#" and the hexadecimal value, "#0" for nil
//   zero-terminated texts      in double quotes
//   short strings              in single quotes ('TopLayer')
//   pairs of reals             "(a;b)"
//   blocks of up to 32 bytes   "[" hexadecimal bytes "]"
//   other blocks and arrays    "@" and the address
// A pointer argument is logged as the value it points at when called.
//
// Answers: each entry answers the next queued response of its name, else the
// default set for its name, else the table's neutral result. A response
// carries the result and values to write through pointer arguments before
// returning: "index=value" with the zero-based argument index and the value
// in the log's notation.
#pragma once

#include <cstdint>

struct PcbStubControl {
    // The log so far, lines joined by "\n" (valid until the next call).
    const char* (*Log)();
    // Forgets the log, the queued responses and the defaults.
    void (*Reset)();
    // Forgets the log only.
    void (*ClearLog)();
    void (*Queue)(const char* entry, int64_t result, const char* const* outs, int32_t outCount);
    void (*SetDefault)(const char* entry, int64_t result, const char* const* outs, int32_t outCount);
};

using PcbStub_Control_t = const PcbStubControl* (*)();
