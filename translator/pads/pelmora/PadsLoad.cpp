/*
 * Recognises PADS files by their first line, picks the importer object for each kind and rebuilds
 * PCB designs and PCB decal libraries as host documents. The factories read the header and hand
 * back an object whose analysis fills a model, a layer table and options; its import reads the
 * file afresh, creates the document, runs the translator, then saves and closes it. A second road
 * translates a file into a PCB document the host has already opened. Both roads clear the
 * translator's unit-wide state before they translate, and both keep the model alive until the
 * translator, which holds a bare pointer to it, is gone.
 */
#include "PadsLoad.h"

#include <filesystem>
#include <fstream>

#include "PCB_Interfaces.h"
#include "LogReport.h"
#include "PadsImporterPreferences.h"
#include "PadsLibraryFiles.h"
#include "PadsLogicFile.h"
#include "PadsReader.h"
#include "PadsTranslator.h"
#include "PadsUtils.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_DocumentUtils.h"
#include "RT_PcbBinding.h"
#include "RT_Workspace.h"
#include "ImporterObject.h"

AnsiString DefaultExtension(const AnsiString& kind) {
    ComPtr<IClient> client = GetClient();
    WideString extension;
    if (client) OleCheck(client->GetDefaultExtension(AnsiToWide(kind), extension));
    return WideToAnsiString(extension);
}

// A null parent gives a null section, so callers can pass the result on without asking whether the
// import is logged.
ComPtr<ILogSection> SubSection(ILogSection* parent, const char* name) {
    if (!parent) return nullptr;
    return ComFetch<ILogSection>([&](ILogSection*& s) { return parent->AddSection(AnsiToWide(name), s); });
}

namespace {

// Turns a board handle into an interface. A null handle, a failed call and a handle that is not
// found all end as nullptr, so callers need one test only. The pointer takes over the reference
// the server returned.
ComPtr<IPCB_Board> BoardOfHandle(IPCB_ServerInterface& server, PcbHandle handle) {
    void* raw = nullptr;
    bool found = false;
    if (!handle || FAILED(server.InterfaceOfHandle(handle, IPCB_Board::IID, raw, found)) || !found || !raw)
        return nullptr;
    return ComPtr<IPCB_Board>::attach(static_cast<IPCB_Board*>(raw));
}

// A project that has no file name yet is left unsaved; there is no path to write it to.
void SaveProjectWithFile(IProject* project) {
    if (!project) return;
    WideString path;
    OleCheck(project->GetProjectFileName(path));
    if (!path.empty()) SaveProjectDocument(project, true);
}

}  // namespace

// Counts upwards until a name is free: with "demo.x" and "demo_1.x" on disk, base "demo" and
// extension ".x" give "demo_2.x". The name is only looked up, not reserved, so the caller should
// create the file soon after.
AnsiString FreeFileName(const AnsiString& base, const AnsiString& extension) {
    AnsiString name = base + extension;
    for (int n = 1; std::filesystem::exists(name); ++n) name = base + "_" + IntToStr(n) + extension;
    return name;
}

// The line is cleared first, so a failure leaves it empty. An empty file still returns true with
// an empty line, which the header tests then turn down. Upper-casing here is what lets those tests
// compare against capitals only.
bool ReadPadsFirstLine(const AnsiString& fileName, AnsiString& line) {
    line.clear();
    std::error_code ec;
    if (fileName.empty() || !std::filesystem::is_regular_file(fileName, ec)) return false;
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return false;
    std::getline(in, line);
    // Binary mode keeps the carriage return of a CR LF line end; left in place it would become
    // part of the last word of the header.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = UpperCase(line);
    return true;
}

// Expects the upper-cased line from ReadPadsFirstLine. The listed versions are tried first, and
// the program identification at the end decides for the rest.
bool IsPcbHeaderLine(const AnsiString& l) {
    auto has = [&](const char* w) { return PadsContainsOrEquals(w, l); };
    if (l.empty()) return false;
    if (has("POWERPCB") && (has("V1") || has("V1.5"))) return true;
    // V20 is shut out so that year-numbered versions do not pass as V2: "V2.1" is taken here,
    // while "V2005.0" has its own rule below.
    if (has("POWERPCB") && has("V2") && !has("V20")) return true;
    if (has("POWERPCB") && (has("V3.0") || has("V3.5"))) return true;
    if (has("POWERPCB") && (has("V4.0") || has("V5.0"))) return true;
    if (has("POWERPCB") && (has("V2005.0") || has("V2005.2"))) return true;
    if (has("PADS-PCB") || has("PADS2000") || has("PERFORM")) return true;
    if (IsPadsDecalLibraryHeader(l)) return true;
    // A PowerPCB version the rules above do not list, which the reader takes
    // as its newest layout.
    const size_t blank = l.find(' ');
    // Only the first word is identified: "!PADS-POWERPCB-V9.5-MILS! DESIGN" is cut at the blank,
    // and a line without a blank is passed whole.
    return IdentifyPadsProgram(blank == AnsiString::npos ? l : l.substr(0, blank)) == 21;
}

bool RecognisedPCBFile(const AnsiString& fileName) {
    AnsiString line;
    return ReadPadsFirstLine(fileName, line) && IsPcbHeaderLine(line);
}

// A PADS-LOGIC header is taken whatever its version, while PADS-POWERLOGIC needs one of the four
// versions listed. The first test does not catch the second name, since "POWER" stands between
// "PADS-" and "LOGIC".
bool RecognisedSchFile(const AnsiString& fileName) {
    AnsiString l;
    if (!ReadPadsFirstLine(fileName, l)) return false;
    if (l.find("PADS-LOGIC") != AnsiString::npos) return true;
    if (l.find("PADS-POWERLOGIC") == AnsiString::npos) return false;
    for (const char* v : {"V2005.0", "V2005.2", "V5.2", "V5.0"})
        if (l.find(v) != AnsiString::npos) return true;
    return false;
}

// ---------------------------------------------------------------------------

TPADSFile::TPADSFile(const AnsiString& fileName, uint8_t kind)
    : TImporterFile(fileName), Kind(kind), Options(std::make_unique<TPADSImporterOption>()) {}

TPADSFile::~TPADSFile() = default;

// The position in LayerTable is the PADS layer number, so entry 0 is named "0" and entry 5 "5".
// Reordering or compacting the table would rename the layers.
void TPADSFile::CopyLayerTable(ILayerMap* layerMap) const {
    if (!layerMap) return;
    for (size_t n = 0; n < LayerTable.size(); ++n) {
        ILayerMapping* raw = nullptr;
        OleCheck(layerMap->AddMapping(raw));
        if (!raw) continue;
        ComPtr<ILayerMapping> mapping = ComPtr<ILayerMapping>::attach(raw);
        OleCheck(mapping->SetName(AnsiToWide(IntToStr(static_cast<int32_t>(n)))));
        OleCheck(mapping->SetLayer(LayerValue(LayerTable[n])));
    }
}

TPADSPCBFile::TPADSPCBFile(const AnsiString& fileName, uint8_t kind) : TPADSFile(fileName, kind) {}

// Swaps the file's extension for the one the host gives for the kind: if the host answers
// "PcbDoc", "demo.asc" becomes "demo.PcbDoc". Analyze reports this name and Import builds its
// target path from it, so the two agree unless the name is already taken.
AnsiString TPADSPCBFile::OutputName() const {
    return ChangeFileExt(ExtractFileName(FileName), "." + DefaultExtension(Kind == cPadsFilePcbLib ? "PCBLIB" : "PCB"));
}

// The dialog needs a model and a layer table, so a file not analysed yet is analysed here without
// progress. The dialog's answer decides whether the file counts as valid.
bool TPADSPCBFile::IsValid() {
    if (!PadsOptionsDialogFactory) return true;
    if (!Structure) Analyze(nullptr);
    return Structure && PadsOptionsDialogFactory(*Options, LayerTable, *Structure);
}

// Leaves behind the model for the options step, and the layer table, which outlives the model and
// is used again by Import. A failed read builds no table and reports no output name.
void TPADSPCBFile::Analyze(IHandler_Status* status) {
    // An import lets go of the model read here: a later analysis reads the
    // file again.
    if (Analyzed && Structure) return;
    TImporterFile::Analyze(status);
    Structure = std::make_unique<TPadsFileStructure>();
    Structure->FileName = FileName;
    TPADSReader reader;
    reader.StatusHandler = status;
    if (reader.LoadFile(*Structure, FileName)) {
        TPadsTranslator::BuildLayerTable(Structure.get(), LayerTable, *Options);
        AddMessage(OutputName());
    }
}

namespace {

// A footprint that holds no primitive.
bool IsEmptyFootprint(IPCB_LibComponent& footprint) {
    IPCB_BoardIterator* raw = nullptr;
    if (FAILED(footprint.GroupIterator_Create(raw)) || !raw) return false;
    ComPtr<IPCB_BoardIterator> it = ComPtr<IPCB_BoardIterator>::attach(raw);
    IPCB_Primitive* first = nullptr;
    it->FirstPCBObject(first);
    ComPtr<IPCB_Primitive> held = ComPtr<IPCB_Primitive>::attach(first);
    // The footprint is told to end the iterator before the return; the first object is held by its
    // own reference meanwhile.
    footprint.GroupIterator_Destroy(it.get());
    return !held;
}

// The report keeps the kinds of lines the user's PADS preferences ask for.
void ApplyPreferredLogKinds(ILogSection* logSection) {
    if (!logSection || !PadsImporterPreferences || !PadsImporterPreferences->LogOptions) return;
    ILogReport* rawReport = nullptr;
    if (FAILED(logSection->GetLogReport(rawReport)) || !rawReport) return;
    ComPtr<ILogReport> report = ComPtr<ILogReport>::attach(rawReport);
    ILogReportOption* rawOption = nullptr;
    if (FAILED(report->GetReportOption(rawOption)) || !rawOption) return;
    ComPtr<ILogReportOption> option = ComPtr<ILogReportOption>::attach(rawOption);
    const TLogReportOption& preferred = *PadsImporterPreferences->LogOptions;
    option->SetLogAllErrors(preferred.LogAllErrors);
    option->SetLogAllWarnings(preferred.LogAllWarnings);
    option->SetLogAllEvents(preferred.LogAllEvents);
}

}  // namespace

// Runs in a fixed order: read the file, choose a free name, create the document, translate, tidy
// up, save, close. Failures to read or to create the document are thrown; a board that received
// none of its parts is thrown only after it has been saved.
void TPADSPCBFile::Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& targetFolder,
                          IProject* project) {
    ApplyPreferredLogKinds(logSection);
    const bool library = Kind == cPadsFilePcbLib;
    ComPtr<ILogSection> loadLog = SubSection(logSection, "Load Messages");
    // The model the options step read has served: the import reads the file
    // again with its log, and two models of a large board would be held at
    // once.
    Structure.reset();
    // The file is read before any document is made: a file that cannot be
    // read leaves no empty document behind and fails the import.
    auto structure = std::make_unique<TPadsFileStructure>();
    structure->FileName = FileName;
    {
        TPADSReader reader;
        reader.StatusHandler = status;
        reader.LogSection = loadLog;
        if (!reader.LoadFile(*structure, FileName)) {
            AnsiString line;
            // The first word of the header is enough for the test. When the line has no blank,
            // find gives npos and substr returns the whole line.
            if (ReadPadsFirstLine(FileName, line) && IsPadsNetlistHeader(line.substr(0, line.find(' ')))) {
                // What the file is and what to do instead, for the log and
                // for whoever started the import.
                const AnsiString reason =
                    ExtractFileName(FileName) +
                    " is a PADS netlist (parts and nets only), not a PCB design: nothing was imported. Export the "
                    "board from the PCB program as a PCB ASCII design file (its first line names the program and "
                    "version, such as !PADS-POWERPCB-V9.5-MILS!) and import that file.";
                if (logSection) logSection->AddText(cLogError, AnsiToWide(reason));
                throw Exception(reason);
            }
            if (logSection)
                logSection->AddText(cLogError, AnsiToWide("The file could not be read as a PADS " +
                                                          AnsiString(library ? "decal library" : "PCB design") +
                                                          ": nothing was imported."));
            throw Exception("The PADS file could not be read: " + FileName);
        }
    }
    // A table left by the analysis, the one the options step was given, is kept. It is built here
    // only when there is none, as when Import runs without an analysis.
    if (LayerTable.empty()) TPadsTranslator::BuildLayerTable(structure.get(), LayerTable, *Options);
    // A document already there (the file's own folder on the test road) is
    // never replaced: the import takes a free name beside it.
    AnsiString output = IncludeTrailingPathDelimiter(targetFolder) + OutputName();
    if (std::filesystem::exists(output)) {
        output = FreeFileName(ChangeFileExt(output, ""), ExtractFileExt(output));
        if (logSection)
            logSection->AddText(cLogWarning, AnsiToWide("A document of the name exists; the import writes " +
                                                        ExtractFileName(output) + "."));
    }
    ComPtr<IServerDocument> document;
    OpenOrCreateDocument(output, library ? "PCBLIB" : "PCB", "PCB Binary Files", document, true);
    if (!document) throw Exception("Could not create the document " + output);
    if (project) OleCheck(project->AddSourceDocument(AnsiToWide(output)));
    ComPtr<IClient> client = GetClient();
    if (client) {
        OleCheck(client->ShowDocument(document.get()));
        OleCheck(document->Focus());
    }
    ComPtr<IPCB_ServerInterface> server;
    if (client) {
        IServerModule* raw = nullptr;
        if (SUCCEEDED(client->GetServerModuleByName(u"PCB", raw)) && raw)
            server = ComPtr<IServerModule>::attach(raw).as<IPCB_ServerInterface>();
    }
    const PcbShortString path = PcbShortString::From(output);
    // The board is looked up by its full file name, so the document must already be open under
    // that path. A library has no board, and the translator is given a null handle.
    const PcbHandle board = library ? nullptr : Pcb_GetBoardHandleFromFullFileName(&path);
    // A new library comes with one empty footprint of its own; it goes once
    // the decals are in, unless the import filled it or it is the only one.
    ComPtr<IPCB_Library> pcbLibrary;
    ComPtr<IPCB_LibComponent> placeholder;
    if (library && server) {
        IPCB_Library* rawLibrary = nullptr;
        if (SUCCEEDED(server->GetPCBLibraryByPath(AnsiToWide(output), rawLibrary)) && rawLibrary) {
            pcbLibrary = ComPtr<IPCB_Library>::attach(rawLibrary);
            int32_t count = 0;
            IPCB_LibComponent* rawFirst = nullptr;
            // Only a library with exactly one footprint, and that one empty, has a placeholder. In
            // any other case the pointer stays null and nothing is deleted later.
            if (SUCCEEDED(pcbLibrary->GetComponentCount(count)) && count == 1 &&
                SUCCEEDED(pcbLibrary->GetComponent(0, rawFirst)) && rawFirst) {
                placeholder = ComPtr<IPCB_LibComponent>::attach(rawFirst);
                if (!IsEmptyFootprint(*placeholder)) placeholder = nullptr;
            }
        }
    }
    ClearPadsTranslatorUnitState();
    // A board that holds none of the file's parts is a failed import; the
    // document stays with what else was placed.
    const int32_t parts = library ? 0 : structure->Board->Parts->Count();
    int32_t placed = 0;
    {
        TPadsTranslator translator(board, structure.get());
        translator.StatusHandler = status;
        translator.LogSection = SubSection(logSection, "Import Messages");
        translator.ReleaseRoutesAsPlaced = true;  // the model goes with the translation
        translator.TranslateWithOptions(LayerTable, *Options);
        placed = translator.ComponentsPlaced;
    }
    // Emptiness is tested again because the translation may have drawn into this footprint; by
    // then it holds a real decal and must stay.
    if (pcbLibrary && placeholder && IsEmptyFootprint(*placeholder)) {
        int32_t count = 0;
        pcbLibrary->GetComponentCount(count);
        if (count > 1) {
            IPCB_LibComponent* rawCurrent = nullptr;
            pcbLibrary->GetCurrentComponent(rawCurrent);
            ComPtr<IPCB_LibComponent> current = ComPtr<IPCB_LibComponent>::attach(rawCurrent);
            if (current.get() == placeholder.get()) {
                // Another footprint becomes current before this one goes.
                IPCB_LibComponent* rawOther = nullptr;
                // Takes the last footprint: with a count of 5 that is index 4. The placeholder was
                // at index 0 when it was found.
                if (SUCCEEDED(pcbLibrary->GetComponent(count - 1, rawOther)) && rawOther) {
                    ComPtr<IPCB_LibComponent> other = ComPtr<IPCB_LibComponent>::attach(rawOther);
                    pcbLibrary->SetCurrentComponent(other.get());
                }
            }
            pcbLibrary->DeleteComponent(placeholder.get());
        }
    }
    // The board is left on the keep-out layer, redrawn.
    if (!library && server)
        if (ComPtr<IPCB_Board> b = BoardOfHandle(*server, board)) {
            b->SetCurrentLayer(LegacyLayerToLayer(56));
            b->UpdateAll();
        }
    structure.reset();
    // Teardrops come before the save so that the file on disk has them. The model is already
    // released, as this step works on the document alone.
    AddTeardropsToBoard(document.get());
    SaveDocumentAs(document.get(), true, "PCB Binary Files");
    if (client) OleCheck(client->CloseDocument(document.get()));
    SaveProjectWithFile(project);
    // Thrown last, so the document is saved and closed and the project saved before the caller
    // hears of the failure. A design with 120 parts and none placed fails; one with no parts at
    // all, or with a single part placed, does not.
    if (parts > 0 && placed == 0)
        throw Exception(NothingPlacedReason(parts) + " The board is saved as " + ExtractFileName(output) +
                        " without them.");
}

// Goes by the header alone, whatever the extension. An unreadable file or an unknown header gives
// nullptr, which the caller has to test for.
std::unique_ptr<TPADSFile> CreatePadsLibraryFile(const AnsiString& fileName) {
    AnsiString line;
    if (!ReadPadsFirstLine(fileName, line)) return nullptr;
    if (line.find("PADS-LIBRARY-PCB-DECALS-V4") != AnsiString::npos) return std::make_unique<TPADSPCBLibFile>(fileName);
    // The Logic libraries of V4 and later versions (the reader takes those
    // and names a newer one in the log).
    if (IsReadablePadsLibraryVersion(PadsLibraryHeaderVersion(line, "PADS-LIBRARY-SCH-DECALS")))
        return std::make_unique<TPADS_SchDecalLibFile>(fileName);
    if (IsReadablePadsLibraryVersion(PadsLibraryHeaderVersion(line, "PADS-LIBRARY-PART-TYPES")))
        return std::make_unique<TPADS_PartLibFile>(fileName);
    return nullptr;
}

// Extension and header must agree for a design: a PCB design named ".txt" is not taken as one. A
// file that fails its pair of tests still gets the library tests, so an ".asc" part-type library
// is found there.
std::unique_ptr<TPADSFile> CreatePadsFile(const AnsiString& fileName) {
    const AnsiString extension = UpperCase(ExtractFileExt(fileName));
    if (extension == ".ASC" && RecognisedPCBFile(fileName)) return std::make_unique<TPADSPCBFile>(fileName);
    if (extension == ".TXT" && RecognisedSchFile(fileName)) return std::make_unique<TPADSLogicFile>(fileName);
    return CreatePadsLibraryFile(fileName);
}

// Fails in two ways: it throws when there is no suitable open document, and returns false when the
// file is not recognised, cannot be read or is not translated. The document is checked first, so a
// missing one throws whatever the file holds.
bool ImportFileIntoPcb(const AnsiString& fileName, void* boardHandle) {
    ComPtr<IClient> client = GetClient();
    ComPtr<IPCB_ServerInterface> server;
    if (client) {
        IServerModule* raw = nullptr;
        if (SUCCEEDED(client->GetServerModuleByName(u"PCB", raw)) && raw)
            server = ComPtr<IServerModule>::attach(raw).as<IPCB_ServerInterface>();
    }
    PcbHandle handle = nullptr;
    if (boardHandle) {
        handle = boardHandle;
        // When the server knows the board, its own handle replaces the one given; otherwise the
        // given handle stands.
        if (server)
            if (ComPtr<IPCB_Board> board = BoardOfHandle(*server, boardHandle)) board->GetHandle(handle);
    } else if (server) {
        IPCB_Board* raw = nullptr;
        if (SUCCEEDED(server->GetCurrentPCBBoard(raw)) && raw) {
            ComPtr<IPCB_Board> board = ComPtr<IPCB_Board>::attach(raw);
            uint8_t kind = 0;
            board->GetObjectKind(kind);
            // A current object of any other kind leaves the handle null, and the call then ends in
            // the exception below.
            if (kind == 25) board->GetHandle(handle);
        }
    }
    ComPtr<IServerDocument> target;
    if (handle && client) {
        IServerDocument* raw = nullptr;
        if (SUCCEEDED(client->GetDocumentByPath(AnsiToWide(fileName), raw)) && raw) {
            target = ComPtr<IServerDocument>::attach(raw);
            WideString kind;
            target->GetKind(kind);
            // A document of the same path but another kind is dropped, so it counts as not open.
            if (!SameText(WideToAnsiString(kind), "PCB")) target = nullptr;
        }
    }
    if (!target) throw Exception("Invalid PCB Document ! (Load)");
    ClearPadsTranslatorUnitState();
    if (!RecognisedPCBFile(fileName)) return false;
    TPadsFileStructure structure;
    structure.FileName = fileName;
    bool result = false;
    {
        TPADSReader reader;
        if (!reader.LoadFile(structure, fileName)) return false;
        TPadsTranslator translator(handle, &structure);
        result = translator.Translate();
    }
    AddTeardropsToBoard(target.get());
    return result;
}
