#include "YZANFileObjects.h"

#include <sys/stat.h>

#include <ctime>
#include <mutex>
#include <string>

#include "OrvelAsciiFile.h"
#include "OrvelDesign.h"
#include "OrvelLibrary.h"
#include "OrvelPatterns.h"
#include "OrvelPlacedPattern.h"
#include "PCB_Interfaces.h"
#include "RT_ClientAPI.h"
#include "RT_DocumentUtils.h"
#include "RT_ImportHostServices.h"
#include "RT_PcbBinding.h"
#include "RT_Workspace.h"
#include "SysUtils.h"
#include "WinFiles.h"
#include "YZANAdapters.h"
#include "YZANBoundLibraries.h"
#include "YZANImport.h"
#include "YZANRecognise.h"

namespace {

void ShowAndFocus(IServerDocument* document) {
    ComPtr<IClient> client = GetClient();
    if (!client || !document) return;
    OleCheck(client->ShowDocument(document));
    OleCheck(document->Focus());
}

PcbHandle BoardOfPath(const AnsiString& path) {
    const PcbShortString name = PcbShortString::From(path);
    return Pcb_GetBoardHandleFromFullFileName(&name);
}

AnsiString DocumentKindOfFile(const AnsiString& path) {
    ComPtr<IClient> client = GetClient();
    WideString kind;
    if (client) OleCheck(client->GetDocumentKindOfFile(AnsiToWide(path), kind));
    return WideToAnsiString(kind);
}

int32_t FirstItemOfKind(const TStringList& items, const char* kind) {
    for (int32_t i = 0; i < items.Count(); ++i)
        if (SameText(DocumentKindOfFile(items.Strings(i)), kind)) return i;
    return -1;
}

// Every named layer of the library takes the host layer its mapping gives.
void ApplyLayerMap(TOrvelLibrary* library, const TYZANLayerMap& map) {
    if (!library) return;
    for (int32_t i = 0; i < static_cast<int32_t>(library->LayerList.size()); ++i) {
        const AnsiString& layer = library->LayerList[static_cast<size_t>(i)].Name;
        if (layer.empty()) continue;
        if (const TLayerMapping* mapping = map.FindMappingObject(layer)) library->SetHostLayer(i, mapping->Layer);
    }
}

uint8_t YZANLayerTypeOf(uint8_t layerType) {
    switch (layerType) {
        case 1: return cYZANLayerSignal;
        case 2: return cYZANLayerPlane;
        default: return cYZANLayerNonSignal;
    }
}

// What a file was when it was read: where it lies, its size and its
// change times.
struct TFileStamp {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    timespec Modified{}, Changed{};
    bool operator==(const TFileStamp& o) const {
        return Device == o.Device && Inode == o.Inode && Size == o.Size && Modified.tv_sec == o.Modified.tv_sec &&
               Modified.tv_nsec == o.Modified.tv_nsec && Changed.tv_sec == o.Changed.tv_sec &&
               Changed.tv_nsec == o.Changed.tv_nsec;
    }
};

// A file changed less than this many seconds ago may change again within
// the same tick of its clock without its times showing it: its text is not
// kept.
constexpr time_t cSettledSeconds = 2;

bool StampOf(const AnsiString& path, TFileStamp& stamp) {
    struct stat s {};
    if (::stat(path.c_str(), &s) != 0 || !S_ISREG(s.st_mode)) return false;
    stamp.Device = s.st_dev;
    stamp.Inode = s.st_ino;
    stamp.Size = s.st_size;
    stamp.Modified = s.st_mtim;
    stamp.Changed = s.st_ctim;
    return true;
}

bool Settled(const TFileStamp& stamp) {
    const time_t now = std::time(nullptr);
    return now - stamp.Modified.tv_sec > cSettledSeconds && now - stamp.Changed.tv_sec > cSettledSeconds;
}

// The text the last analysis of a design read, for the import that follows
// it, so that the file is not read twice. The import takes it only while
// the file is as it was when read; at most one text is kept at a time.
struct TKeptText {
    std::mutex Lock;
    AnsiString Name, Located;
    TFileStamp Stamp;
    std::string Text;
    bool Held = false;

    void Drop() {
        Held = false;
        std::string().swap(Text);
    }
};

TKeptText& KeptText() {
    static TKeptText kept;
    return kept;
}

// The file's place and stamp before a reading, when its text may be kept.
bool StampBeforeReading(const AnsiString& name, AnsiString& located, TFileStamp& stamp) {
    located = name;
    return LocateFile(located) && StampOf(located, stamp) && Settled(stamp);
}

void KeepText(const AnsiString& name, const AnsiString& located, const TFileStamp& before, TTextFileReader& reader) {
    TKeptText& kept = KeptText();
    std::lock_guard<std::mutex> guard(kept.Lock);
    kept.Drop();
    TFileStamp after;
    if (!reader.Loaded || reader.FileName != located || !StampOf(located, after) || !(after == before) ||
        static_cast<off_t>(reader.Data.size()) != before.Size)
        return;
    kept.Name = name;
    kept.Located = located;
    kept.Stamp = before;
    kept.Text = std::move(reader.Data);
    kept.Held = true;
}

// The kept text of the file when it is unchanged; the keeping ends either way.
bool TakeKeptText(const AnsiString& name, AnsiString& located, std::string& text) {
    TKeptText& kept = KeptText();
    std::lock_guard<std::mutex> guard(kept.Lock);
    if (!kept.Held) return false;
    AnsiString now = name;
    TFileStamp stamp;
    const bool same = kept.Name == name && LocateFile(now) && now == kept.Located && StampOf(now, stamp) &&
                      stamp == kept.Stamp;
    if (same) {
        located = kept.Located;
        text = std::move(kept.Text);
    }
    kept.Drop();
    return same;
}

// The layer map's copy operation does not change its source.
void CopyLayerMap(const TYZANLayerMap& from, TYZANLayerMap& to) {
    const_cast<TYZANLayerMap&>(from).AssignTo(static_cast<TLayerMap*>(&to));
}

// A design's three naming examples: for each slot the first placed pattern
// whose component, attached pattern, extended and graphics definitions all
// resolve and whose attached pattern is numbered with one pattern graphics
// (slot 0), numbered with any other number (1), or not numbered (2). One
// walk through the placements fills all three; made is false for a slot no
// placement fits.
void DesignNameExamples(const TOrvelPCBDesign& design, TPCBExample (&found)[3], bool (&made)[3]) {
    std::vector<TOrvelObject*> patterns;
    design.CollectPatterns(patterns);
    made[0] = made[1] = made[2] = false;
    int left = 3;
    for (TOrvelObject* object : patterns) {
        const auto* pattern = static_cast<const TOrvelPattern*>(object);
        const TOrvelPattern::TRecords records = pattern->ResolvePatternRecords();
        if (!records.Component || !records.Attached || !records.Pattern || !records.Extended) continue;
        const bool numbered = records.Attached->IsNumbered();
        const bool single = records.Extended->GraphicsDefs.size() == 1;
        const int slot = !numbered ? 2 : single ? 0 : 1;
        if (made[slot]) continue;
        made[slot] = true;
        found[slot].ComponentName = records.Component->OriginalName.str();
        found[slot].PatternName = records.Pattern->OriginalName.str();
        found[slot].PatternGraphics = pattern->GraphicsName.str();
        if (--left == 0) return;
    }
}

// Saves a project that has a file; the workspace's free documents (a
// database library's place) have none and are not saved.
void SaveProjectFile(IProject* project) {
    if (!project) return;
    WideString path;
    OleCheck(project->GetProjectFileName(path));
    if (!path.empty()) SaveProject(project, true);
}

// The full paths of the project's documents, sorted, compared without case.
void ProjectDocumentPaths(IProject* project, TStringList& paths) {
    paths.SetSorted(true);
    paths.SetDuplicates(dupIgnore);
    if (!project) return;
    int32_t count = 0;
    OleCheck(project->GetDocumentCount(count));
    for (int32_t i = 0; i < count; ++i) {
        ComPtr<IDocument> document = ComFetch<IDocument>([&](IDocument*& d) { return project->GetDocument(i, d); });
        WideString path;
        if (document && SUCCEEDED(document->GetFullPath(path))) paths.Add(WideToAnsiString(path));
    }
}

// Closes every open document of the project that was not among its
// documents before: what an import opened goes when it is done.
void CloseNewProjectDocuments(IProject* project, const TStringList& before) {
    ComPtr<IClient> client = GetClient();
    if (!project || !client) return;
    TStringList now;
    ProjectDocumentPaths(project, now);
    for (int32_t i = 0; i < now.Count(); ++i) {
        if (before.IndexOf(now.Strings(i)) >= 0) continue;
        const WideString path = AnsiToWide(now.Strings(i));
        if (ComPtr<IServerDocument> open =
                ComFetch<IServerDocument>([&](IServerDocument*& d) { return client->GetDocumentByPath(path, d); }))
            OleCheck(client->CloseDocument(open.get()));
    }
}

template <class T>
std::unique_ptr<TYZANAsciiFile> CloneOf(const T& original) {
    auto copy = std::make_unique<T>(original.FileName);
    original.AssignTo(*copy);
    return copy;
}

}  // namespace

TTemporaryAsciiFile::~TTemporaryAsciiFile() {
    if (!Path.empty()) DeleteFile(Path);
}

AnsiString DefaultExtension(const AnsiString& kind) {
    ComPtr<IClient> client = GetClient();
    WideString extension;
    if (client) OleCheck(client->GetDefaultExtension(AnsiToWide(kind), extension));
    return WideToAnsiString(extension);
}

AnsiString UniqueDocumentPath(const AnsiString& folder, const AnsiString& name, IYZANImporter_LogSection* log) {
    const AnsiString base = IncludeTrailingPathDelimiter(folder);
    AnsiString path = base + name;
    if (!FileExists(path)) return path;
    const AnsiString stem = ChangeFileExt(name, ""), extension = ExtractFileExt(name);
    for (int n = 1;; ++n) {
        path = base + stem + " (" + IntToStr(n) + ")" + extension;
        if (!FileExists(path)) break;
    }
    if (log) OleCheck(log->AddText(cYZANLogEvent, AnsiToWide(KeptDocumentNote(name, path))));
    return path;
}

AnsiString KeptDocumentNote(const AnsiString& name, const AnsiString& path) {
    return "Document " + name + " exists and is kept; the import is saved as " + ExtractFileName(path);
}

// ---------------------------------------------------------------------------

void TPCBExample::AssignTo(TPCBExample& destination) const {
    destination.ComponentName = ComponentName;
    destination.PatternName = PatternName;
    destination.PatternGraphics = PatternGraphics;
}

void TSCHExample::AssignTo(TSCHExample& destination) const {
    destination.ComponentName = ComponentName;
    destination.SymbolNames = SymbolNames;
    destination.NewComponentName = NewComponentName;
}

TYZANAsciiFile::TYZANAsciiFile(const AnsiString& fileName, uint8_t docKind) : FileName(fileName), DocKind(docKind) {
    if (TYZANImptPreference* preference = YZANImptPreference()) preference->Importer.AssignTo(ImporterOptions);
}

void TYZANAsciiFile::Analyze(IHandler_Status* status) { Prepare(status); }

void TYZANAsciiFile::Import(IHandler_Status*, IYZANImporter_LogSection*, const AnsiString&, IProject*) {}

void TYZANAsciiFile::AssignTo(TYZANAsciiFile& destination) const {
    if (!SameClass(destination)) return;
    destination.FileName = FileName;
    destination.AsciiFileName = AsciiFileName;
    destination.Temporary = Temporary;  // one more holder of the converted file
    destination.Format = Format;
    destination.Items.Assign(Items);
    destination.Prepared = Prepared;
    ImporterOptions.AssignTo(destination.ImporterOptions);
    for (int slot = 0; slot < 3; ++slot) destination.SetExample(Examples[slot].get(), slot);
}

void TYZANAsciiFile::SetExample(const TPCBExample* source, int slot) {
    if (slot < 0 || slot > 2) return;
    if (!source) {
        Examples[slot].reset();
        return;
    }
    if (!Examples[slot]) Examples[slot] = std::make_unique<TPCBExample>();
    source->AssignTo(*Examples[slot]);
}

void TYZANAsciiFile::TakeExamples(const TOrvelLibrary& library) {
    // Plain calls, not a table of member-function pointers: the
    // undefined-behaviour sanitizer's bounds check mistakes the call through
    // such a table for a virtual one and crashes the instrumented build.
    for (int slot = 0; slot < 3; ++slot) {
        TPCBExample found;
        AnsiString &c = found.ComponentName, &p = found.PatternName, &g = found.PatternGraphics;
        const bool ok = slot == 0   ? library.FindNameExample1(c, p, g)
                        : slot == 1 ? library.FindNameExample2(c, p, g)
                                    : library.FindNameExample3(c, p, g);
        // A finder that finds nothing leaves its slot as it was.
        if (ok) SetExample(&found, slot);
    }
}

std::unique_ptr<TYZANAsciiFile> TYZANAsciiFile::Clone() const {
    auto copy = std::make_unique<TYZANAsciiFile>(FileName, DocKind);
    AssignTo(*copy);
    return copy;
}

int32_t TYZANAsciiFile::ItemCount() {
    Analyze(nullptr);
    return Items.Count();
}

AnsiString TYZANAsciiFile::GetItem(int32_t index) {
    Analyze(nullptr);
    return index >= 0 && index < Items.Count() ? Items.Strings(index) : AnsiString();
}

void TYZANAsciiFile::SetAsciiFileName(const AnsiString& name) {
    Temporary.reset();
    AsciiFileName = name;
}

void TYZANAsciiFile::AdoptTemporaryAsciiFile(const AnsiString& path) {
    Temporary = std::make_shared<TTemporaryAsciiFile>(path);
    AsciiFileName = path;
}

void TYZANAsciiFile::Prepare(IHandler_Status* status) {
    if (Prepared) return;
    if (Format == eYZANBinary) {
        AdoptTemporaryAsciiFile(MakeAsciiFileName(FileName));
        if (status) {
            OleCheck(status->PushTexts());
            OleCheck(status->StartProgress(1));
            OleCheck(status->SetText1(u"Translating to ASCII format"));
        }
        TYZANBoundLibraries* libraries = YZANBoundLibraries();
        Prepared = libraries && libraries->Translate(FileName, AsciiFileName);
        if (status) {
            OleCheck(status->FinishProgress());
            OleCheck(status->PopTexts());
        }
        // Whatever a failed translation left behind is no file to read.
        if (!Prepared) throw Exception("The binary file " + FileName + " could not be translated to ASCII format");
    } else {
        SetAsciiFileName(FileName);
        Prepared = true;
    }
}

// ---------------------------------------------------------------------------

void TYZANPCBDesignFile::Analyze(IHandler_Status* status) {
    if (Prepared) return;
    Prepare(status);
    AnsiString located;
    TFileStamp stamp;
    const bool keepable = StampBeforeReading(AsciiFileName, located, stamp);
    TYZANRootRun run(AsciiFileName, nullptr, nullptr, nullptr, status, nullptr);
    // Only the documents, layers and name examples are taken from this
    // reading; the import reads the text again for its records.
    run.Parser->AnalysisOnly = true;
    run.Root->Parse();
    if (keepable) KeepText(AsciiFileName, located, stamp, *run.Parser);
    // The board and the output jobs of its print settings and design views,
    // sorted and each once.
    std::vector<AnsiString> names{ChangeFileExt(ExtractFileName(FileName), "." + DefaultExtension("PCB"))};
    if (const TOrvelPCBDesign* design = run.Root->OwnedDesign.get()) CollectOutputJobFileNames(*design, names);
    TStringList items;
    items.SetSorted(true);
    items.SetDuplicates(dupIgnore);
    for (const AnsiString& name : names) items.Add(name);
    ClearItems();
    for (int32_t i = 0; i < items.Count(); ++i) AddItem(items.Strings(i));
    OleCheck(LayerMap.Clear());
    if (const TOrvelPCBDesign* design = run.Root->OwnedDesign.get())
        for (const auto& layer : design->LayerDefs)
            if (!LayerMap.FindMappingObject(layer->Name)) LayerMap.AddYZANMapping(layer->Name, YZANLayerTypeOf(layer->LayerType));
    OleCheck(LayerMap.ApplyDefaults());
    // The examples of the patterns the design places; a slot whose finder
    // finds none keeps what it had.
    if (const TOrvelPCBDesign* design = run.Root->OwnedDesign.get()) {
        TPCBExample found[3];
        bool made[3];
        DesignNameExamples(*design, found, made);
        for (int slot = 0; slot < 3; ++slot)
            if (made[slot]) SetExample(&found[slot], slot);
    }
}

void TYZANPCBDesignFile::AssignTo(TYZANAsciiFile& destination) const {
    if (!SameClass(destination)) return;
    TYZANAsciiFile::AssignTo(destination);
    CopyLayerMap(LayerMap, static_cast<TYZANPCBDesignFile&>(destination).LayerMap);
}

void TYZANPCBDesignFile::Import(IHandler_Status* status, IYZANImporter_LogSection* logSection,
                                const AnsiString& folder, IProject* project) {
    Analyze(status);
    TStringList before;
    ProjectDocumentPaths(project, before);
    DocumentPath = UniqueDocumentPath(folder, ChangeFileExt(ExtractFileName(FileName), "." + DefaultExtension("PCB")),
                                      logSection);
    ComPtr<IServerDocument> document;
    OpenOrCreateDocument(DocumentPath, "PCB", "PCB Binary Files", document, true);
    if (!document) throw Exception("Could not create the board document " + DocumentPath);
    AddDocumentToProject(project, DocumentPath);
    ComPtr<IYZANImporter_ImporterOption> options = YZANInterfaceOf<IYZANImporter_ImporterOption>(&ImporterOptions);
    {
        AnsiString located;
        std::string text;
        const bool kept = TakeKeptText(AsciiFileName, located, text);
        TYZANRootRun run = kept ? TYZANRootRun(AsciiFileName, located, std::move(text), logSection,
                                               BoardOfPath(DocumentPath), project, status, options.get())
                                : TYZANRootRun(AsciiFileName, logSection, BoardOfPath(DocumentPath), project, status,
                                               options.get());
        run.Root->Parse();
        // The records hold what the commit needs; the text is not read again.
        run.Parser->ReleaseText();
        ReportMissingDesign(*run.Root, logSection);
        ApplyLayerMap(run.Root->OwnedLibrary.get(), LayerMap);
        ShowAndFocus(document.get());
        if (ComPtr<IPCB_ServerInterface> server = HostPcbServer()) OleCheck(server->PreProcess());
        run.Root->Commit();
    }
    UpdateBoardAfterImport(DocumentPath, false);
    ShowAndFocus(document.get());
    if (ComPtr<IPCB_ServerInterface> server = HostPcbServer()) OleCheck(server->PostProcess());
    SaveDocumentAs(document.get(), true, "PCB Binary Files");
    SaveProjectFile(project);
    document = nullptr;
    // The board and what its commit opened (an output job) are saved; they
    // close unless the project had them before.
    CloseNewProjectDocuments(project, before);
}

std::unique_ptr<TYZANAsciiFile> TYZANPCBDesignFile::Clone() const { return CloneOf(*this); }

std::unique_ptr<TYZANAsciiFile> TYZANNetListFile::Clone() const { return CloneOf(*this); }

// ---------------------------------------------------------------------------

void TYZANLibraryFile::Analyze(IHandler_Status* status) {
    if (Prepared) return;
    Prepare(status);
    TYZANRootRun run(AsciiFileName, nullptr, nullptr, nullptr, status, nullptr);
    run.Root->Parse();
    const std::string& text = run.Parser->Data;
    ClearItems();
    const AnsiString name = ExtractFileName(FileName);
    if (text.find("symbolDef") != std::string::npos) AddItem(ChangeFileExt(name, "." + DefaultExtension("SCHLIB")));
    if (text.find("patternDef") != std::string::npos) AddItem(ChangeFileExt(name, "." + DefaultExtension("PCBLIB")));
    if (ImporterOptions.OutputLibType == 1) AddItem(ChangeFileExt(name, ".MDB"));
    if (ImporterOptions.OutputLibType == 2) AddItem(ChangeFileExt(name, ".CSV"));

    OleCheck(LayerMap.Clear());
    if (const TOrvelLibrary* library = run.Root->OwnedLibrary.get()) {
        for (int32_t i = 1; i < static_cast<int32_t>(library->LayerList.size()); ++i) {
            const AnsiString& layer = library->LayerList[static_cast<size_t>(i)].Name;
            if (!layer.empty()) LayerMap.AddYZANMapping(layer, cYZANLayerLibrary)->Layer = library->GetHostLayer(i);
        }
        TakeExamples(*library);
    }

    // The symbol examples: the schematic loader fills those it finds; the
    // others (all three without the loader) are freed.
    for (auto& example : SCHExamples)
        if (!example) example = std::make_unique<TSCHExample>();
    bool found[3] = {false, false, false};
    TYZANBoundLibraries* libraries = YZANBoundLibraries();
    if (libraries && libraries->SCHLIB_GetExamples) {
        ComPtr<IYZANImporter_AsciiFile> self = YZANInterfaceOf<IYZANImporter_AsciiFile>(this);
        ComPtr<IYZANImporter_SCHExample> examples[3];
        for (int slot = 0; slot < 3; ++slot)
            examples[slot] = YZANInterfaceOf<IYZANImporter_SCHExample>(SCHExamples[slot].get());
        libraries->SCHLIB_GetExamples(self.get(), status, &found[0], examples[0].get(), &found[1], examples[1].get(),
                                      &found[2], examples[2].get());
    }
    for (int slot = 0; slot < 3; ++slot)
        if (!found[slot]) SCHExamples[slot].reset();
}

void TYZANLibraryFile::SetSCHExample(const TSCHExample* source, int slot) {
    if (slot < 0 || slot > 2) return;
    if (!source) {
        SCHExamples[slot].reset();
        return;
    }
    if (!SCHExamples[slot]) SCHExamples[slot] = std::make_unique<TSCHExample>();
    source->AssignTo(*SCHExamples[slot]);
}

void TYZANLibraryFile::AssignTo(TYZANAsciiFile& destination) const {
    if (!SameClass(destination)) return;
    TYZANAsciiFile::AssignTo(destination);
    auto& library = static_cast<TYZANLibraryFile&>(destination);
    CopyLayerMap(LayerMap, library.LayerMap);
    for (int slot = 0; slot < 3; ++slot) library.SetSCHExample(SCHExamples[slot].get(), slot);
}

void TYZANLibraryFile::Import(IHandler_Status* status, IYZANImporter_LogSection* logSection,
                              const AnsiString& folder, IProject* project) {
    Analyze(status);
    if (Items.Count() == 0) {
        // A library cut short before its first pattern or symbol: taken by
        // its header, it makes nothing, and the import says why and fails.
        TTextFileReader reader(AsciiFileName);
        if (!reader.Load() || !EndsInsideGroup(reader.Data)) return;
        const AnsiString reason = "Unexpected end of file: " + ExtractFileName(FileName) +
                                  " ends before its first pattern or symbol; nothing was imported";
        if (logSection) OleCheck(logSection->AddText(cYZANLogError, AnsiToWide(reason)));
        throw Exception(reason);
    }
    if (FirstItemOfKind(Items, "PCBLIB") >= 0) {
        LibraryPath = UniqueDocumentPath(
            folder, ChangeFileExt(ExtractFileName(FileName), "." + DefaultExtension("PCBLIB")), logSection);
        ComPtr<IServerDocument> document;
        OpenOrCreateDocument(LibraryPath, "PCBLIB", "PCB Binary Files", document, true);
        if (!document) throw Exception("Could not create the library document " + LibraryPath);
        ComPtr<IClient> client = GetClient();
        AddDocumentToProject(project, LibraryPath);
        ComPtr<IYZANImporter_LogSection> section;
        if (logSection)
            OleCheck(logSection->AddSection(AnsiToWide("PCB Library - " + ExtractFileName(LibraryPath)), *section.put()));
        ComPtr<IYZANImporter_ImporterOption> options =
            YZANInterfaceOf<IYZANImporter_ImporterOption>(&ImporterOptions);
        TYZANRootRun run(AsciiFileName, section.get(), BoardOfPath(LibraryPath), project, status, options.get());
        run.Root->ParseLibrarySections();
        ApplyLayerMap(run.Root->OwnedLibrary.get(), LayerMap);
        ShowAndFocus(document.get());
        run.Root->ExportLibrary();
        SaveDocumentAs(document.get(), true, "PCB Binary Files");
        OleCheck(client->CloseDocument(document.get()));
    }
    AnsiString symbolsStopped;
    if (FirstItemOfKind(Items, "SCHLIB") >= 0) {
        const AnsiString schematic = ChangeFileExt(ExtractFileName(FileName), "." + DefaultExtension("SCHLIB"));
        ComPtr<IYZANImporter_LogSection> section;
        if (logSection) OleCheck(logSection->AddSection(AnsiToWide("SCH Library - " + schematic), *section.put()));
        TYZANBoundLibraries* libraries = YZANBoundLibraries();
        if (libraries && libraries->SCHLIB_RunImport) {
            ComPtr<IYZANImporter_AsciiFile> self = YZANInterfaceOf<IYZANImporter_AsciiFile>(this);
            symbolsStopped = libraries->RunSchematicLibraryImport(self.get(), status, project, folder, section.get());
        } else if (section) {
            OleCheck(section->AddText(cYZANLogWarning, u"The symbols are not imported: the Y-ZAN schematic loader is "
                                                       u"not installed"));
        }
    }
    SaveProjectFile(project);
    // What was saved stays in the project; the import still failed.
    if (!symbolsStopped.empty()) throw Exception(symbolsStopped);
}

std::unique_ptr<TYZANAsciiFile> TYZANLibraryFile::Clone() const { return CloneOf(*this); }

// ---------------------------------------------------------------------------

std::unique_ptr<TYZANAsciiFile> CreateYZANFileObject(const AnsiString& fileName) {
    uint8_t kind = 0, format = 0;
    TYZANBoundLibraries* libraries = YZANBoundLibraries();
    if (libraries && libraries->BinaryFileInfo(fileName, kind, format) && format == eYZANBinary) {
        std::unique_ptr<TYZANAsciiFile> file;
        if (kind == eYZANPcb) file = std::make_unique<TYZANPCBDesignFile>(fileName);
        if (kind == eYZANLibrary) file = std::make_unique<TYZANLibraryFile>(fileName);
        if (file) file->SetFormat(eYZANBinary);
        return file;
    }
    if (IsYZANPcbDesignFile(fileName)) return std::make_unique<TYZANPCBDesignFile>(fileName);
    if (IsYZANNetlistFile(fileName)) return std::make_unique<TYZANNetListFile>(fileName);
    if (IsYZANLibraryFile(fileName)) return std::make_unique<TYZANLibraryFile>(fileName);
    return nullptr;
}
