// A log section for tests that keeps every line written to it as
// "<kind> <text>"; sub-sections write into the same lines, notes are dropped.
#pragma once

#include <string>
#include <vector>

#include "RT_Importer.h"
#include "WinStrings.h"

namespace pwfixture {

class TLinesSection final : public ILogSection, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(ILogSection)
    HRESULT GetLogReport(ILogReport*& report) override {
        report = nullptr;
        return E_NOTIMPL;
    }
    HRESULT AddSection(const WideString&, ILogSection*& section) override {
        section = this;
        AddRef();
        return S_OK;
    }
    HRESULT AddText(uint8_t kind, const WideString& text) override {
        lines.push_back(std::to_string(kind) + " " + WideToAnsiString(text));
        return S_OK;
    }
    HRESULT AddNote(const WideString&) override { return S_OK; }
    std::vector<std::string> lines;
};

}  // namespace pwfixture
