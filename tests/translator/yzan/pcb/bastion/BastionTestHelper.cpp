#include "QuorinProgram.h"
#include "BastionTestHelper.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Controls.h"
#include "Graphics.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_PcbBinding.h"
#include "RT_Startup.h"
#include "RT_Workspace.h"
#include "WinGdi.h"
#include "XPCombo.h"

extern char** environ;

// The test program is a plug-in of the host it starts.
QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

namespace bastiontest {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

bool Exists(const std::string& path) { return fs::exists(path); }
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
std::string Fixture(const std::string& name) { return std::string(QUORIN_FIXTURES_DIR) + "/yzan/" + name; }

BastionInstall::BastionInstall() {
    std::string pattern = fs::temp_directory_path().string() + "/bastion-XXXXXX";
    root_ = std::string(::mkdtemp(pattern.data())) + "/";
    install_ = root_ + "install/";
    system_ = install_ + "System/";
    work_ = root_ + "work/";
    fs::create_directories(system_);
    fs::create_directories(work_);
    for (const char* name : {"QelPcb.dll", "Hearth.DLL"}) AddSystemLibrary(name);
}

BastionInstall::~BastionInstall() {
    StopHost();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void BastionInstall::AddSystemLibrary(const std::string& fileName) {
    fs::copy_file(std::string(BASTION_SYSTEM_DIR) + "/" + fileName, system_ + fileName,
                  fs::copy_options::overwrite_existing);
}

void BastionInstall::AddCommandLine() {
    for (const char* name : {"libquorinhost.so", "libqwin.so", "quorin"})
        fs::copy_file(std::string(BASTION_INSTALL_DIR) + "/" + name, install_ + name, fs::copy_options::overwrite_existing);
    for (const char* name : {"Atrium.dll", "Bastion.IWZ"}) AddSystemLibrary(name);
}

std::string BastionInstall::WorkCopy(const std::string& name, const std::string& as) {
    const std::string target = work_ + (as.empty() ? fs::path(name).filename().string() : as);
    fs::create_directories(fs::path(target).parent_path());
    fs::copy_file(Fixture(name), target, fs::copy_options::overwrite_existing);
    return target;
}

host::Host& BastionInstall::StartHost() {
    host::HostConfig config;
    config.installFolder = install_;
    config.settingsFolder = root_ + "home/";
    host_ = &host::StartHost(config);
    InitClientServerInterfaceUnit();  // the runtime takes the new host's client
    // The host loaded its PCB library anew, not always at the old address:
    // the PCB entry points the test calls directly are bound to the new one.
    InitPcbBindingUnit();
    return *host_;
}

void BastionInstall::StopHost() {
    if (!host_) return;
    SetClient(nullptr);
    host::StopHost();
    host_ = nullptr;
    FinalizeWorkspaceUnit();
}

Outcome BastionInstall::Quorin(std::vector<std::string> args) const {
    const quorintest::QuorinRun r = quorintest::RunQuorinProgram(install_, root_, std::move(args));
    return {r.exitCode, r.out, r.err};
}

}  // namespace bastiontest

// ---------------------------------------------------------------------------
// Layout

namespace bastiontest {

namespace {

int TextWidthIn(TFont* font, const AnsiString& text) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font->Handle());
    TRect r{0, 0, 0, 0};
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteDC(dc);
    return r.Width();
}

std::string NameOf(TControl* c) { return c->Name().empty() ? std::string("(unnamed)") : std::string(c->Name()); }

void CollectLayoutFaults(TWinControl* parent, std::vector<std::string>& faults) {
    std::vector<TControl*> shown;
    for (int i = 0; i < parent->ControlCount(); ++i)
        if (TControl* c = parent->Controls(i); c->Visible()) shown.push_back(c);
    for (size_t i = 0; i < shown.size(); ++i) {
        for (size_t j = i + 1; j < shown.size(); ++j) {
            TRect a = shown[i]->BoundsRect(), b = shown[j]->BoundsRect(), both{};
            if (a.Width() > 0 && a.Height() > 0 && b.Width() > 0 && b.Height() > 0 && IntersectRect(&both, &a, &b))
                faults.push_back(NameOf(shown[i]) + " overlaps " + NameOf(shown[j]));
        }
        if (auto* combo = dynamic_cast<TXPComboBox*>(shown[i])) {
            // The text, its margins and the button.
            for (int k = 0; k < combo->Items()->Count(); ++k)
                if (TextWidthIn(combo->Font(), combo->Items()->Get(k)) + 24 > combo->Width())
                    faults.push_back(NameOf(combo) + " cuts \"" + std::string(combo->Items()->Get(k)) + "\"");
        }
        if (auto* inner = dynamic_cast<TWinControl*>(shown[i])) CollectLayoutFaults(inner, faults);
    }
}

}  // namespace

std::vector<std::string> LayoutFaults(TWinControl* root) {
    std::vector<std::string> faults;
    if (root) CollectLayoutFaults(root, faults);
    return faults;
}

}  // namespace bastiontest
