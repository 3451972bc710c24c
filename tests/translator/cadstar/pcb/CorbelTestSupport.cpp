/*
 * Builds a throwaway install tree per test, runs a host inside the test process and offers helpers
 * that read dumps and board objects. The constructor lays out the folders, StartHost brings up the
 * host and its bindings, NewBoard and NewLibrary create documents through the host's client, and
 * Walk lists the primitives they hold. The fixture keeps those documents in documents_, and
 * StopHost drops them and the translation state while the host still exists. Quorin takes a
 * separate path: it runs the program from the same install folder, so AddCommandLine must have put
 * it there, but StartHost is not needed.
 */
#include "CorbelTestSupport.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "QuorinProgram.h"
#include "RT_ClientAPI.h"
#include "RT_PcbBinding.h"
#include "RT_Startup.h"
#include "RT_Workspace.h"
#include "TranslateUtils.h"

// The test program is a plug-in of the host it starts.
QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

namespace corbeltest {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) { return quorintest::ReadWholeFile(path); }
void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}
bool Exists(const std::string& path) { return fs::exists(path); }
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
std::string Fixture(const std::string& name) { return std::string(QUORIN_FIXTURES_DIR) + "/cadstar/" + name; }
std::string RealFile(const std::string& name) { return std::string(QUORIN_REALDATA_DIR) + "/cadstar/" + name; }

// Texts are stored by slot 0 to 2, but only slots 0 and 1 leave an event, numbered from one:
// Set(1, "EMPTY") records "2 EMPTY". The third text can be read back, yet never shows up in
// Events.
HRESULT TRecordingStatus::Set(int i, const WideString& t) {
    texts_[i] = t;
    if (i < 2) Events.push_back(std::to_string(i + 1) + " " + WideToAnsiString(t));
    return S_OK;
}
HRESULT TRecordingStatus::StartProgress(int32_t total) {
    Events.push_back("progress " + std::to_string(total));
    return S_OK;
}
HRESULT TRecordingStatus::StepProgress(int32_t) { return S_OK; }
HRESULT TRecordingStatus::FinishProgress() {
    Events.push_back("progress end");
    return S_OK;
}
std::vector<std::string> TRecordingStatus::MainTexts() const {
    std::vector<std::string> out;
    // rfind with position 0 is a prefix test. The size check drops the bare "1 " that clearing the
    // main text leaves behind, so "1 Create nets..." gives "Create nets...".
    for (const std::string& e : Events)
        if (e.rfind("1 ", 0) == 0 && e.size() > 2) out.push_back(e.substr(2));
    return out;
}

CorbelInstall::CorbelInstall() {
    std::string pattern = fs::temp_directory_path().string() + "/corbel-XXXXXX";
    // mkdtemp overwrites the X's in the buffer it is given, which is why pattern is a non-const
    // string. Each fixture object thus gets its own root.
    root_ = std::string(::mkdtemp(pattern.data())) + "/";
    install_ = root_ + "install/";
    system_ = install_ + "System/";
    work_ = root_ + "work/";
    fs::create_directories(system_);
    fs::create_directories(work_);
    for (const char* name : {"QelPcb.dll", "Hearth.DLL"})
        fs::copy_file(std::string(CORBEL_SYSTEM_DIR) + "/" + name, system_ + name);
}

CorbelInstall::~CorbelInstall() {
    StopHost();
    std::error_code ignored;
    // The error_code overload reports a failed removal instead of throwing, which matters because
    // an exception leaving a destructor ends the program.
    fs::remove_all(root_, ignored);
}

void CorbelInstall::AddCommandLine() {
    for (const char* name : {"libquorinhost.so", "libqwin.so", "quorin"})
        fs::copy_file(std::string(CORBEL_INSTALL_DIR) + "/" + name, install_ + name, fs::copy_options::overwrite_existing);
    for (const char* name : {"Atrium.dll", "Corbel.IWZ", "Sch.dll"})
        fs::copy_file(std::string(CORBEL_SYSTEM_DIR) + "/" + name, system_ + name, fs::copy_options::overwrite_existing);
}

std::string CorbelInstall::WorkCopy(const std::string& fixture, const std::string& as) {
    const std::string target = work_ + (as.empty() ? fs::path(fixture).filename().string() : as);
    fs::copy_file(fixture, target, fs::copy_options::overwrite_existing);
    return target;
}

host::Host& CorbelInstall::StartHost() {
    host::HostConfig config;
    config.installFolder = install_;
    config.settingsFolder = root_ + "home/";
    host_ = &host::StartHost(config);
    InitClientServerInterfaceUnit();
    // The host loaded its PCB library anew: the entry points follow it.
    InitPcbBindingUnit();
    return *host_;
}

void CorbelInstall::StopHost() {
    // These references belong to documents of the running host, so they are released before
    // host::StopHost.
    documents_.clear();
    // The translation state of this program holds host objects: they go
    // before the host does.
    SetCurrentBoard(nullptr);
    SetLogSection(nullptr);
    ClearMessages();
    // A second call, such as the destructor's after TearDown, ends here because host_ is already
    // null; it also covers tests that never started a host.
    if (!host_) return;
    SetClient(nullptr);
    host::StopHost();
    host_ = nullptr;
    FinalizeWorkspaceUnit();
}

std::vector<std::string> LinesWith(const std::string& text, const std::string& part) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (Contains(line, part)) lines.push_back(line);
    return lines;
}

int64_t FieldOf(const std::string& line, const std::string& field) {
    std::smatch m;
    // The leading space keeps a field from matching the tail of a longer name: asking for X skips
    // "MaxX=7" and reads -25 from " X=-25". The field goes into the pattern unescaped, so it must
    // hold no regex characters.
    if (!std::regex_search(line, m, std::regex(" " + field + "=(-?[0-9]+)"))) return INT64_MIN;
    return std::stoll(m[1]);
}

std::vector<std::string> StatusLines(const std::string& out) {
    std::vector<std::string> lines;
    // Cutting at the first ": " keeps later colons: "  Status: Load: a" gives "Load: a".
    for (const std::string& l : LinesWith(out, "  Status: ")) lines.push_back(l.substr(l.find(": ") + 2));
    return lines;
}

Outcome CorbelInstall::Quorin(std::vector<std::string> args) const {
    const quorintest::QuorinRun r = quorintest::RunQuorinProgram(install_, root_, std::move(args));
    return {r.exitCode, r.out, r.err};
}

namespace {
ComPtr<IPCB_ServerInterface> Server() {
    IServerModule* raw = nullptr;
    if (FAILED(host::CurrentHost()->Client()->GetServerModuleByName(u"PCB", raw)) || !raw) return nullptr;
    return ComPtr<IServerModule>::attach(raw).as<IPCB_ServerInterface>();
}
}  // namespace

ComPtr<IPCB_Board> CorbelInstall::NewBoard(const std::string& name) {
    IServerDocument* raw = nullptr;
    IClient* client = host::CurrentHost()->Client();
    const WideString path = AnsiToWide(work_ + name);
    if (FAILED(client->CreateNewDocument(u"PCB", path, u"", 0, raw)) || !raw) return nullptr;
    // The document is stored before the board is looked up, so it stays open until StopHost even
    // when the lookup fails. The same path string serves to create it and to find its board.
    documents_.push_back(ComPtr<IServerDocument>::attach(raw));
    IPCB_Board* board = nullptr;
    if (FAILED(Server()->GetPCBBoardByPath(path, board))) return nullptr;
    return ComPtr<IPCB_Board>::attach(board);
}

ComPtr<IPCB_Library> CorbelInstall::NewLibrary(const std::string& name) {
    IServerDocument* raw = nullptr;
    IClient* client = host::CurrentHost()->Client();
    const WideString path = AnsiToWide(work_ + name);
    if (FAILED(client->CreateNewDocument(u"PCBLIB", path, u"", 0, raw)) || !raw) return nullptr;
    documents_.push_back(ComPtr<IServerDocument>::attach(raw));
    IPCB_Library* library = nullptr;
    if (FAILED(Server()->GetPCBLibraryByPath(path, library))) return nullptr;
    return ComPtr<IPCB_Library>::attach(library);
}

namespace {
template <class C>
std::vector<ComPtr<IPCB_Primitive>> Walk(C* container, uint8_t kind) {
    std::vector<ComPtr<IPCB_Primitive>> out;
    if (!container) return out;
    IPCB_BoardIterator* raw = nullptr;
    // Boards and groups name their iterator methods differently, so the branch is picked at
    // compile time from the static container type.
    if constexpr (std::is_same_v<C, IPCB_Board>) container->BoardIterator_Create(raw);
    else container->GroupIterator_Create(raw);
    if (!raw) return out;
    ComPtr<IPCB_BoardIterator> it = ComPtr<IPCB_BoardIterator>::attach(raw);
    // The filter is a bit set with one bit per kind: kind 2 gives 1 << 2 = 4. A kind must
    // therefore stay below 32.
    it->AddFilter_ObjectSet(1u << kind);
    IPCB_Primitive* p = nullptr;
    // Each returned pointer is taken over by the list, then p is nulled. Without that reset, a
    // Next call that writes nothing at the end would hand over the same pointer again and the loop
    // would not stop.
    for (it->FirstPCBObject(p); p; it->NextPCBObject(p)) out.push_back(ComPtr<IPCB_Primitive>::attach(p)), p = nullptr;
    if constexpr (std::is_same_v<C, IPCB_Board>) container->BoardIterator_Destroy(it.get());
    else container->GroupIterator_Destroy(it.get());
    return out;
}
}  // namespace

std::vector<ComPtr<IPCB_Primitive>> ObjectsOf(IPCB_Group* group, uint8_t kind) { return Walk(group, kind); }
std::vector<ComPtr<IPCB_Primitive>> ObjectsOf(IPCB_Board* board, uint8_t kind) { return Walk(board, kind); }

}  // namespace corbeltest
