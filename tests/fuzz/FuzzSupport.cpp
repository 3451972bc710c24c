#include "FuzzSupport.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fuzz {
namespace {

class TSinkLog : public ComRefCount, public ILogSection {
public:
    QUORIN_IUNKNOWN_IMPL(ILogSection)
    HRESULT GetLogReport(ILogReport*& report) override {
        report = nullptr;
        return S_OK;
    }
    HRESULT AddSection(const WideString&, ILogSection*& section) override {
        section = this;
        AddRef();
        return S_OK;
    }
    HRESULT AddText(uint8_t, const WideString& text) override {
        lines_ += text.size() > 0 ? 1 : 0;
        return S_OK;
    }
    HRESULT AddNote(const WideString&) override { return S_OK; }

private:
    size_t lines_ = 0;
};

}  // namespace

const std::string& WorkFolder() {
    // Held by pointer: still there when the folder is removed at exit.
    static const std::string* folder = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/quorin-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        // Gone with the process when it ends normally; registered first, so
        // it runs after whatever a target stops at exit.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*folder, ignored);
        });
        return new std::string(pattern + "/");
    }();
    return *folder;
}

std::string WriteInput(const uint8_t* data, size_t size, const std::string& name) {
    const std::string path = WorkFolder() + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

ComPtr<ILogSection> NewSinkLogSection() { return ComPtr<ILogSection>(new TSinkLog); }

}  // namespace fuzz
