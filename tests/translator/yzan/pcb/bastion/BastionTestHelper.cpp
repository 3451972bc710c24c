/*
 * Backs the Bastion tests with plain file helpers and a fixture that fills its own install by
 * copying built files into it. The constructor brings two libraries, and AddCommandLine adds the
 * rest that command runs through Quorin need. Tests work on copies of the fixtures, so the
 * originals stay unchanged.
 */
#include "QuorinProgram.h"
#include "BastionTestHelper.h"
#include "LayoutFaults.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_PcbBinding.h"
#include "RT_Startup.h"
#include "RT_Workspace.h"

extern char** environ;

// The test program is a plug-in of the host it starts.
QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

namespace bastiontest {

namespace fs = std::filesystem;

// Binary mode keeps "\r\n" intact for exact log comparisons; a file that cannot be opened reads as
// an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& content) {
    // The temporary stream closes at the end of the statement, so the content can be read back at
    // once.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

bool Exists(const std::string& path) { return fs::exists(path); }
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
std::string Fixture(const std::string& name) { return std::string(QUORIN_FIXTURES_DIR) + "/yzan/" + name; }

BastionInstall::BastionInstall() : TTestInstall("bastion") {
    for (const char* name : {"QelPcb.dll", "Hearth.DLL"}) AddSystemLibrary(name);
}

void BastionInstall::AddSystemLibrary(const std::string& fileName) {
    CopyFile(std::string(BASTION_SYSTEM_DIR) + "/" + fileName, system_ + fileName);
}

void BastionInstall::AddCommandLine() {
    for (const char* name : {"libquorinhost.so", "libqwin.so", "quorin"})
        CopyFile(std::string(BASTION_INSTALL_DIR) + "/" + name, install_ + name);
    for (const char* name : {"Atrium.dll", "Bastion.IWZ"}) AddSystemLibrary(name);
}

std::string BastionInstall::WorkCopy(const std::string& name, const std::string& as) {
    // Without a new name the fixture's subfolder is dropped: "bastion/board.pcb" becomes
    // "board.pcb" directly under work_.
    const std::string target = work_ + (as.empty() ? fs::path(name).filename().string() : as);
    CopyFile(Fixture(name), target);
    return target;
}

Outcome BastionInstall::Quorin(std::vector<std::string> args) const {
    const quorintest::QuorinRun r = RunQuorin(std::move(args));
    return {r.exitCode, r.out, r.err};
}

// The qualifier matters: unqualified, this function would call itself.
std::vector<std::string> LayoutFaults(TWinControl* root) { return quorintest::LayoutFaults(root); }

}  // namespace bastiontest
