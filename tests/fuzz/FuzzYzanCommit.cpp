// The Y-ZAN design road: parse and commit onto a new board of a started
// host (the PCB server and the workspace from the build's System folder).
#include <filesystem>

#include "FuzzSupport.h"
#include "HostApi.h"
#include "OrvelAsciiFile.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_PcbBinding.h"
#include "RT_Workspace.h"
#include "YZANAdapters.h"
#include "YZANKeywords.h"
#include "YZANLogReport.h"
#include "YZANParser.h"

namespace {

// One host for the whole run, in a folder of this process.
IClient* Client() {
    // The lambda runs on the first call only, so later inputs reuse the same host and pay no
    // start-up cost.
    static IClient* client = [] {
        const std::string& root = fuzz::WorkFolder();
        // Makes both levels, install and System, because copy_file does not create the folders it
        // copies into.
        std::filesystem::create_directories(root + "install/System");
        std::filesystem::copy_file(std::string(FUZZ_SYSTEM_DIR) + "/QelPcb.dll", root + "install/System/QelPcb.dll",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(FUZZ_HEARTH_LIBRARY, root + "install/System/Hearth.DLL",
                                   std::filesystem::copy_options::overwrite_existing);
        host::HostConfig config;
        config.installFolder = root + "install/";
        config.settingsFolder = root + "home/";
        // Comes after both copies, so the install folder named in the config already holds the two
        // libraries when the host starts.
        host::StartHost(config);
        InitClientServerInterfaceUnit();
        InitPcbBindingUnit();
        return host::CurrentHost()->Client();
    }();
    return client;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IClient* client = Client();
    const std::string path = fuzz::WriteInput(data, size, "board.pcb");
    // Swaps the four characters of ".pcb" for the board's extension: "board.pcb" becomes
    // "board.PcbDoc" in the same work folder, the same path for every input.
    const std::string boardPath = path.substr(0, path.size() - 4) + ".PcbDoc";
    IServerDocument* raw = nullptr;
    if (FAILED(client->CreateNewDocument(u"PCB", AnsiToWide(boardPath), u"", 0, raw)) || !raw) return 0;
    ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
    client->ShowDocument(raw);
    const PcbShortString name = PcbShortString::From(boardPath);
    // The board is looked up by the path the document was created with; a null handle skips the
    // parse but still reaches CloseDocument below.
    if (PcbHandle board = Pcb_GetBoardHandleFromFullFileName(&name)) {
        TYZANParser parser(path);
        RegisterKeywords(parser);
        yzan::TLogReport report("");
        ComPtr<IYZANImporter_LogSection> log = YZANInterfaceOf<IYZANImporter_LogSection>(report.AddSection("File"));
        TOrvelAsciiFile root(&parser, log.get(), board, path);
        root.Parse();
        // Commit runs only if the parse left Abort unset, so an aborted input is never committed
        // to the board.
        if (!parser.Abort) root.Commit();
    }
    // The host outlives the input, so each document is closed before the next call creates one at
    // the same path.
    client->CloseDocument(document.get());
    return 0;
}
