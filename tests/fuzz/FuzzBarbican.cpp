// The older Y-ZAN loader: by default its reader, the whole file parsed as a
// design and its library sections with the report the loader keeps, without
// a host. With FUZZ_ROAD=barbican_build the build too: a host of the older
// set-up is started once (its PCB server from the build's System folder),
// and each input is loaded onto a new board (the translate dialog confirmed,
// any message box after it answered) and onto a new PCB library.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "BarbicanClient.h"
#include "BarbicanPcbApi.h"
#include "BarbicanServer.h"
#include "FuzzSupport.h"
#include "HostApi.h"
#include "OrvelObjects.h"
#include "OrvelParser.h"
#include "ReportManager.h"
#include "TestDriver.h"

namespace {

namespace fs = std::filesystem;

void Parse(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteInput(data, size, "board.pcb");
    for (bool librarySections : {false, true}) {
        barbican::TOrvelParser parser(path);
        parser.BuildKeywordTable();
        barbican::TReportManager report;
        barbican::TOrvelAsciiFile root(&parser, path);
        root.Report = &report;
        if (librarySections) root.ParseLibrarySections();
        else root.Parse();
    }
}

void StopOlderHost() {
    barbican::SetCurrentClient(nullptr);
    if (host::CurrentHost()) host::StopHost();
    barbican::BindPcbApi();  // the host's PCB library is gone with it
}

host::Host& OlderHost() {
    static host::Host* started = [] {
        const std::string root = fuzz::WorkFolder() + "older/";
        fs::create_directories(root + "install/System");
        fs::copy_file(std::string(FUZZ_SYSTEM_DIR) + "/QelPcb.dll", root + "install/System/QelPcb.dll",
                      fs::copy_options::overwrite_existing);
        host::HostConfig config;
        config.installFolder = root + "install/";
        config.settingsFolder = root + "home/";
        config.olderSetUp = true;
        host::Host* h = &host::StartHost(config);
        barbican::InitializeBarbican();
        barbican::SetCurrentClient(h->Client());
        std::atexit(StopOlderHost);
        return h;
    }();
    return *started;
}

// A new current document of the kind ("PCB" or "PCBLib") at path.
ComPtr<IServerDocument> NewDocument(const char* kind, const std::string& path) {
    IServerDocument* raw = nullptr;
    barbican::GetLegacyClient()->Legacy_CreateDocument("PCB", kind, path.c_str(), &raw);
    if (!raw) return {};
    barbican::GetLegacyClient()->Legacy_SetCurrentDocument(raw);
    return ComPtr<IServerDocument>::attach(raw);
}

void Build(const uint8_t* data, size_t size) {
    host::Host& host = OlderHost();
    const std::string folder = fuzz::WorkFolder() + "build/";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    for (bool library : {false, true}) {
        const std::string file = fuzz::WriteInput(data, size, library ? "build/library.lia" : "build/board.pcb");
        ComPtr<IServerDocument> document =
            NewDocument(library ? "PCBLib" : "PCB", folder + (library ? "library.PcbLib" : "board.PcbDoc"));
        if (!document) continue;
        TTestDriver driver;
        driver.QueueModal("Orvel Importer", [](TFormDriver& f) { f.Click("ButtonOK"); });
        for (int i = 0; i < 4; ++i) driver.QueueModalResult("", 1);
        const bool imported = library ? barbican::ImportLibraryFile(file) : barbican::ImportFileIntoPcb(file);
        if (std::getenv("FUZZ_IMPORT_TRACE"))
            std::fprintf(stderr, "fuzz road: %s %s, %d dialogs answered\n", library ? "library" : "design",
                         imported ? "imported" : "not imported", static_cast<int>(driver.ModalRuns().size()));
        host.Client()->CloseDocument(document.get());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool build = [] {
        const char* road = std::getenv("FUZZ_ROAD");
        return road && std::strcmp(road, "barbican_build") == 0;
    }();
    if (build) Build(data, size);
    else Parse(data, size);
    return 0;
}
