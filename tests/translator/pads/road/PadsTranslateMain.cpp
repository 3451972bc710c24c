// pads_translate FILE OUTDIR: the PADS road on any file, for a developer.
// Starts a host on the build's install folder (settings in OUTDIR/home),
// translates FILE (a PADS PCB design .asc or decal library .d) onto a new
// document, saves it into OUTDIR with a ".LOG" of every message, and prints
// the document's path. Exit code 0 when the document was written.
#include <filesystem>
#include <iostream>

#include "PadsRoad.h"

namespace {

// Keeps every line and writes them as the log file.
class TFileLog : public ComRefCount, public ILogSection {
public:
    QUORIN_IUNKNOWN_IMPL(ILogSection)
    HRESULT GetLogReport(ILogReport*& report) override {
        report = nullptr;
        return E_NOTIMPL;
    }
    HRESULT AddSection(const WideString&, ILogSection*& section) override {
        section = nullptr;
        return E_NOTIMPL;
    }
    HRESULT AddText(uint8_t kind, const WideString& text) override {
        static const char* const kinds[] = {"Error", "Warning", "Event"};
        Text += std::string(kind < 3 ? kinds[kind] : "Line") + " : " + WideToAnsiString(text) + "\r\n";
        return S_OK;
    }
    HRESULT AddNote(const WideString& text) override {
        Text += WideToAnsiString(text) + "\r\n";
        return S_OK;
    }
    std::string Text = "Section : Load Messages\r\n";
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: pads_translate FILE OUTDIR\n";
        return 2;
    }
    const std::string file = std::filesystem::absolute(argv[1]).string();
    std::string out = std::filesystem::absolute(argv[2]).string();
    if (out.back() != '/') out += '/';
    std::filesystem::create_directories(out + "home");
    padsroad::StartHost(QUORIN_INSTALL_FOLDER, out + "home/");
    ComPtr<TFileLog> log(new TFileLog);
    const padsroad::TRoadResult r = padsroad::TranslateFile(file, out, log.get());
    padsroad::StopHost();
    const std::string logPath = out + std::filesystem::path(file).stem().string() + ".LOG";
    if (FILE* f = std::fopen(logPath.c_str(), "wb")) {
        std::fwrite(log->Text.data(), 1, log->Text.size(), f);
        std::fclose(f);
    }
    if (r.Document.empty()) {
        std::cerr << "pads_translate: " << (r.Error.empty() ? "no document written" : r.Error) << "\n";
        return 1;
    }
    std::cout << r.Document << "\n" << logPath << "\n";
    return 0;
}
