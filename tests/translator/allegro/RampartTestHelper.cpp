/*
 * Gives each Rampart test a throwaway root folder that holds a small installation and a work
 * folder, and removes it afterwards. A test copies its inputs into the work folder, then either
 * starts the host in this process or runs the quorin program against the same installation. The
 * recording section collects log output in memory and flattens it to text for comparison.
 */
#include "QuorinProgram.h"
#include "RampartTestHelper.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "AllegroTranslator.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_DocumentUtils.h"
#include "RT_PcbBinding.h"
#include "RT_Startup.h"
#include "RT_Workspace.h"

// The test program is a plug-in of the host it starts.
QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

namespace rampartest {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty text, the same as an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary, so the file is flushed and closed before the function returns.
void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

bool Exists(const std::string& path) { return fs::exists(path); }
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
std::string Fixture(const std::string& name) { return std::string(QUORIN_FIXTURES_DIR) + "/allegro/" + name; }

std::string Extract(const std::vector<std::vector<std::string>>& views, const char* lineEnd) {
    std::string text;
    for (const auto& view : views)
        for (const std::string& line : view) text += line + lineEnd;
    return text;
}

RampartInstall::RampartInstall() {
    // mkdtemp replaces the X's in place, so it needs the string's writable buffer.
    std::string pattern = fs::temp_directory_path().string() + "/rampart-XXXXXX";
    // The folder members end in a slash because paths are built by plain concatenation.
    root_ = std::string(::mkdtemp(pattern.data())) + "/";
    install_ = root_ + "install/";
    system_ = install_ + "System/";
    work_ = root_ + "work/";
    fs::create_directories(system_);
    fs::create_directories(work_);
    fs::copy_file(std::string(RAMPART_SYSTEM_DIR) + "/QelPcb.dll", system_ + "QelPcb.dll");
    fs::copy_file(RAMPART_HEARTH_LIBRARY, system_ + "Hearth.DLL");
}

RampartInstall::~RampartInstall() {
    StopHost();
    // The error_code overloads don't throw, which would end the program from a destructor. Owner
    // rights are put back first, since a work folder without them could not be emptied.
    std::error_code ignored;
    fs::permissions(work_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
}

// May run more than once in a test, as when the plug-in is loaded again, hence the overwriting
// copies.
void RampartInstall::AddCommandLine() {
    for (const char* name : {"libquorinhost.so", "libqwin.so", "quorin"})
        fs::copy_file(std::string(RAMPART_INSTALL_DIR) + "/" + name, install_ + name, fs::copy_options::overwrite_existing);
    for (const char* name : {"Atrium.dll", "Rampart.IWZ"})
        fs::copy_file(std::string(RAMPART_SYSTEM_DIR) + "/" + name, system_ + name, fs::copy_options::overwrite_existing);
}

std::string RampartInstall::WorkCopy(const std::string& fixture, const std::string& as) {
    const std::string target = work_ + (as.empty() ? fs::path(fixture).filename().string() : as);
    fs::create_directories(fs::path(target).parent_path());
    // A bare name such as "board.alg" is a fixture; a name with a slash is taken as a path.
    fs::copy_file(fixture.find('/') == std::string::npos ? Fixture(fixture) : fixture, target,
                  fs::copy_options::overwrite_existing);
    return target;
}

host::Host& RampartInstall::StartHost() {
    host::HostConfig config;
    config.installFolder = install_;
    config.settingsFolder = root_ + "home/";
    host_ = &host::StartHost(config);
    InitClientServerInterfaceUnit();
    InitPcbBindingUnit();
    return *host_;
}

// Runs from both TearDown and the destructor; the null check makes the second call do nothing.
void RampartInstall::StopHost() {
    if (!host_) return;
    SetClient(nullptr);
    host::StopHost();
    host_ = nullptr;
    FinalizeWorkspaceUnit();
}

Outcome RampartInstall::Quorin(std::vector<std::string> args) const {
    const quorintest::QuorinRun r = quorintest::RunQuorinProgram(install_, root_, std::move(args));
    return {r.exitCode, r.out, r.err};
}

ComPtr<IPCB_Board> RampartInstall::NewBoard(const std::string& name) {
    const std::string path = work_ + name;
    ComPtr<IServerDocument> document;
    OpenOrCreateDocument(path, "PCB", "PCB Binary Files", document, true);
    ComPtr<IPCB_ServerInterface> server = AllegroPcbServer();
    if (!server) return nullptr;
    IPCB_Board* raw = nullptr;
    if (FAILED(server->GetPCBBoardByPath(AnsiToWide(path), raw))) return nullptr;
    // Takes over the reference the server handed out instead of adding one.
    return ComPtr<IPCB_Board>::attach(raw);
}

HRESULT TRecordingSection::AddSection(const WideString& name, ILogSection*& section) {
    auto* child = new TRecordingSection;
    child->Name = WideToAnsiString(name);
    Children.push_back(ComPtr<TRecordingSection>(child));
    // This reference belongs to the caller's pointer; Children holds its own.
    child->AddRef();
    section = child;
    return S_OK;
}

HRESULT TRecordingSection::AddText(uint8_t kind, const WideString& text) {
    // Kind 0 gives E, 1 gives W and any other value I.
    Lines.push_back(std::string(kind == 0 ? "E: " : kind == 1 ? "W: " : "I: ") + WideToAnsiString(text));
    return S_OK;
}

HRESULT TRecordingSection::AddNote(const WideString& text) {
    Lines.push_back("N: " + WideToAnsiString(text));
    return S_OK;
}

// Own lines come before the children, whatever order they were added in: "I: a" with a child B
// holding "W: b" gives "I: a", "[B]", "W: b", one per line.
std::string TRecordingSection::Text() const {
    std::string text;
    for (const std::string& line : Lines) text += line + "\n";
    for (const auto& child : Children) text += "[" + child->Name + "]\n" + child->Text();
    return text;
}

}  // namespace rampartest
