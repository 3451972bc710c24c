// Loading the recording stand-in of the host's PCB library and reading what
// it recorded (see pcbstub/PcbStub.h).
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "DynLib.h"
#include "PcbStub.h"
#include "RT_PcbBinding.h"

class PcbStubClient {
public:
    // Loads the stand-in (once per process) and forgets what it recorded.
    explicit PcbStubClient(const char* path = PCBSTUB_FULL_PATH) {
        static HMODULE module = LoadLibrary(path);
        module_ = module;
        if (!module_) {
            ADD_FAILURE() << "cannot load " << path << ": " << LastDynLibError();
            return;
        }
        auto control = reinterpret_cast<PcbStub_Control_t>(GetProcAddress(module_, "PcbStub_Control"));
        control_ = control ? control() : nullptr;
        if (!control_) ADD_FAILURE() << "no PcbStub_Control in " << path;
        Reset();
        Pcb_EnsureBound();
    }

    bool Loaded() const { return control_ != nullptr; }

    void Reset() {
        if (control_) control_->Reset();
    }
    void ClearLog() {
        if (control_) control_->ClearLog();
    }

    // The calls since the last reset, one line each.
    std::vector<std::string> Calls() const {
        std::vector<std::string> lines;
        if (!control_) return lines;
        std::istringstream in(control_->Log());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Only the calls of one entry ("PcbApi_QueryPad").
    std::vector<std::string> CallsOf(const std::string& entry) const {
        std::vector<std::string> lines;
        for (const auto& line : Calls())
            if (line.compare(0, entry.size() + 1, entry + "(") == 0) lines.push_back(line);
        return lines;
    }
    // The entry names of the calls, in order.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& line : Calls()) names.push_back(line.substr(0, line.find('(')));
        return names;
    }
    // The arguments of one recorded call.
    static std::vector<std::string> Args(const std::string& line) {
        std::vector<std::string> args;
        size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close <= open + 1) return args;
        std::string inner = line.substr(open + 1, close - open - 1);
        std::string current;
        char quote = 0;
        int depth = 0;
        for (char c : inner) {
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else if (c == '(' || c == '[') {
                ++depth;
            } else if (c == ')' || c == ']') {
                --depth;
            } else if (c == ',' && depth == 0) {
                args.push_back(current);
                current.clear();
                continue;
            }
            current += c;
        }
        args.push_back(current);
        return args;
    }

    void Queue(const char* entry, int64_t result, std::initializer_list<const char*> outs = {}) {
        std::vector<const char*> v(outs);
        if (control_) control_->Queue(entry, result, v.data(), static_cast<int32_t>(v.size()));
    }
    void SetDefault(const char* entry, int64_t result, std::initializer_list<const char*> outs = {}) {
        std::vector<const char*> v(outs);
        if (control_) control_->SetDefault(entry, result, v.data(), static_cast<int32_t>(v.size()));
    }
    // Queues each recorded call as the answer of the next call of its entry:
    // every argument written back through its pointer, result 0. A fetch
    // after a store then reads what the store sent.
    void QueueReplay(const std::vector<std::string>& calls) {
        for (const auto& line : calls) {
            std::vector<std::string> outs;
            auto args = Args(line);
            for (size_t i = 0; i < args.size(); ++i) outs.push_back(std::to_string(i) + "=" + args[i]);
            std::string name = line.substr(0, line.find('('));
            Queue(name.c_str(), 0, outs);
        }
    }
    void Queue(const char* entry, int64_t result, const std::vector<std::string>& outs) {
        std::vector<const char*> v;
        for (const auto& o : outs) v.push_back(o.c_str());
        if (control_) control_->Queue(entry, result, v.data(), static_cast<int32_t>(v.size()));
    }

private:
    HMODULE module_ = nullptr;
    const PcbStubControl* control_ = nullptr;
};

// A handle value for tests.
inline PcbHandle FakeHandle(uintptr_t v) { return reinterpret_cast<PcbHandle>(v); }

// Values in the stub's notation, for expected argument lists and answers.
inline std::string Arg(int64_t v) { return std::to_string(v); }
inline std::string Arg(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}
inline std::string Arg(PcbHandle h) {
    std::ostringstream s;
    s << "#" << std::hex << reinterpret_cast<uintptr_t>(h);
    return s.str();
}
inline std::string Text(const std::string& s) { return "'" + s + "'"; }
inline std::string Address(const void* p) {
    std::ostringstream s;
    s << "@" << std::hex << reinterpret_cast<uintptr_t>(p);
    return s.str();
}

// The answers that write the given values through arguments first, first+1 ...
inline std::vector<std::string> AnswersFrom(size_t first, const std::vector<std::string>& values) {
    std::vector<std::string> outs;
    for (size_t i = 0; i < values.size(); ++i) outs.push_back(std::to_string(first + i) + "=" + values[i]);
    return outs;
}

// The arguments of a call after the first n (the direction and the handle).
inline std::vector<std::string> ArgsAfter(const std::string& line, size_t n) {
    auto args = PcbStubClient::Args(line);
    if (args.size() <= n) return {};
    return std::vector<std::string>(args.begin() + static_cast<std::ptrdiff_t>(n), args.end());
}
