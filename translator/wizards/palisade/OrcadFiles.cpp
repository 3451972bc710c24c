/*
 * Takes an OrCAD file from recognition to import through loader entries that may be unbound.
 * CreateOrcadFile picks the class; its Analyze and Import hand the matching entry to a shared
 * Capture or PCB method, which lends the loader string lists, options and a log section. An
 * analysis leaves its results in the file object. An import is judged by the project's documents,
 * so their stamps are taken before the loader runs. The adapter manager must be started before an
 * import, as OptionIntf goes through it.
 */
#include "OrcadFiles.h"

#include <filesystem>
#include <map>
#include <string>

#include "LogReport.h"
#include "OrcadLoaders.h"
#include "RT_Workspace.h"

namespace {

TMappedAdaptedObjectManager* gManager = nullptr;

// The list a loader fills through IStringsWrapper; the calling method keeps a typed pointer and
// reads Lines directly once the loader returns.
class TStringsWrapper : public IStringsWrapper, public ComRefCount {
public:
    TStringsWrapper() = default;
    QUORIN_IUNKNOWN_IMPL(IStringsWrapper)

    HRESULT GetCount(int32_t& count) override;
    HRESULT Get(int32_t index, WideString& text) override;
    HRESULT Put(int32_t index, const WideString& text) override;
    HRESULT Add(const WideString& text, int32_t& index) override;

    TStringList Lines;
};

ComPtr<TStringsWrapper> NewWrapper() { return ComPtr<TStringsWrapper>(new TStringsWrapper); }

void AppendLines(const TStringList& lines, TStrings& target) {
    for (int i = 0; i < lines.Count(); ++i) target.Add(lines.Strings(i));
}

// The section a loader writes into, passed through, keeping the last error
// the loader wrote into it: the reason of an import that made nothing.
class TWatchedLogSection : public ILogSection, public ComRefCount {
public:
    explicit TWatchedLogSection(ILogSection* section) : section_(section) {}
    QUORIN_IUNKNOWN_IMPL(ILogSection)

    HRESULT GetLogReport(ILogReport*& report) override {
        report = nullptr;
        // Without an inner section there is no report to give, so this call fails, while the
        // logging methods answer S_OK and do nothing more.
        return section_ ? section_->GetLogReport(report) : E_UNEXPECTED;
    }
    HRESULT AddSection(const WideString& name, ILogSection*& section) override {
        section = nullptr;
        // The new section comes from the inner one and is not wrapped, so errors written into it
        // do not pass through AddText here and leave LastError as it was.
        return section_ ? section_->AddSection(name, section) : S_OK;
    }
    HRESULT AddText(uint8_t kind, const WideString& text) override {
        // Noted before the text is passed on, so the reason is kept even when there is no inner
        // section or that section fails. A later error replaces an earlier one.
        if (kind == cLogError) LastError = text;
        return section_ ? section_->AddText(kind, text) : S_OK;
    }
    HRESULT AddNote(const WideString& text) override { return section_ ? section_->AddNote(text) : S_OK; }

    WideString LastError;

private:
    ComPtr<ILogSection> section_;
};

// The project's source documents and when each file was last written
// (the least time for a file that is not there).
using TDocumentStamps = std::map<std::string, std::filesystem::file_time_type>;

TDocumentStamps DocumentStamps(IProject* project) {
    TDocumentStamps stamps;
    int32_t count = 0;
    if (!project || FAILED(project->GetDocumentCount(count))) return stamps;
    for (int32_t i = 0; i < count; ++i) {
        ComPtr<IDocument> document = ComFetch<IDocument>([&](IDocument*& d) { return project->GetDocument(i, d); });
        WideString path;
        if (!document || FAILED(document->GetFullPath(path))) continue;
        std::error_code error;
        const std::string file = WideToAnsiString(path);
        const auto written = std::filesystem::last_write_time(file, error);
        // The least time stands for a file whose time cannot be read, so a document that was
        // listed without a file and is written by the import gets a different stamp and counts as
        // made.
        stamps[file] = error ? std::filesystem::file_time_type::min() : written;
    }
    return stamps;
}

// An import that neither added a document to the project nor wrote one of
// its documents again failed: raised with the last error the loader
// logged, or with that much.
void CheckSomethingWasMade(IProject* project, const TDocumentStamps& before, const TWatchedLogSection& log,
                           const AnsiString& file) {
    if (!project) return;
    // One new path or one changed stamp is enough. If A has the same stamp as before and B was not
    // listed before, the walk passes A and returns at B. A document removed from the project is
    // not noticed, since the walk covers the present ones.
    for (const auto& [path, written] : DocumentStamps(project)) {
        const auto was = before.find(path);
        if (was == before.end() || was->second != written) return;
    }
    if (!log.LastError.empty()) throw Exception(WideToAnsiString(log.LastError));
    throw Exception("The import of " + file + " made no document");
}

}  // namespace

// ---------------------------------------------------------------------------
// TStringsWrapper

ComPtr<IStringsWrapper> NewStringsWrapper() { return ComPtr<IStringsWrapper>(new TStringsWrapper); }

HRESULT TStringsWrapper::GetCount(int32_t& count) {
    // Outputs get a defined value before the guarded call, so a call that throws leaves 0 here, an
    // empty text in Get and -1 in Add.
    count = 0;
    return SafeCall([&] { count = Lines.Count(); });
}

HRESULT TStringsWrapper::Get(int32_t index, WideString& text) {
    text.clear();
    return SafeCall([&] { text = AnsiToWide(Lines.Strings(index)); });
}

HRESULT TStringsWrapper::Put(int32_t index, const WideString& text) {
    return SafeCall([&] { Lines.Put(index, WideToAnsiString(text)); });
}

HRESULT TStringsWrapper::Add(const WideString& text, int32_t& index) {
    index = -1;
    return SafeCall([&] { index = Lines.Add(WideToAnsiString(text)); });
}

// ---------------------------------------------------------------------------
// TOrcadFile

TOrcadFile::TOrcadFile(const AnsiString& fileName, uint8_t kind) : TImporterFile(fileName), Kind(kind) {}

bool TOrcadFile::IsValid() {
    const TOrcadLoaderEntries& e = OrcadLoaders();
    // Stays null for a kind outside the four and for an unbound loader; both end as not valid.
    TOrcadIsValid entry = nullptr;
    switch (Kind) {
        case cOrcadKindDSN: entry = e.IsValidDSN; break;
        case cOrcadKindOLB: entry = e.IsValidOLB; break;
        case cOrcadKindMAX: entry = e.IsValidMAX; break;
        case cOrcadKindLLB: entry = e.IsValidLLB; break;
        default: break;
    }
    return entry && entry(AnsiToWide(FileName));
}

ComPtr<IOrcadImporterOption> TOrcadFile::OptionIntf() {
    ComPtr<IOrcadImporterOption> option;
    // Option is a member of this file, so the loader is given this file's settings and not a
    // shared set.
    if (!OrcadImporterManager().GetInterface(&Option, option))
        throw Exception("The options of " + FileName + " have no interface");
    return option;
}

void TOrcadFile::AnalyzeCapture(TOrcadAnalyzeCapture entry, IHandler_Status* status) {
    TImporterFile::Analyze(status);
    if (!entry) return;
    ComPtr<TStringsWrapper> outputs = NewWrapper();
    ComPtr<TStringsWrapper> models = NewWrapper();
    // The loader writes into separate lists, so when it returns false the lines it had already
    // added are dropped, and Messages and RequiredModels stay as the base analysis left them.
    if (!entry(AnsiToWide(FileName), status, outputs.get(), models.get())) return;
    AppendLines(outputs->Lines, Messages);
    AppendLines(models->Lines, RequiredModels);
}

void TOrcadFile::ImportCapture(TOrcadImportCapture entry, IHandler_Status* status, ILogSection* logSection,
                               const AnsiString& folder, IProject* project) {
    // Fetched before the entry is tested, so a missing options interface raises even when no
    // loader is bound. An unbound loader then returns quietly, without the check at the end.
    ComPtr<IOrcadImporterOption> option = OptionIntf();
    if (!entry) return;
    ComPtr<TWatchedLogSection> log(new TWatchedLogSection(logSection));
    // Must come before the loader runs: stamps taken afterwards would equal those the check reads,
    // and a good import would be raised as failed.
    const TDocumentStamps before = DocumentStamps(project);
    entry(AnsiToWide(FileName), option.get(), status, log.get(), AnsiToWide(folder), project, ImportFlag);
    CheckSomethingWasMade(project, before, *log, FileName);
}

void TOrcadPCBFile::AnalyzePCB(TOrcadAnalyzePCB entry, IHandler_Status* status) {
    TImporterFile::Analyze(status);
    if (!entry) return;
    ComPtr<TStringsWrapper> outputs = NewWrapper();
    // Unlike the outputs, the layer map is handed over directly, so whatever the loader changed in
    // it before returning false stays changed.
    if (!entry(AnsiToWide(FileName), status, &LayerMap, outputs.get())) return;
    AppendLines(outputs->Lines, Messages);
}

void TOrcadPCBFile::ImportPCB(TOrcadImportPCB entry, IHandler_Status* status, ILogSection* logSection,
                              const AnsiString& folder, IProject* project) {
    ComPtr<IOrcadImporterOption> option = OptionIntf();
    if (!entry) return;
    ComPtr<TWatchedLogSection> log(new TWatchedLogSection(logSection));
    const TDocumentStamps before = DocumentStamps(project);
    // The map goes in as it stands now, including layers chosen in the mapping grid, because the
    // grid's rows point at the mappings of this same map.
    entry(AnsiToWide(FileName), option.get(), &LayerMap, status, log.get(), AnsiToWide(folder), project);
    CheckSomethingWasMade(project, before, *log, FileName);
}

// The entry is read from the loader table at the time of the call. It may be null, which the
// shared methods test after the base analysis has run.
void TOrcadDSNFile::Analyze(IHandler_Status* status) { AnalyzeCapture(OrcadLoaders().AnalyzeDSN, status); }
void TOrcadOLBFile::Analyze(IHandler_Status* status) { AnalyzeCapture(OrcadLoaders().AnalyzeOLB, status); }
void TOrcadMAXFile::Analyze(IHandler_Status* status) { AnalyzePCB(OrcadLoaders().AnalyzeMAX, status); }
void TOrcadLLBFile::Analyze(IHandler_Status* status) { AnalyzePCB(OrcadLoaders().AnalyzeLLB, status); }

void TOrcadDSNFile::Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& folder, IProject* project) {
    ImportCapture(OrcadLoaders().ImportDSN, status, logSection, folder, project);
}
void TOrcadOLBFile::Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& folder, IProject* project) {
    ImportCapture(OrcadLoaders().ImportOLB, status, logSection, folder, project);
}
void TOrcadMAXFile::Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& folder, IProject* project) {
    ImportPCB(OrcadLoaders().ImportMAX, status, logSection, folder, project);
}
void TOrcadLLBFile::Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& folder, IProject* project) {
    ImportPCB(OrcadLoaders().ImportLLB, status, logSection, folder, project);
}

// ---------------------------------------------------------------------------
// The factory

TOrcadFile* CreateOrcadFile(const AnsiString& fileName) {
    const TOrcadLoaderEntries& e = OrcadLoaders();
    const WideString path = AnsiToWide(fileName);
    if (e.IsValidDSN && e.IsValidDSN(path)) return new TOrcadDSNFile(fileName);
    if (e.IsValidOLB && e.IsValidOLB(path)) return new TOrcadOLBFile(fileName);
    // MAX and LLB files must be of classes derived from TOrcadPCBFile: the layer mapping frame
    // casts to that class on the strength of Kind alone.
    if (e.IsValidMAX && e.IsValidMAX(path)) return new TOrcadMAXFile(fileName);
    if (e.IsValidLLB && e.IsValidLLB(path)) return new TOrcadLLBFile(fileName);
    return nullptr;
}

AnsiString OrcadRefusalReason(const AnsiString& fileName) {
    const TOrcadLoaderEntries& e = OrcadLoaders();
    WideString reason;
    // The reason is used when the loader returns true; text it may have written before returning
    // false is ignored.
    if (!e.DescribeRefusal || !e.DescribeRefusal(AnsiToWide(fileName), reason)) return AnsiString();
    return WideToAnsiString(reason);
}

AnsiString OrcadDocKindName(uint8_t kind) {
    // These names must agree with those DocKindOfPath returns, under which the icons are
    // registered.
    switch (kind) {
        case cOrcadKindDSN: return "ORCAD7_DSN";
        case cOrcadKindOLB: return "ORCAD7_OLB";
        case cOrcadKindMAX: return "ORCAD7_MAX";
        case cOrcadKindLLB: return "ORCAD7_LLB";
        default: return AnsiString();
    }
}

// ---------------------------------------------------------------------------
// TOrcadFileAdapter

HRESULT TOrcadFileAdapter::GetKind(uint8_t& kind) {
    kind = 0;
    return Guarded([&] { kind = OrcadFile()->Kind; });
}

HRESULT TOrcadFileAdapter::GetOption(IOrcadImporterOption*& option) {
    option = nullptr;
    return Guarded([&] {
        if (!OrcadImporterManager().GetInterface(&OrcadFile()->Option, option))
            throw Exception("The file's options have no interface");
    });
}

HRESULT TOrcadFileAdapter::GetRequiredModelCount(int32_t& count) {
    count = 0;
    return Guarded([&] { count = OrcadFile()->RequiredModels.Count(); });
}

HRESULT TOrcadFileAdapter::GetImportFlag(bool& flag) {
    flag = false;
    return Guarded([&] { flag = OrcadFile()->ImportFlag; });
}

// ---------------------------------------------------------------------------
// The adapter manager

TAdaptedObjectManager& OrcadImporterManager() {
    if (!gManager) throw Exception("The OrCAD importer is not started");
    return *gManager;
}

void StartOrcadImporterManager() {
    // A second start keeps the first manager; making another would lose the pointer that the stop
    // needs to free it.
    if (gManager) return;
    gManager = new TMappedAdaptedObjectManager;
    MapLogReportAdapters<OrcadImporterManager>(*gManager);
    gManager->Map<TOrcadImporterOption, TOrcadImporterOptionAdapter>();
    // The files CreateOrcadFile makes are of classes derived from TOrcadFile, which have no entry
    // of their own here.
    gManager->Map<TOrcadFile, TOrcadFileAdapter>();
    gManager->Map<TImporterFile, TImporterFileAdapter>();
    gManager->Map<TLayerNameMap, TLayerMapAdapter>();
}

void StopOrcadImporterManager() {
    delete gManager;
    // Cleared so that later use raises in OrcadImporterManager instead of touching freed memory,
    // and so that a new start can make another manager.
    gManager = nullptr;
}
