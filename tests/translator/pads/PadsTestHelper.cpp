/*
 * Runs the PADS reader for tests and keeps what it reports, so a parsed structure and its log can
 * be compared with expected values. LoadText writes its text into a temporary folder and passes
 * the path to LoadPads, which reads the file and returns structure, log and result together.
 * Whatever section the reader opens, its lines land in one flat list, which the query methods
 * search by kind.
 */
#include "PadsTestHelper.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace padstest {

HRESULT TRecordingLog::GetLogReport(ILogReport*& report) {
    report = nullptr;
    return S_OK;
}
HRESULT TRecordingLog::AddSection(const WideString&, ILogSection*& section) {
    // The caller receives a counted reference and will release it; without the AddRef that release
    // could destroy the log while the test still uses it.
    section = this;
    AddRef();
    return S_OK;
}
HRESULT TRecordingLog::AddText(uint8_t kind, const WideString& text) {
    Lines.push_back({kind, WideToAnsiString(text)});
    return S_OK;
}
HRESULT TRecordingLog::AddNote(const WideString&) { return S_OK; }

bool TRecordingLog::Has(uint8_t kind, const std::string& text) const {
    for (const TLine& l : Lines)
        if (l.Kind == kind && l.Text == text) return true;
    return false;
}

bool TRecordingLog::HasPrefix(uint8_t kind, const std::string& prefix) const {
    for (const TLine& l : Lines)
        if (l.Kind == kind && l.Text.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

bool TRecordingLog::Contains(uint8_t kind, const std::string& part) const {
    for (const TLine& l : Lines)
        if (l.Kind == kind && l.Text.find(part) != std::string::npos) return true;
    return false;
}

int TRecordingLog::Count(uint8_t kind) const {
    int n = 0;
    for (const TLine& l : Lines) n += l.Kind == kind;
    return n;
}

std::string TRecordingLog::Dump(uint8_t kind) const {
    std::string out;
    for (const TLine& l : Lines)
        if (l.Kind == kind) out += l.Text + "\n";
    return out;
}

TempFolder::TempFolder() {
    const char* home = std::getenv("QUORIN_HOME");
    std::filesystem::path base = home ? home : std::filesystem::temp_directory_path().string();
    // A random number in the name keeps tests that run at the same time out of each other's
    // folders.
    std::random_device rd;
    path_ = (base / ("pads-" + std::to_string(rd()))).string() + "/";
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The error code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::filesystem::remove_all(path_, ec);
}

std::string TempFolder::WriteRaw(const std::string& name, const std::string& bytes) const {
    const std::string path = path_ + name;
    // Binary mode keeps the bytes as given; in text mode Windows would expand the line feeds from
    // Write a second time.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return path;
}

std::string TempFolder::Write(const std::string& name, const std::string& text) const {
    std::string bytes;
    for (char c : text) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    return WriteRaw(name, bytes);
}

std::string Fixture(const std::string& name) { return std::string(QUORIN_FIXTURES_DIR) + "/pads/" + name; }
std::string RealFile(const std::string& name) { return std::string(QUORIN_REALDATA_DIR) + "/" + name; }
bool PathExists(const std::string& path) { return std::filesystem::exists(path); }

TLoaded LoadPads(const std::string& path, bool withLog) {
    TLoaded loaded;
    TPADSReader reader;
    if (withLog) {
        loaded.Log = ComPtr<TRecordingLog>(new TRecordingLog);
        reader.LogSection = loaded.Log.get();
    }
    loaded.Structure->FileName = path;
    loaded.Result = reader.LoadFile(*loaded.Structure, path);
    return loaded;
}

TLoaded LoadText(const std::string& text, bool withLog) {
    // The folder is removed on return, after the file has been read, so the structure's FileName
    // then names a file that is gone.
    TempFolder folder;
    return LoadPads(folder.Write("file.asc", text), withLog);
}

}  // namespace padstest
