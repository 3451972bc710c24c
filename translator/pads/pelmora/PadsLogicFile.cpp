#include "PadsLogicFile.h"

#include "PadsLogicTranslator.h"
#include "PadsReader.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Importer.h"
#include "RT_Workspace.h"
#include "Rt_Schematic.h"
#include "SchInterfaces.h"
#include "SysUtils.h"

namespace {

// The schematic document handle of the last editor-road call.
void* gCurrentSchHandle = nullptr;

}  // namespace

bool ImportFileIntoSch(const AnsiString& fileName, void* documentHandle) {
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    ComPtr<ISch_Document> target;
    if (documentHandle)
        gCurrentSchHandle = documentHandle;
    else if (server)
        OleCheck(server->GetCurrentSchDocument(*target.put()));
    else
        gCurrentSchHandle = nullptr;
    // The open schematic document of the file's name, among the schematic
    // server's documents.
    if (!target && gCurrentSchHandle && server)
        if (ComPtr<IClient> client = GetClient()) {
            ComPtr<IServerModule> module =
                ComFetch<IServerModule>([&](IServerModule*& m) { return client->GetServerModuleByName(u"SCH", m); });
            int32_t count = 0;
            if (module) OleCheck(module->GetDocumentCount(count));
            for (int32_t i = 0; i < count && !target; ++i) {
                ComPtr<IServerDocument> d =
                    ComFetch<IServerDocument>([&](IServerDocument*& r) { return module->GetDocument(i, r); });
                WideString kind, path;
                if (!d || FAILED(d->GetKind(kind)) || !SameText(WideToAnsiString(kind), "SCH")) continue;
                OleCheck(d->GetFileName(path));
                if (!SameText(WideToAnsiString(path), fileName)) continue;
                OleCheck(server->GetSchDocumentByPath(path, *target.put()));
            }
        }
    if (!target) throw Exception("Invalid Schematic Document ! (Load)");
    if (!RecognisedSchFile(fileName)) return false;
    TPadsFileStructure structure;
    structure.FileName = fileName;
    TPADSReader reader;
    if (!reader.LoadFile(structure, fileName)) return false;
    WideString targetPath;
    OleCheck(target->GetState_DocumentName(targetPath));
    TPadsLogicTranslator translator(targetPath.empty() ? fileName : WideToAnsiString(targetPath), &structure);
    translator.Target = target.get();
    return translator.TranslateSheets();
}

bool TPADSLogicFile::IsValid() {
    if (!Structure) Analyze(nullptr);
    if (!Structure || Structure->GetSheetCount() == 0) return false;
    // The options dialog on the structure the analysis kept: OK stores its
    // choices into the file's options.
    return !PadsLogicOptionsDialog || PadsLogicOptionsDialog(*Options, *Structure);
}

// The structure is kept after the analysis: the options step reads it.
void TPADSLogicFile::Analyze(IHandler_Status* status) {
    if (Analyzed) return;
    TImporterFile::Analyze(status);
    Structure = std::make_unique<TPadsFileStructure>();
    Structure->FileName = FileName;
    TPADSReader reader;
    reader.StatusHandler = status;
    if (!reader.LoadFile(*Structure, FileName)) return;
    // Rule kinds the file lacks are off and stay off.
    ApplyRuleAvailability(*Structure, *Options);
    TPadsLogicTranslator translator(FileName, Structure.get());
    TStringList names;
    translator.ListSheetNames(names);
    for (int i = 0; i < names.Count(); ++i) AddMessage(names.Strings(i));
}

void TPADSLogicFile::Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& targetFolder,
                            IProject* project) {
    auto structure = std::make_unique<TPadsFileStructure>();
    structure->FileName = FileName;
    {
        TPADSReader reader;
        reader.StatusHandler = status;
        ComPtr<ILogSection> loadLog = SubSection(logSection, "Load Messages");
        reader.LogSection = loadLog;
        if (!reader.LoadFile(*structure, FileName)) {
            if (logSection)
                logSection->AddText(cLogError,
                                    u"The file could not be read as a PADS Logic design: nothing was imported.");
            throw Exception("The PADS file could not be read: " + FileName);
        }
    }
    TPadsLogicTranslator translator(IncludeTrailingPathDelimiter(targetFolder) + ExtractFileName(FileName),
                                    structure.get());
    if (project) translator.SetProject(project);
    translator.Status = status;
    ComPtr<ILogSection> importLog = SubSection(logSection, "Import Messages");
    translator.LogSection = importLog.get();
    translator.TranslateWithOptions(*Options);
}
