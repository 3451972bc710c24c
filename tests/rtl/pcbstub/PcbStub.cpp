// Every entry of the host's PCB library, recording its calls (see PcbStub.h).
#include "PcbStub.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "ComBase.h"
#include "RT_PcbApi.h"

namespace {

// One scripted answer to a call: the value to return and the texts to write through pointer
// arguments, each paired with the zero-based position of its argument.
struct Response {
    int64_t result = 0;
    std::vector<std::pair<int, std::string>> outs;
};

// What an entry has been told to answer. Queued responses are used up first, in the order they
// were added; the fallback then serves every further call, but only while hasDefault is set.
struct EntryState {
    std::deque<Response> queued;
    bool hasDefault = false;
    Response fallback;
};

struct Stub {
    std::string log;
    std::map<std::string, EntryState> entries;
};

// The state shared by the entries and the control functions. Being a function's static, it is
// built at the first use, so no initialization order has to be kept.
Stub& State() {
    static Stub stub;
    return stub;
}

// --- writing values -------------------------------------------------------

std::string Hex(uintptr_t v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(v));
    return buf;
}

std::string Real(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string Show(uint8_t v) { return std::to_string(v); }
std::string Show(uint16_t v) { return std::to_string(v); }
std::string Show(int32_t v) { return std::to_string(v); }
std::string Show(uint32_t v) { return std::to_string(v); }
std::string Show(int64_t v) { return std::to_string(v); }
std::string Show(double v) { return Real(v); }
std::string Show(PcbHandle v) { return "#" + Hex(reinterpret_cast<uintptr_t>(v)); }
std::string Show(const char* v) { return v ? "\"" + std::string(v) + "\"" : "null"; }
std::string Show(char* v) { return Show(static_cast<const char*>(v)); }
std::string Show(const PcbShortString* v) { return v ? "'" + v->Str() + "'" : "null"; }
std::string Show(PcbShortString* v) { return Show(static_cast<const PcbShortString*>(v)); }
std::string Show(PcbDoublePair* v) { return v ? "(" + Real(v->First) + ";" + Real(v->Second) + ")" : "null"; }
template <size_t N>
std::string Show(PcbBlock<N>* v) {
    if (!v) return "null";
    // Blocks of up to 32 bytes are logged by content, two hex digits a byte, so 0a ff becomes
    // "[0aff]". Larger ones show only their address.
    if (N > 32) return "@" + Hex(reinterpret_cast<uintptr_t>(v));
    std::string s = "[";
    for (size_t i = 0; i < N; ++i) {
        char b[4];
        std::snprintf(b, sizeof b, "%02x", v->Bytes[i]);
        s += b;
    }
    return s + "]";
}
std::string Show(PcbSegmentRecord* v) { return "@" + Hex(reinterpret_cast<uintptr_t>(v)); }
std::string Show(const uint32_t* v) { return "@" + Hex(reinterpret_cast<uintptr_t>(v)); }
// A value passed by address may lie unaligned inside a packed record.
template <class T>
std::string Show(T* v) {
    if (!v) return "null";
    if constexpr (std::is_trivially_copyable_v<T>) {
        // The const is dropped so that memcpy can fill the copy, which is aligned even where the
        // source is not.
        std::remove_const_t<T> copy;
        std::memcpy(&copy, v, sizeof copy);
        return Show(copy);
    } else {
        return Show(*v);
    }
}

// --- reading answers -------------------------------------------------------

int64_t Integer(const std::string& s) { return std::strtoll(s.c_str(), nullptr, 0); }

// Reads hex with or without the leading "#", so a handle can be given just as Show logs it: "#1f"
// and "1f" are both 0x1f.
PcbHandle Handle(const std::string& s) {
    std::string t = !s.empty() && s[0] == '#' ? s.substr(1) : s;
    return reinterpret_cast<PcbHandle>(static_cast<uintptr_t>(std::strtoull(t.c_str(), nullptr, 16)));
}

// Strips the delimiters only when both are there; other text comes back unchanged, so quoting is
// optional in an answer.
std::string Quoted(const std::string& s, char open, char close) {
    if (s.size() >= 2 && s.front() == open && s.back() == close) return s.substr(1, s.size() - 2);
    return s;
}
std::string Quoted(const std::string& s, char q) { return Quoted(s, q, q); }

// The catch-all lets Answer compile for every non-const pointer argument. The overloads below win
// for the types they name.
template <class T>
void Put(T*, const std::string&) {}  // values that answers cannot set
// Answers are stored with memcpy: the field may lie unaligned in a packed record.
template <class T>
void Store(T* p, T v) { if (p) std::memcpy(p, &v, sizeof v); }
// Integer reads in base 0, so "0x1F" is 31 and "010" is 8. The cast then keeps the low bits: 300
// is stored in a byte as 44.
void Put(uint8_t* p, const std::string& s) { Store(p, static_cast<uint8_t>(Integer(s))); }
void Put(uint16_t* p, const std::string& s) { Store(p, static_cast<uint16_t>(Integer(s))); }
void Put(int32_t* p, const std::string& s) { Store(p, static_cast<int32_t>(Integer(s))); }
void Put(uint32_t* p, const std::string& s) { Store(p, static_cast<uint32_t>(Integer(s))); }
void Put(int64_t* p, const std::string& s) { Store(p, static_cast<int64_t>(Integer(s))); }
void Put(double* p, const std::string& s) { Store(p, std::strtod(s.c_str(), nullptr)); }
void Put(PcbHandle* p, const std::string& s) { if (p) *p = Handle(s); }
void Put(PcbShortString* p, const std::string& s) { if (p) p->Assign(Quoted(s, '\'')); }
void Put(char* p, const std::string& s) {
    if (!p) return;
    std::string t = Quoted(s, '"');
    std::copy(t.begin(), t.end(), p);
    p[t.size()] = 0;
}
// Takes "(1.5;2)" or "1.5;2". Without a semicolon the whole text is the first number and the
// second becomes 0.
void Put(PcbDoublePair* p, const std::string& s) {
    if (!p) return;
    std::string t = Quoted(s, '(', ')');
    size_t semi = t.find(';');
    p->First = std::strtod(t.substr(0, semi).c_str(), nullptr);
    p->Second = semi == std::string::npos ? 0 : std::strtod(t.substr(semi + 1).c_str(), nullptr);
}
template <size_t N>
void Put(PcbBlock<N>* p, const std::string& s) {
    if (!p || s.empty() || s[0] != '[') return;  // "@address": nothing to write
    std::string t = Quoted(s, '[', ']');
    // Stops at the shorter of block and text: "[0aff]" sets two bytes and leaves the rest as they
    // were. A single digit left over at the end is ignored.
    for (size_t i = 0; i < N && 2 * i + 1 < t.size(); ++i)
        p->Bytes[i] = static_cast<uint8_t>(std::strtoul(t.substr(2 * i, 2).c_str(), nullptr, 16));
}

// Writes the answers meant for the argument at this index. Values and pointers to const are passed
// over at compile time, so an answer aimed at one has no effect. If an index occurs twice, the
// later text is written last.
template <class T>
void Answer(int index, const Response& r, T value) {
    if constexpr (std::is_pointer_v<T> && !std::is_const_v<std::remove_pointer_t<T>>) {
        for (const auto& [i, text] : r.outs)
            if (i == index) Put(value, text);
    }
}

// The result travels as an int64_t: a pointer is rebuilt from its bits, other types are converted
// by value, so 3 becomes 3.0 for a double.
template <class R>
R ResultOf(int64_t v) {
    if constexpr (std::is_pointer_v<R>)
        return reinterpret_cast<R>(static_cast<uintptr_t>(v));
    else
        return static_cast<R>(v);
}

// One call of an entry: logs it, takes its response and writes the answers.
template <class R, class Neutral>
struct Call {
    const char* name;
    Neutral neutral;

    template <class... A>
    R operator()(A... args) const {
        // The line is logged before any answer is written, so it shows the arguments as the caller
        // passed them. The comma fold goes from left to right, which keeps them in order.
        Stub& s = State();
        std::string line = std::string(name) + "(";
        [[maybe_unused]] bool first = true;
        ((line += (first ? "" : ","), line += Show(args), first = false), ...);
        s.log += line + ")\n";

        Response r;
        bool answered = false;
        auto it = s.entries.find(name);
        if (it != s.entries.end()) {
            if (!it->second.queued.empty()) {
                // The response is copied out before the pop destroys it in the queue.
                r = it->second.queued.front();
                it->second.queued.pop_front();
                answered = true;
            } else if (it->second.hasDefault) {
                r = it->second.fallback;
                answered = true;
            }
        }
        [[maybe_unused]] int index = 0;
        (Answer(index++, r, args), ...);
        if constexpr (std::is_void_v<R>) {
            return;
        } else {
            // The neutral value stands in only when nothing was queued and no default is set; a
            // scripted result of 0 is still returned as 0.
            if (!answered) return neutral();
            return ResultOf<R>(r.result);
        }
    }
};

template <class R, class Neutral>
Call<R, Neutral> MakeCall(const char* name, Neutral neutral) {
    return Call<R, Neutral>{name, neutral};
}

// Each out has the form "index=text": "1=42" answers the second argument with "42". Only the first
// "=" divides, so the text may contain more of them. Null strings and those without "=" are
// skipped.
Response MakeResponse(int64_t result, const char* const* outs, int32_t count) {
    Response r;
    r.result = result;
    for (int32_t i = 0; i < count; ++i) {
        std::string o = outs[i] ? outs[i] : "";
        size_t eq = o.find('=');
        if (eq == std::string::npos) continue;
        r.outs.emplace_back(std::atoi(o.substr(0, eq).c_str()), o.substr(eq + 1));
    }
    return r;
}

// The pointer looks into the live log, so it must be read or copied before the next logged call or
// clearing, either of which may invalidate it.
const char* LogText() { return State().log.c_str(); }
// Forgets queued and default responses as well as the log, whereas ClearLog keeps the responses.
void Reset() {
    State().log.clear();
    State().entries.clear();
}
void ClearLog() { State().log.clear(); }
void Queue(const char* entry, int64_t result, const char* const* outs, int32_t count) {
    State().entries[entry].queued.push_back(MakeResponse(result, outs, count));
}
// Replaces an earlier default but leaves queued responses in place, and those still go first.
void SetDefault(const char* entry, int64_t result, const char* const* outs, int32_t count) {
    EntryState& e = State().entries[entry];
    e.hasDefault = true;
    e.fallback = MakeResponse(result, outs, count);
}

constexpr PcbStubControl cControl{LogText, Reset, ClearLog, Queue, SetDefault};

}  // namespace

QUORIN_EXPORT const PcbStubControl* PcbStub_Control() { return &cControl; }

// Defines one exported function per entry, logged under its joined prefix and name. PARAMS and
// ARGS bring their own parentheses, so ARGS directly after MakeCall makes the call. The lambda
// puts off evaluating NEUTRAL until it is needed and also suits void results.
#define PCBSTUB_ENTRY(PREFIX, NAME, RESULT, NEUTRAL, WRAP, PARAMS, ARGS)                          \
    QUORIN_EXPORT RESULT PREFIX##NAME PARAMS {                                                   \
        return MakeCall<RESULT>(#PREFIX #NAME, []() -> RESULT { return NEUTRAL; }) ARGS;          \
    }
PCBAPI_ENTRIES(PCBSTUB_ENTRY)
