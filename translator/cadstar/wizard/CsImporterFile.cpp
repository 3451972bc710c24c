/*
 * Turns a CADSTAR source file into saved host documents. CreateCsFile picks the class for the
 * file's kind; Analyze reads the file into that object and gathers what went wrong in
 * ReadProblems; Import then logs those problems, has the host create the documents, fills them,
 * and saves and closes them. A parts library needs ResolveLibraries between the two, because its
 * symbols and footprints lie in other files. The log section, the current board and the current
 * display are state shared with the translation code, set for one import at a time, so two imports
 * must not overlap.
 */
#include "CsImporterFile.h"

#include <map>
#include <set>

#include "CsReader.h"
#include "CsSchComponentTranslator.h"
#include "CsSchDesignTranslate.h"
#include "SchHostObjects.h"
#include "SchTranslateUtils.h"
#include "Rt_Schematic.h"
#include "PcbTranslateUtils.h"
#include "RT_ClientAPI.h"
#include "RT_DocumentUtils.h"
#include "RT_Workspace.h"
#include "TranslateUtils.h"

namespace {

// The extension comes without its dot; OutputName puts one in front.
AnsiString DefaultExtension(const AnsiString& kind) {
    WideString extension;
    if (ComPtr<IClient> client = GetClient()) OleCheck(client->GetDefaultExtension(AnsiToWide(kind), extension));
    return WideToAnsiString(extension);
}

// The status is optional: ImportDirectly, for one, imports with none.
void SetMainText(IHandler_Status* status, const AnsiString& text) {
    if (status) OleCheck(status->SetText1(AnsiToWide(text)));
}

void LogError(ILogSection* section, const AnsiString& text) {
    if (section) OleCheck(section->AddText(cLogError, AnsiToWide(text)));
}

}  // namespace

// ---------------------------------------------------------------------------

bool TCsFile::IsValid() {
    // A refusal leaves as an exception that carries the reason, so false is not a result callers
    // will see; they have to catch.
    const AnsiString reason = RefusalReason();
    if (!reason.empty()) throw Exception(reason);
    return true;
}

// Refusal is the default: a new kind is turned away until its class overrides this with an empty
// string.
AnsiString TCsFile::RefusalReason() const { return "This is not a CADSTAR file that can be imported"; }

// With PcbLib as the host's extension, C:\in\amp.cpa gives amp.PcbLib: the folder is dropped, and
// the importing method puts the target folder in front.
AnsiString TCsFile::OutputName(const AnsiString& hostKind) const {
    return ChangeFileExt(ExtractFileName(FileName), "." + DefaultExtension(hostKind));
}

// False means that no data at all could be read. A file read in part is still parsed, with a
// problem noted, and a file without the root record gives true although parse was not called.
// Callers therefore learn from ReadProblems, not from the result, whether the content is complete.
bool TCsFile::ReadArchive(const char* rootName, const std::function<void(TNode&)>& parse,
                          const std::function<void(TNode&)>& strays) {
    ReadProblems.clear();
    TCsReader reader;
    if (!reader.LoadFromFile(FileName)) {
        ReadProblems.push_back("The file " + FileName + " could not be read whole");
        if (reader.Data.empty()) return false;
    }
    // The tree is local to this call: parse and strays get references into it, meant for use only
    // while they run.
    TNode root;
    reader.Parse(root);
    ReadProblems.insert(ReadProblems.end(), reader.Messages.begin(), reader.Messages.end());
    TNode* node = root.FindChild(rootName);
    if (!node) {
        ReadProblems.push_back(AnsiString("The file has no ") + rootName + " record: there is nothing to import");
        return true;
    }
    parse(*node);
    AnsiString after;
    int count = 0;
    bool seen = false;
    // Only named records after the root record count as strays; those before it are passed over
    // without a problem.
    for (const auto& child : root.Children) {
        if (child.get() == node) {
            seen = true;
        } else if (seen && child && !child->Name.empty()) {
            ++count;
            // The message names the first five and gives the full count: with seven strays it
            // lists five names, then ", ...", and says 7.
            if (count <= 5) after += (after.empty() ? "" : ", ") + child->Name;
            if (strays) strays(*child);
        }
    }
    if (count > 0)
        ReadProblems.push_back(AnsiString("The ") + rootName + " record closes before the end of the file: " +
                               IntToStr(count) + " records after it (" + after + (count > 5 ? ", ..." : "") +
                               (strays ? ") were read as part of it" : ") were left out") +
                               "; the file's parentheses do not balance where it closes");
    return true;
}

void TCsFile::LogReadProblems(ILogSection* section) const {
    if (!section) return;
    for (const AnsiString& p : ReadProblems) OleCheck(section->AddText(cLogWarning, AnsiToWide(p)));
}

// ---------------------------------------------------------------------------
// The PCB archive road

void TPcbArchiveFile::Analyze(IHandler_Status* status) {
    // This check lets ImportDocument call Analyze without asking whether the wizard or
    // ImportDirectly did so before.
    if (Analyzed) return;
    TImporterFile::Analyze(status);
    ClearMessages();
    TCsPcbArchive& archive = PcbArchive();
    // Strays go to the archive as if they were children of the root record, under the upper-case
    // name HandleChild is given here. When nothing could be read, the layer map stays unfilled and
    // no document is listed.
    if (!ReadArchive(
            "CADSTARPCB", [&](TNode& node) { archive.ParseNode(&node); },
            [&](TNode& stray) { archive.HandleChild(UpperCase(stray.Name), stray); }))
        return;
    LayerMap.FillLayerMapFromLayerDefs(archive.PcbAssignments().LayerDefs);
    // These have to be added after ReadArchive, which empties ReadProblems when it starts; the
    // counts also take in the strays it handed over.
    for (const auto& [keyword, count] : archive.PcbAssignments().Misplaced)
        ReadProblems.push_back(IntToStr(count) + " " + keyword +
                               " records stand outside the record they belong in (one before them closes early): "
                               "they were read as if in place");
    // The host kinds here have to match those the Import methods pass to ImportDocument, or the
    // listed name would differ from the document made.
    AddMessage(OutputName(Kind == cfkPcbLibrary ? "PCBLIB" : "PCB"));
}

// The shared frame of both PCB imports: the caller's translate gets the path of the new document,
// looks up its board or library there and returns false when there is none. Only a true result
// leads to a save; the document is closed in either case.
void TPcbArchiveFile::ImportDocument(const char* hostKind, const AnsiString& createText, const AnsiString& saveText,
                                     IHandler_Status* status, ILogSection* section, const AnsiString& folder,
                                     IProject* project, const std::function<bool(const AnsiString&)>& translate) {
    Analyze(nullptr);
    // Logged before the host is asked for a document, so the read problems are on record even when
    // none is made.
    LogReadProblems(section);
    const AnsiString name = OutputName(hostKind);
    const AnsiString path = IncludeTrailingPathDelimiter(folder) + name;
    if (status) OleCheck(status->StartProgress(100));
    SetMainText(status, createText + name);
    ComPtr<IServerDocument> document;
    OpenOrCreateDocument(path, hostKind, "Binary", document, true);
    if (!document) {
        LogError(section, "The host made no document for " + path + ": nothing was imported");
        return;
    }
    if (project) OleCheck(project->AddSourceDocument(AnsiToWide(path)));
    ComPtr<IClient> client = GetClient();
    // Every step of the translation reports into this file's section; the
    // state of an earlier import is not carried over.
    SetLogSection(section);
    ClearMessages();
    bool translated = false;
    try {
        translated = translate(path);
    } catch (...) {
        // The section and the board are reset before the exception goes on, so that later work
        // does not report into or draw on objects of this import. The document closes unsaved, and
        // the result of that close is not checked, so that it cannot replace the first exception.
        SetLogSection(nullptr);
        SetCurrentBoard(nullptr);
        if (client) client->CloseDocument(document.get());
        throw;
    }
    SetLogSection(nullptr);
    SetCurrentBoard(nullptr);
    if (!translated) {
        // Wrapping the literal in AnsiString makes this a comparison of text; two plain char
        // pointers would compare addresses.
        LogError(section, "The host gave no " + AnsiString(hostKind == AnsiString("PCB") ? "board" : "PCB library") +
                              " for " + path + ": nothing was imported into it");
    } else {
        SetMainText(status, saveText + name);
        SaveDocumentAs(document.get(), true, "Binary");
    }
    if (client) OleCheck(client->CloseDocument(document.get()));
    if (status) OleCheck(status->FinishProgress());
}

void TPcbLibraryArchive::Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& targetFolder,
                                IProject* project) {
    // Each false below ends in the error ImportDocument logs, and the document then closes without
    // a save.
    ImportDocument("PCBLIB", "Create PCB Library: ", "Save PCB Library: ", status, logSection, targetFolder, project,
                   [&](const AnsiString& path) {
                       ComPtr<IPCB_ServerInterface> server = CsPcbServer();
                       if (!server) return false;
                       ComPtr<IPCB_Library> library = ComFetch<IPCB_Library>(
                           [&](IPCB_Library*& l) { return server->GetPCBLibraryByPath(AnsiToWide(path), l); });
                       if (!library) return false;
                       // The new library's own empty footprint goes.
                       IPCB_LibComponent* raw = nullptr;
                       // Done before Translate, while the current component can only be the one
                       // the host put into the new library. attach takes over the reference the
                       // call returned, so it is released once.
                       if (SUCCEEDED(library->GetCurrentComponent(raw)) && raw) {
                           ComPtr<IPCB_LibComponent> first = ComPtr<IPCB_LibComponent>::attach(raw);
                           OleCheck(library->DeleteComponent(first.get()));
                       }
                       return Archive.Translate(library.get(), status);
                   });
}

void TPcbDesignArchive::Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& targetFolder,
                               IProject* project) {
    ImportDocument("PCB", "Create PCB Document: ", "Save PCB Document: ", status, logSection, targetFolder, project,
                   [&](const AnsiString& path) {
                       // Having a board decides the outcome here; the library import instead
                       // returns what its Translate says.
                       ComPtr<IPCB_ServerInterface> server = CsPcbServer();
                       if (!server) return false;
                       ComPtr<IPCB_Board> board = ComFetch<IPCB_Board>(
                           [&](IPCB_Board*& b) { return server->GetPCBBoardByPath(AnsiToWide(path), b); });
                       if (!board) return false;
                       Archive.Translate(board.get(), status);
                       return true;
                   });
}

// ---------------------------------------------------------------------------
// Schematic archives and parts libraries

void TSchLibraryArchive::Analyze(IHandler_Status* status) {
    if (Analyzed) return;
    TImporterFile::Analyze(status);
    // Parses the archive but lists no document, because its symbols reach the host through
    // TPartLibrary. Without a strays handler, records after the root record are left out and
    // reported.
    ReadArchive("CADSTARSCM", [&](TNode& node) { Archive.ParseNode(&node); });
}

AnsiString TSchLibraryArchive::RefusalReason() const {
    return "CADSTAR schematic library archives import through the CADSTAR Import Wizard, as the symbols of the "
           "parts libraries that use them";
}

void TSchDesignArchive::Analyze(IHandler_Status* status) {
    if (Analyzed) return;
    TImporterFile::Analyze(status);
    ReadArchive("CADSTARSCM", [&](TNode& node) {
        // This return leaves only the lambda: ReadArchive still goes on to look for strays. A
        // design that fails to parse lists no sheets.
        if (!Archive.ParseNode(&node)) return;
        for (const AnsiString& name : SheetFileNames()) AddMessage(name);
    });
}

// Both lists skip unreadable sheets in the same way, so an index means the same sheet in each. The
// sheets take their names first and the templates after them from the same set: with sheets A and
// A_template, the second sheet keeps its name and the template of A has to give way. Analyze and
// Import thereby get the same sheet names, with or without templates.
std::vector<AnsiString> TSchDesignArchive::SheetFileNames(std::vector<AnsiString>* templates) const {
    std::vector<AnsiString> names;
    std::set<AnsiString> taken;
    const AnsiString extension = DefaultExtension("SCH");
    for (int i = 0; i < Archive.Sheets.Count(); ++i)
        if (const TCsSheet* sheet = Archive.Sheets.Sheet(i))
            names.push_back(SheetDocumentFileName(sheet->Name, extension, taken));
    if (templates)
        for (int i = 0; i < Archive.Sheets.Count(); ++i)
            if (const TCsSheet* sheet = Archive.Sheets.Sheet(i))
                templates->push_back(SheetDocumentFileName(sheet->Name + "_template", extension, taken));
    return names;
}

// A failure to get the template document is logged and leaves target.Template unset, so the sheet
// itself can still be imported.
void TSchDesignArchive::BuildTemplate(TSchSheetTarget& target, const AnsiString& folder, ILogSection* section) {
    const TCsSheet& sheet = *target.Sheet;
    const AnsiString path = IncludeTrailingPathDelimiter(folder) + target.TemplateName;
    ComPtr<IServerDocument> document;
    OpenOrCreateDocument(path, "SCH", "Binary", document, true);
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    ComPtr<ISch_Document> schDocument =
        document && server
            ? ComFetch<ISch_Document>([&](ISch_Document*& d) { return server->GetSchDocumentByPath(AnsiToWide(path), d); })
            : ComPtr<ISch_Document>();
    ComPtr<IClient> client = GetClient();
    if (!schDocument) {
        LogError(section, "The host made no template document " + path + " for sheet " + sheet.Name);
        if (document && client) OleCheck(client->CloseDocument(document.get()));
        return;
    }
    ComPtr<ISch_BasicContainer> made = NewSchObject(eSchTemplate);
    // If the host makes no template object, the document is still sized and saved, only without
    // frame components.
    if (ComPtr<ISch_Template> frame = made ? made.as<ISch_Template>() : nullptr) {
        std::vector<ComPtr<ISch_Component>> components;
        TranslateSheetDocSymbols(Archive, sheet, components);
        for (const auto& component : components) {
            ISch_BasicContainer* raw = nullptr;
            // The document gets a copy and the template object the original, so that each holds a
            // component of its own.
            OleCheck(component->Replicate(raw));
            if (ComPtr<ISch_BasicContainer> copy = ComPtr<ISch_BasicContainer>::attach(raw))
                OleCheck(schDocument->AddSchObject(copy.get()));
            OleCheck(frame->AddSchObject(component.get()));
        }
        OleCheck(frame->SetState_FileName(AnsiToWide(target.TemplateName)));
        // The sheet takes it once its own objects are in.
        target.Template = made;
    }
    SizeSheetFromDesignArea(Archive, schDocument.get());
    SaveDocumentAs(document.get(), true, "Binary");
    if (client) OleCheck(client->CloseDocument(document.get()));
}

void TSchDesignArchive::Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& targetFolder,
                               IProject* project) {
    Analyze(nullptr);
    LogReadProblems(logSection);
    // These three point into Archive, so this object has to outlive their use; they are set before
    // any sheet or template is translated.
    SetCurrentResolution(&Archive.Header.Resolution);
    SetCurrentHeader(&Archive.Header);
    SetCurrentDisplay(&Archive.Display);
    std::vector<AnsiString> templates;
    const std::vector<AnsiString> names = SheetFileNames(&templates);
    ComPtr<IClient> client = GetClient();
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (names.empty()) {
        LogError(logSection, "The design has no sheet that can be read: nothing was imported");
        SetCurrentDisplay(nullptr);
        return;
    }
    if (status) OleCheck(status->StartProgress(static_cast<int32_t>(names.size())));
    SetLogSection(logSection);
    ::ClearMessages();
    // Every sheet's document is made before anything is translated, so that
    // each step reaches every sheet.
    TSchSheetTargets targets;
    std::vector<ComPtr<IServerDocument>> documents;
    for (int i = 0; i < Archive.Sheets.Count(); ++i) {
        const TCsSheet* sheet = Archive.Sheets.Sheet(i);
        if (!sheet) continue;
        TSchSheetTarget target;
        target.Sheet = sheet;
        // The index is the number of targets so far, not i, because names leaves out unreadable
        // sheets. With sheets 0 and 2 readable and 1 not, i is 2 while targets.size() is 1, and
        // names[1] belongs to sheet 2.
        target.FileName = names[targets.size()];
        target.TemplateName = templates[targets.size()];
        const AnsiString path = IncludeTrailingPathDelimiter(targetFolder) + target.FileName;
        SetMainText(status, "Create Schematic Document: " + target.FileName);
        ComPtr<IServerDocument> document;
        OpenOrCreateDocument(path, "SCH", "Binary", document, true);
        ComPtr<ISch_Document> schDocument =
            server ? ComFetch<ISch_Document>(
                         [&](ISch_Document*& d) { return server->GetSchDocumentByPath(AnsiToWide(path), d); })
                   : ComPtr<ISch_Document>();
        if (!document || !schDocument) {
            LogError(logSection, "The host made no schematic sheet for " + path + ": sheet " + sheet->Name +
                                     " was not imported");
            if (document && client) OleCheck(client->CloseDocument(document.get()));
            // A sheet without a document still gets its target and an empty entry here, so that
            // targets, documents and names stay in step; the saving loop skips it by that empty
            // entry.
            document = nullptr;
        } else {
            target.Document = schDocument;
            if (project) OleCheck(project->AddSourceDocument(AnsiToWide(path)));
        }
        targets.push_back(std::move(target));
        documents.push_back(document);
    }
    // Close results are ignored because this runs while an exception is on its way out, which a
    // failing close must not replace.
    auto closeAll = [&] {
        for (auto& document : documents)
            if (document && client) client->CloseDocument(document.get());
    };
    try {
        // BuildTemplate goes in as a callback, so TranslateSchematic decides when a sheet's
        // template is made; the folder and log section come from the capture.
        TranslateSchematic(Archive, targets, status,
                           [&](TSchSheetTarget& target) { BuildTemplate(target, targetFolder, logSection); });
    } catch (...) {
        SetLogSection(nullptr);
        SetCurrentDisplay(nullptr);
        closeAll();
        throw;
    }
    // Runs only after the whole design is translated; each sheet is then filled, saved and closed
    // in turn.
    for (size_t i = 0; i < targets.size(); ++i) {
        if (!documents[i]) continue;
        try {
            FillSheetDocument(Archive, targets[i]);
        } catch (...) {
            SetLogSection(nullptr);
            SetCurrentDisplay(nullptr);
            // Starts at i because the sheets before it are already saved and closed; they stay on
            // disk when a later one fails.
            for (size_t j = i; j < documents.size(); ++j)
                if (documents[j] && client) client->CloseDocument(documents[j].get());
            throw;
        }
        SetMainText(status, "Save Schematic Document: " + targets[i].FileName);
        SaveDocumentAs(documents[i].get(), true, "Binary");
        if (client) OleCheck(client->CloseDocument(documents[i].get()));
        documents[i] = nullptr;
        if (status) OleCheck(status->StepProgress(1));
    }
    SetLogSection(nullptr);
    SetCurrentDisplay(nullptr);
    if (status) OleCheck(status->FinishProgress());
}

// Lists no document yet: whether there will be one is known only after ResolveLibraries. The
// format is looked at only when the load succeeded.
void TPartLibrary::Analyze(IHandler_Status* status) {
    if (Analyzed) return;
    TImporterFile::Analyze(status);
    ClearMessages();
    ReadProblems.clear();
    if (!PartLib.LoadFromFile(FileName)) ReadProblems.push_back("The file " + FileName + " could not be read");
    else if (PartsLibraryFormat(FileName) == 31)
        ReadProblems.push_back("The parts library is in format 31: it is read as a format 32 parts library");
}

// Can run again with other archives, as the count and the listed document start afresh. The links
// it sets are plain pointers between parts, footprints and archives, so the archives have to live
// as long as the parts are used.
void TPartLibrary::ResolveLibraries(const std::vector<TCsArchive*>& schArchives,
                                    const std::vector<TCsPcbArchive*>& pcbArchives) {
    ResolvedCount = 0;
    ClearMessages();
    for (int i = 0; i < PartLib.PartCount(); ++i) {
        TCsPart* part = PartLib.Part(i);
        if (!part) continue;
        // Only schematic symbols count: of ten parts, eight with symbols and two with just a
        // footprint give 8. A library with footprints alone therefore produces no document.
        if (part->ResolveSchSymbols(schArchives)) ++ResolvedCount;
        for (TCsPcbArchive* archive : pcbArchives) {
            // The first archive in the list with a matching footprint wins. A symbol of another
            // class fails the cast and the search goes on with the next archive.
            auto* footprint = archive && archive->Library
                                  ? dynamic_cast<TCsPcbSymbol*>(archive->Library->FindSymbolByNames(part->PcbSymbolRef))
                                  : nullptr;
            if (footprint) {
                footprint->SetLinkedPart(part);
                part->PcbSymbolRef.Symbol = footprint;
                part->PcbSymbolRef.Archive = archive;
                break;
            }
        }
    }
    if (ResolvedCount > 0) AddMessage(OutputName("SCHLIB"));
}

void TPartLibrary::Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& targetFolder,
                          IProject* project) {
    // The count is zero until ResolveLibraries has run, so an import without that step creates
    // nothing. Analyze is not called from here either; the caller has to run Analyze,
    // ResolveLibraries and Import in that order.
    if (ResolvedCount <= 0) return;
    LogReadProblems(logSection);
    const AnsiString name = OutputName("SCHLIB");
    const AnsiString path = IncludeTrailingPathDelimiter(targetFolder) + name;
    if (status) OleCheck(status->StartProgress(100));
    SetMainText(status, "Create Schematic Library: " + name);
    ComPtr<IServerDocument> document;
    OpenOrCreateDocument(path, "SCHLIB", "Binary", document, true);
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    ComPtr<ISch_Document> sheet =
        document && server
            ? ComFetch<ISch_Document>([&](ISch_Document*& d) { return server->GetSchDocumentByPath(AnsiToWide(path), d); })
            : ComPtr<ISch_Document>();
    // A missing document, server or sheet, or a sheet that is no library, all end in a null
    // library and take the one error path below.
    ComPtr<ISch_Lib> library = sheet ? sheet.as<ISch_Lib>() : nullptr;
    ComPtr<IClient> client = GetClient();
    if (!library) {
        LogError(logSection, "The host made no schematic library for " + path + ": nothing was imported");
        if (document && client) OleCheck(client->CloseDocument(document.get()));
        if (status) OleCheck(status->FinishProgress());
        return;
    }
    if (project) OleCheck(project->AddSourceDocument(AnsiToWide(path)));
    // The new library's own empty component goes once the parts are in.
    ComPtr<ISch_Component> placeholder = ComFetch<ISch_Component>(
        [&](ISch_Component*& c) { return library->GetState_SchComponentByLibRef(AnsiToWide("Component_1"), c); });
    SetLogSection(logSection);
    ClearMessages();
    TSchComponentTranslator translator;
    int32_t built = 0;
    try {
        for (int i = 0; i < PartLib.PartCount(); ++i) {
            TCsPart* part = PartLib.Part(i);
            if (!part) continue;
            if (status) {
                OleCheck(status->SetText2(AnsiToWide(part->PartName())));
                OleCheck(status->StepProgress(1));
            }
            // Every part is offered to the translator, resolved or not; one that yields no
            // component is skipped and not counted in built.
            if (ComPtr<ISch_Component> component = translator.Translate(part)) {
                OleCheck(library->AddSchComponent(component.get()));
                ++built;
            }
        }
    } catch (...) {
        SetLogSection(nullptr);
        if (client) client->CloseDocument(document.get());
        throw;
    }
    // The placeholder stays when no part was built, so the saved library is not left without a
    // component.
    if (placeholder && built > 0) OleCheck(library->RemoveSchComponent(placeholder.get()));
    // Has to come before the section is reset, since the gathered messages go to the section set
    // at that moment.
    FlushMessagesToLogSection("Translate parts library " + ExtractFileName(FileName));
    SetLogSection(nullptr);
    SetMainText(status, "Save Schematic Library: " + name);
    if (status) {
        OleCheck(status->SetText2(WideString()));
        OleCheck(status->FinishProgress());
    }
    SaveDocumentAs(document.get(), true, "Binary");
    if (client) OleCheck(client->CloseDocument(document.get()));
}

AnsiString TPartLibrary::RefusalReason() const {
    return "This is a CADSTAR parts library: its parts are drawn by the symbols and footprints of library "
           "archives. Parts libraries import through the CADSTAR Import Wizard, together with the schematic symbol "
           "library archives (.csa) and the footprint library archives (.cpa) their parts use";
}

// Null for any other kind, which both callers in the controller check for. A kind added here also
// has to fall within the range of IsImportableKind, or the host is told the file cannot be
// imported.
std::unique_ptr<TCsFile> CreateCsFile(const AnsiString& fileName) {
    switch (GetCADSTARFileKind(fileName)) {
        case cfkPcbLibrary: return std::make_unique<TPcbLibraryArchive>(fileName);
        case cfkPcbLayout: return std::make_unique<TPcbDesignArchive>(fileName);
        case cfkSchLibrary: return std::make_unique<TSchLibraryArchive>(fileName);
        case cfkSchDesign: return std::make_unique<TSchDesignArchive>(fileName);
        case cfkPartsLibrary: return std::make_unique<TPartLibrary>(fileName);
        default: return nullptr;
    }
}
