/*
 * Translates a folder of symbol files into one schematic library document of the host. Import
 * opens the document and runs TranslateSymbols inside a transaction; that reads the symbol files,
 * builds a component from each symbol or heterogeneous group, and adds it to the library. The set
 * of translated paths is shared between these steps and keeps a group from being built again for
 * its other members. Log sections follow the same nesting: library, then symbol.
 */
#include "DxDesignerTranslator.h"

#include <cstdlib>

#include "DxDesignerImporterOption.h"
#include "DxSymbol.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_DocumentUtils.h"
#include "RT_Runtime.h"
#include "Rt_Schematic.h"
#include "SysUtils.h"
#include "WinFileNames.h"
#include "ViewDrawIniFile.h"

namespace {

// Without a section the message is dropped, so callers need not test for one.
void LogError(ILogSection* section, const AnsiString& text) {
    if (section) OleCheck(section->AddText(cLogError, AnsiToWide(text)));
}

}  // namespace

// A null parent gives a null section, which lets logging be switched off from the top down.
ComPtr<ILogSection> DxAddSubSection(ILogSection* parent, const AnsiString& name) {
    if (!parent) return {};
    return ComFetch<ILogSection>([&](ILogSection*& s) { return parent->AddSection(AnsiToWide(name), s); });
}

// Without a client the extension stays empty, and a name built from it ends in a dot.
AnsiString DxDefaultExtension(const AnsiString& kind) {
    WideString extension;
    if (ComPtr<IClient> client = GetClient()) OleCheck(client->GetDefaultExtension(AnsiToWide(kind), extension));
    return WideToAnsiString(extension);
}

void TDxDesignerTranslator::Analyze(IHandler_Status*, TStrings&) {}

void TDxDesignerTranslator::Import(IHandler_Status*, ILogSection*, TDxDesignerImporterOption*, IProject*,
                                   const AnsiString&) {}

// The folders as the file system names them ("SYM" serves for "sym").
AnsiString TDxDesignerTranslator::GetSymbolFolder() const {
    return IncludeTrailingChar(FileNameOnDisk(IncludeTrailingChar(Folder, '/') + "sym"), '/');
}
AnsiString TDxDesignerTranslator::GetSheetFolder() const {
    return IncludeTrailingChar(FileNameOnDisk(IncludeTrailingChar(Folder, '/') + "sch"), '/');
}

// ---------------------------------------------------------------------------

TDxDesignerLibFile::TDxDesignerLibFile(const AnsiString& folder) : TDxDesignerTranslator(folder) {}
TDxDesignerLibFile::~TDxDesignerLibFile() = default;

// The library keeps ownership; the pointer holds until ReadSymbols next clears the list.
TDxSymbol* TDxDesignerLibFile::GetSymbol(int32_t index) const {
    Assert(index >= 0 && index < GetSymbolCount(), "a symbol index beyond the library");
    return Symbols[static_cast<size_t>(index)].get();
}

// The last folder name becomes the file name: a folder "parts/analog" gives "analog." followed by
// the host's extension for schematic libraries.
AnsiString TDxDesignerLibFile::GetLibraryFileName() const {
    return ExtractLastFolderName(Folder) + "." + DxDefaultExtension("SCHLIB");
}

void TDxDesignerLibFile::Analyze(IHandler_Status*, TStrings& names) { names.Add(GetLibraryFileName()); }

AnsiString TDxDesignerLibFile::SymbolPath(const TDxSymbol& symbol) const {
    return GetSymbolFolder() + symbol.GetFileName();
}

// Reads the symbol folder anew, freeing the symbols of an earlier run, so pointers to them must be
// gone by then. A file that fails is logged and skipped, and the rest are still read.
void TDxDesignerLibFile::ReadSymbols() {
    Assert(!Folder.empty(), "a library translator without a folder");
    Symbols.clear();
    TStringList files;
    ListFilesRecursive(GetSymbolFolder(), false, files);
    TDxFileCache ownFiles;
    // A cache supplied from outside is preferred, so files already read there need not be read
    // again; otherwise a local one serves this call.
    TDxFileCache& texts = SymbolFiles ? *SymbolFiles : ownFiles;
    for (int i = 0; i < files.Count(); ++i) {
        const AnsiString path = files.Strings(i);
        ComPtr<ILogSection> section = LogSection ? DxAddSubSection(LogSection.get(), "Read symbol - " + path) : nullptr;
        // Asking for the text first tells a file that cannot be opened from one that opens but
        // cannot be parsed.
        if (!texts.Text(path)) {
            LogError(section.get(), "Unable to open symbol file - " + path);
            continue;
        }
        TDxReader reader(&texts);
        if (std::unique_ptr<TDxSymbol> symbol = reader.ReadSymbol(path, section.get()))
            Symbols.push_back(std::move(symbol));
        else
            LogError(section.get(), "Unable to read symbol file - " + path);
    }
}

// Gathers the symbols of the same group in the order they were read, the given symbol among them
// when it is heterogeneous. The pointers stay owned by Symbols.
void TDxDesignerLibFile::CollectHeteroGroup(TDxSymbol* symbol, std::vector<TDxSymbol*>& group) const {
    TDxSortedStrings paths;
    for (const auto& other : Symbols) {
        if (!other->IsHetero() || !symbol->SameHeteroGroup(*other)) continue;
        // Keyed by path: one entry a file.
        if (paths.IndexOf(SymbolPath(*other)) >= 0) continue;
        paths.Add(SymbolPath(*other));
        group.push_back(other.get());
    }
}

// Builds one component for a symbol, or one for its whole group when the part counts fit;
// otherwise the symbol stands alone. The paths are marked even if the component is null, so a
// symbol is not tried twice.
ComPtr<ISch_Component> TDxDesignerLibFile::BuildSymbolComponent(TDxSymbol& symbol, TViewDrawIniFile& ini) {
    ComPtr<ISch_Component> component;
    if (symbol.IsHetero()) {
        std::vector<TDxSymbol*> group;
        CollectHeteroGroup(&symbol, group);
        if (symbol.CheckHeteroPartCounts(group)) {
            component = symbol.BuildHeteroComponent(group, ini, nullptr);
            // With members a.1 and a.2, building the group at a.1 marks both, and TranslateSymbols
            // then skips a.2.
            for (const TDxSymbol* member : group) MarkTranslated(SymbolPath(*member));
            return component;
        }
    }
    component = symbol.BuildComponent(ini, nullptr);
    MarkTranslated(SymbolPath(symbol));
    return component;
}

// Builds and adds the components of the library, which must be open and inside a transaction by
// now. It returns true even when single symbols failed; those are found in the log.
bool TDxDesignerLibFile::TranslateSymbols(IHandler_Status*, ISch_Lib* library, TDxDesignerImporterOption* option) {
    ReadSymbols();
    Translated.Clear();
    // No aliases and the default scale for a library of its own.
    TViewDrawIniFile ini(Folder);
    for (int32_t i = 0; i < GetSymbolCount(); ++i) {
        TDxSymbol* symbol = GetSymbol(i);
        const AnsiString path = SymbolPath(*symbol);
        if (IsTranslated(path)) continue;
        ComPtr<ILogSection> section =
            LogSection ? DxAddSubSection(LogSection.get(), "Translate symbol - " + symbol->GetFileName()) : nullptr;
        TIniTranslationScope scope(ini, section.get(), option);
        ComPtr<ISch_Component> component;
        // A symbol that fails ends alone; the library goes on with the next.
        try {
            component = BuildSymbolComponent(*symbol, ini);
        } catch (const std::exception& e) {
            // The build threw before it could mark anything, so the symbol is marked here. Other
            // members of its group stay unmarked and get their own turn.
            MarkTranslated(path);
            // When the symbol has no section of its own, the error goes to the library's.
            ILogSection* where = section ? section.get() : LogSection.get();
            LogError(where, "Exception thrown");
            if (where) OleCheck(where->AddNote(AnsiToWide(AnsiString(e.what()))));
            continue;
        }
        if (!component) continue;
        // Library components start at their first part and in display mode 0, whatever the build
        // left selected.
        OleCheck(component->SetState_CurrentPartID(1));
        OleCheck(component->SetState_DisplayMode(0));
        OleCheck(library->AddSchComponent(component.get()));
        FitLibrarySheet(library, component.get());
    }
    return true;
}

// Enlarges the sheet when a component reaches beyond it, and does not shrink it. The sheet is
// taken as centred on the origin, so half its width must cover the farther side: with width 1000,
// Left -700 and Right 300, x is 700, and since 500 is less, the width becomes 1400.
void TDxDesignerLibFile::FitLibrarySheet(ISch_Lib* library, ISch_Component* component) {
    bool custom = false;
    int32_t width = 0, height = 0;
    OleCheck(library->GetState_UseCustomSheet(custom));
    if (custom) {
        OleCheck(library->GetState_CustomX(width));
        OleCheck(library->GetState_CustomY(height));
    } else {
        int32_t style = 0;
        OleCheck(library->GetState_SheetStyle(style));
        ComPtr<ISch_ServerInterface> server = GetSchServer();
        ComPtr<ISch_Preferences> preferences =
            server ? ComFetch<ISch_Preferences>([&](ISch_Preferences*& p) { return server->GetState_SchPreferences(p); })
                   : ComPtr<ISch_Preferences>();
        // Without preferences the size stays 0, so a component of any extent asks for a custom
        // sheet.
        if (preferences) {
            OleCheck(preferences->GetState_SheetStyle_XSize(style, width));
            OleCheck(preferences->GetState_SheetStyle_YSize(style, height));
        }
    }
    TCoordRect bounds;
    OleCheck(component->GetState_BoundingRectangle(bounds));
    // The values are widened to 64 bits first, as neither the absolute value of the lowest 32-bit
    // number nor the doubling below need fit in 32 bits.
    const int64_t x = std::max(std::llabs(int64_t{bounds.Left}), std::llabs(int64_t{bounds.Right}));
    if (width / 2 < x) {
        OleCheck(library->SetState_UseCustomSheet(true));
        OleCheck(library->SetState_CustomX(static_cast<int32_t>(std::min<int64_t>(2 * x, INT32_MAX))));
    }
    const int64_t y = std::max(std::llabs(int64_t{bounds.Bottom}), std::llabs(int64_t{bounds.Top}));
    if (height / 2 < y) {
        OleCheck(library->SetState_UseCustomSheet(true));
        OleCheck(library->SetState_CustomY(static_cast<int32_t>(std::min<int64_t>(2 * y, INT32_MAX))));
    }
}

// Makes or opens the library document, fills it, and saves and closes it. Standard exceptions end
// here, in the log, so the caller can go on with the next library but learns of a failure just
// from there.
void TDxDesignerLibFile::Import(IHandler_Status* status, ILogSection* log, TDxDesignerImporterOption* option,
                                IProject* project, const AnsiString& targetFolder) {
    // Kept in a member because ReadSymbols and TranslateSymbols hang their subsections under it;
    // it is released at the end of the run.
    LogSection = log ? DxAddSubSection(log, "Translate library - " + Folder) : nullptr;
    try {
        if (status) {
            OleCheck(status->PushTexts());
            // The two steps are the opened document and the finished translation.
            OleCheck(status->StartProgress(2));
        }
        const AnsiString path = IncludeTrailingChar(targetFolder, '/') + GetLibraryFileName();
        ComPtr<IServerDocument> document;
        OpenOrCreateDocument(path, "SCHLIB", "Binary", document, true);
        if (project) OleCheck(project->AddSourceDocument(AnsiToWide(path)));
        ComPtr<ISch_ServerInterface> server = GetSchServer();
        ComPtr<ISch_Lib> library;
        if (server) {
            ComPtr<ISch_Document> schDocument = ComFetch<ISch_Document>(
                [&](ISch_Document*& d) { return server->GetSchDocumentByPath(AnsiToWide(path), d); });
            if (schDocument) library = schDocument.as<ISch_Lib>();
        }
        if (status) OleCheck(status->StepProgress(1));
        Assert(library != nullptr, "the host made no schematic library");
        OleCheck(library->TransactionBegin());
        // The library is closed, cleaned and saved whatever the translation did.
        auto finish = [&] {
            OleCheck(library->TransactionEnd());
            DeleteComponentFromLibrary(library.get(), "Component_1");
            SaveDocumentAs(document.get(), true, "Binary");
            if (ComPtr<IClient> client = GetClient()) OleCheck(client->CloseDocument(document.get()));
        };
        try {
            TranslateSymbols(status, library.get(), option);
        } catch (...) {
            finish();
            // Thrown on so that the handler below can log it, once the document has been dealt
            // with.
            throw;
        }
        finish();
        if (status) {
            OleCheck(status->StepProgress(1));
            OleCheck(status->FinishProgress());
            OleCheck(status->PopTexts());
        }
    } catch (const std::exception& e) {
        // The results go unchecked here, since a failing status call must not throw out of the
        // handler and hide the first error.
        if (status) {
            status->FinishProgress();
            status->PopTexts();
        }
        LogError(LogSection.get(), "Exception thrown");
        if (LogSection) LogSection->AddNote(AnsiToWide(AnsiString(e.what())));
    }
    LogSection = nullptr;
}
