#include "PadsLogicFile.h"

#include <cstdio>

#include "PadsLogicTranslator.h"
#include "PadsReader.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_DocumentUtils.h"
#include "RT_Importer.h"
#include "RT_Workspace.h"
#include "Rt_Schematic.h"
#include "SchInterfaces.h"
#include "StatusHandler.h"
#include "SysUtils.h"

namespace {

// The schematic document handle of the last editor-road call.
void* gCurrentSchHandle = nullptr;

// A file that places parts of which the translation could place none is of
// a layout the importer cannot read: the import is refused, naming the
// file's version, rather than ending with sheets that lack every part.
bool PartsLostWhole(const TPadsFileStructure& structure, int32_t placed, const AnsiString& file, ILogSection* log) {
    size_t parts = 0;
    for (int i = 0; i < structure.GetSheetCount(); ++i)
        if (const TPadsLogicSheet* sheet = structure.GetSheet(i)) parts += sheet->Parts.size();
    if (parts == 0 || placed > 0) return false;
    AnsiString header;
    if (FILE* f = std::fopen(file.c_str(), "rb")) {
        char line[256] = {};
        if (std::fgets(line, sizeof line, f)) header = line;
        std::fclose(f);
    }
    const AnsiString version = PadsHeaderVersion(header);
    if (log)
        OleCheck(log->AddText(cLogError, AnsiToWide("None of the " + IntToStr(static_cast<int64_t>(parts)) +
                                                    " parts of this PADS Logic file (version " +
                                                    (version.empty() ? AnsiString("unknown") : version) +
                                                    ") could be read: the import is refused.")));
    return true;
}

// A sheet whose line ends before its name (a design cut short there) has
// none, and its document would be a file of no name: it is named after the
// file, as the document the host opens for the file is, and the log says so.
void NameUnnamedSheets(TPadsFileStructure& structure, const AnsiString& file, ILogSection* log) {
    const AnsiString base = ChangeFileExt(ExtractFileName(file), "");
    for (int i = 0; i < structure.GetSheetCount(); ++i) {
        TPadsLogicSheet* sheet = structure.GetSheet(i);
        if (!sheet || !sheet->SheetName.empty()) continue;
        sheet->SheetName = base;
        if (log)
            OleCheck(log->AddText(cLogWarning, AnsiToWide("Sheet " + IntToStr(static_cast<int64_t>(sheet->SheetNumber)) +
                                                          " has no name: its document is named after the file, " +
                                                          PadsLogicSheetDocumentName(*sheet) + ".")));
    }
}

}  // namespace

bool ImportFileIntoSch(const AnsiString& fileName, void* documentHandle) {
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    ComPtr<IClient> client = GetClient();
    ComPtr<ISch_Document> target;
    ComPtr<IServerDocument> targetDocument;
    if (documentHandle)
        gCurrentSchHandle = documentHandle;
    else if (server)
        OleCheck(server->GetCurrentSchDocument(*target.put()));
    else
        gCurrentSchHandle = nullptr;
    // The open schematic document of the file's name, among the schematic
    // server's documents.
    if (!target && gCurrentSchHandle && server && client) {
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
            if (target) targetDocument = d;
        }
    }
    if (!target) throw Exception("Invalid Schematic Document ! (Load)");
    if (!RecognisedSchFile(fileName)) return false;
    // A host that opens the file into a project of an import it runs gives
    // the log section, the project and the user's file (which the reader
    // reads, so that its messages name that file).
    ComPtr<ILogSection> log;
    ComPtr<IProject> project;
    AnsiString source = fileName;
    if (ComPtr<IClientEditorImport> context = client ? client.as<IClientEditorImport>() : nullptr) {
        OleCheck(context->GetImportLogSection(*log.put()));
        OleCheck(context->GetImportProject(*project.put()));
        WideString given;
        OleCheck(context->GetImportSourceFile(given));
        if (!given.empty() && RecognisedSchFile(WideToAnsiString(given))) source = WideToAnsiString(given);
    }
    TPadsFileStructure structure;
    structure.FileName = source;
    {
        TPADSReader reader;
        reader.LogSection = SubSection(log.get(), "Load Messages");
        if (!reader.LoadFile(structure, source)) {
            if (log)
                OleCheck(log->AddText(cLogError,
                                      u"The file could not be read as a PADS Logic design: nothing was imported."));
            return false;
        }
    }
    WideString targetPath;
    OleCheck(target->GetState_DocumentName(targetPath));
    TPadsLogicTranslator translator(targetPath.empty() ? fileName : WideToAnsiString(targetPath), &structure);
    translator.Target = target.get();
    // The editor's road shows its progress in the host's status bar.
    ComPtr<IHandler_Status> status = NewStatusBarHandler();
    translator.Status = status.get();
    ComPtr<ILogSection> importLog = SubSection(log.get(), "Import Messages");
    translator.LogSection = importLog.get();
    NameUnnamedSheets(structure, source, importLog.get());
    // Into a project, the opened document takes its sheet's document name
    // (a free one beside it), held by an empty file until the host saves it
    // so that no other sheet takes that name; it joins the project first,
    // the other sheets after it in sheet order.
    AnsiString reserved;
    struct TDropReservation {
        AnsiString& path;
        ~TDropReservation() {
            if (!path.empty()) DeleteFile(path);
        }
    } dropReservation{reserved};
    if (project && targetDocument && structure.GetSheetCount() > 0 && structure.GetSheet(0)) {
        AnsiString name = IncludeTrailingPathDelimiter(ExtractFilePath(translator.OutputPath)) +
                          PadsLogicSheetDocumentName(*structure.GetSheet(0));
        if (FileExists(name)) {
            name = FreeFileName(ChangeFileExt(name, ""), ExtractFileExt(name));
            if (importLog)
                OleCheck(importLog->AddText(cLogWarning, AnsiToWide("A document of the name exists; the import writes " +
                                                                    ExtractFileName(name) + ".")));
        }
        if (!CreateEmptyFile(name, false)) throw Exception("The sheet " + name + " could not be made");
        reserved = name;
        OleCheck(targetDocument->SetFileName(AnsiToWide(name)));
    }
    if (!translator.TranslateSheets()) return false;
    if (PartsLostWhole(structure, translator.PartsPlaced, source, importLog.get())) return false;
    if (project && !reserved.empty()) {
        OleCheck(project->AddSourceDocument(AnsiToWide(reserved)));
        for (int i = 0; i < translator.Written.Count(); ++i)
            OleCheck(project->AddSourceDocument(AnsiToWide(translator.Written.Strings(i))));
    }
    reserved.clear();  // the host saves the document there
    return true;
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
    NameUnnamedSheets(*Structure, FileName, nullptr);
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
    NameUnnamedSheets(*structure, FileName, importLog.get());
    translator.TranslateWithOptions(*Options);
    if (PartsLostWhole(*structure, translator.PartsPlaced, FileName, importLog.get()))
        throw Exception("No part of the PADS Logic file could be read: " + FileName);
}
