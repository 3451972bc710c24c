/*
 * Sets up the folders of a test install and runs the quorin command in it. Libraries go into the
 * system folder, programs into the install folder, and fixtures or generated bytes into the work
 * folder, whose full path the test gets back. The folder members end in a separator, because file
 * names are appended to them directly. The constructor copies just two libraries, so a test that
 * runs quorin or loads Palisade calls AddCommandLine first.
 */
#include "TrellisTestHelper.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "RT_Startup.h"

// The test program is a plug-in of the host it starts.
QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

namespace trellistest {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string rather than an error, the same result as an
// empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Exists(const std::string& path) { return fs::exists(path); }
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
std::string Fixture(const std::string& name) { return std::string(QUORIN_FIXTURES_DIR) + "/orcad_layout/" + name; }

TrellisInstall::TrellisInstall() : TTestInstall("trellis") {
    for (const char* name : {"QelPcb.dll", "Hearth.DLL"}) AddSystemLibrary(name);
}

void TrellisInstall::AddSystemLibrary(const std::string& fileName) {
    CopyFile(std::string(QUORIN_SYSTEM_DIR) + "/" + fileName, system_ + fileName);
}

void TrellisInstall::AddCommandLine() {
    for (const char* name : {"libquorinhost.so", "libqwin.so", "quorin"})
        CopyFile(std::string(TRELLIS_INSTALL_DIR) + "/" + name, install_ + name);
    for (const char* name : {"Atrium.dll", "Palisade.IWZ", "Trellis.dll"}) AddSystemLibrary(name);
}

// With an empty second name only the last part of the fixture's path is kept, so "sub/a.MAX"
// becomes "a.MAX" in the work folder.
std::string TrellisInstall::WorkCopy(const std::string& name, const std::string& as) {
    const std::string target = work_ + (as.empty() ? fs::path(name).filename().string() : as);
    CopyFile(Fixture(name), target);
    return target;
}

std::string TrellisInstall::WorkFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string target = work_ + name;
    fs::create_directories(fs::path(target).parent_path());
    // The unnamed stream closes at the end of this statement, so the bytes are written out before
    // the caller gets the path.
    std::ofstream(target, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return target;
}

Outcome TrellisInstall::Quorin(std::vector<std::string> args) const {
    const quorintest::QuorinRun r = RunQuorin(std::move(args));
    return {r.exitCode, r.out, r.err};
}

}  // namespace trellistest
