/*
 * Starts and stops a host, and runs one PADS file through it: read, translate, optionally save,
 * close. StartHost must come before TranslateFile, which takes the running host's client through
 * GetClient and gives up when there is none. The parsed structure is shared by the reader, the
 * layer table, the caller's hook and the translator, and its signals are counted at the end.
 */
#include "PadsRoad.h"

#include <filesystem>

#include "HostApi.h"
#include "PadsParts.h"
#include "PadsReader.h"
#include "PadsTranslator.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_DocumentUtils.h"
#include "RT_PcbBinding.h"
#include "RT_Workspace.h"

namespace padsroad {

void StartHost(const std::string& installFolder, const std::string& settingsFolder) {
    host::HostConfig config;
    config.installFolder = installFolder;
    config.settingsFolder = settingsFolder;
    host::StartHost(config);
    InitClientServerInterfaceUnit();  // the runtime takes the new host's client
    InitPcbBindingUnit();
}

void StopHost() {
    // The client is dropped before the host goes down, and the host is stopped only if one is
    // current, so a call without a running host skips that step.
    SetClient(nullptr);
    if (host::CurrentHost()) host::StopHost();
    FinalizeWorkspaceUnit();
}

TRoadResult TranslateFile(const std::string& file, const std::string& outFolder, ILogSection* log,
                          IHandler_Status* status, const TBeforeTranslate& beforeTranslate, bool save) {
    TRoadResult result;
    TPadsFileStructure structure;
    structure.FileName = file;
    TPADSReader reader;
    reader.LogSection = log;
    result.Loaded = reader.LoadFile(structure, file);
    if (!result.Loaded) {
        result.Error = "The reader did not accept the file.";
        return result;
    }
    const bool library = structure.IsDecalLibrary();
    const std::string stem = std::filesystem::path(file).stem().string();
    // The folder and name are joined without a separator, so outFolder has to end with one: "out/"
    // and "a.asc" give "out/a.PcbDoc", or "out/a.PcbLib" for a decal library.
    const std::string path = outFolder + stem + (library ? ".PcbLib" : ".PcbDoc");
    ComPtr<IClient> client = GetClient();
    if (!client) {
        result.Error = "No host runs.";
        return result;
    }
    IServerDocument* raw = nullptr;
    if (FAILED(client->CreateNewDocument(library ? u"PCBLIB" : u"PCB", AnsiToWide(path), u"", 0, raw)) || !raw) {
        result.Error = "The host made no document.";
        return result;
    }
    ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
    client->ShowDocument(raw);
    // Unit-level translator state outlives a single call, so it is cleared before each
    // translation.
    ClearPadsTranslatorUnitState();
    try {
        TPadsTranslator translator(nullptr, &structure);
        translator.LogSection = log;
        translator.StatusHandler = status;
        std::vector<TV7_Layer> table;
        TPADSImporterOption options;
        TPadsTranslator::BuildLayerTable(&structure, table, options);
        // The hook runs after the table is built and before it is used, so its changes reach the
        // translator.
        if (beforeTranslate) beforeTranslate(structure, translator, table, options);
        result.Translated = translator.TranslateWithOptions(table, options);
        // This is reached only when the translation returns; after an Exception the count stays 0.
        for (int s = 0; s < structure.Board->Signals->Count(); ++s)
            if (const TPadsSignal* signal = structure.Board->GetSignal(s)) result.ConnectionsLeft += signal->ConnectionCount();
    } catch (const Exception& e) {
        result.Error = e.Message();
        client->CloseDocument(document.get());
        return result;
    }
    if (save) {
        SaveDocumentAs(document.get(), true, "");
        if (std::filesystem::exists(path)) result.Document = path;
    }
    client->CloseDocument(document.get());
    return result;
}

}  // namespace padsroad
