/*
 * Turns PADS Logic part-type libraries into schematic libraries, drawing the parts with CAE decal
 * libraries. Analyze finds the decal libraries, collects the decal names each part's gates use and
 * keeps the parts whose decals are all present; Import then reads the files again, merges the
 * decals and builds one component per kept part. The two phases share the part lists, the decal
 * library pointers and the message count, so Analyze has to run first. The folder rules that pick
 * decal libraries also serve the refusal text for a decal library imported alone.
 */
#include "PadsLibraryFiles.h"

#include <algorithm>
#include <filesystem>

#include "PadsReader.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_DocumentUtils.h"
#include "RT_Runtime.h"
#include "Rt_Schematic.h"
#include "RT_Workspace.h"
#include "SchInterfaces.h"

namespace {

// Callers may pass a null log; the line is then dropped.
void LogLine(ILogSection* log, uint8_t kind, const AnsiString& text) {
    if (log) log->AddText(kind, AnsiToWide(text));
}

// Saves the status texts and runs a progress of n steps; undone on exit.
class TStatusSteps {
public:
    // A null status turns the whole object into a no-op. The texts are pushed before the first one
    // is changed, so the destructor can bring the old ones back. The handler is borrowed and has
    // to outlive this object.
    TStatusSteps(IHandler_Status* status, int32_t steps, const AnsiString& text) : status_(status) {
        if (!status_) return;
        status_->PushTexts();
        status_->StartProgress(steps);
        status_->SetText1(AnsiToWide(text));
    }
    // Runs on early returns and exceptions as well, so a started progress does not stay open. It
    // undoes the constructor's work in reverse order.
    ~TStatusSteps() {
        if (!status_) return;
        status_->FinishProgress();
        status_->PopTexts();
    }
    // An empty text advances the bar and leaves the shown text as it was.
    void Step(const AnsiString& text = AnsiString()) {
        if (!status_) return;
        status_->StepProgress(1);
        if (!text.empty()) status_->SetText1(AnsiToWide(text));
    }

private:
    IHandler_Status* status_;
};

AnsiString LoadingText(const AnsiString& fileName) { return "Loading " + ExtractFileName(fileName) + " ..."; }

// Any version counts here, while IsPartTypeLibraryFile asks for a readable one. A decal library of
// an unread version is thus still listed.
bool IsSchDecalLibraryFile(const std::filesystem::path& path) {
    AnsiString line;
    return ReadPadsFirstLine(path.string(), line) && !PadsLibraryHeaderVersion(line, "PADS-LIBRARY-SCH-DECALS").empty();
}

bool IsPartTypeLibraryFile(const std::filesystem::path& path) {
    AnsiString line;
    return ReadPadsFirstLine(path.string(), line) &&
           IsReadablePadsLibraryVersion(PadsLibraryHeaderVersion(line, "PADS-LIBRARY-PART-TYPES"));
}

// The CAE decal libraries a part-type library draws with when none are
// given: those of its folder of its own base name, else every one of its
// folder; in name order.
std::vector<std::filesystem::path> DecalLibrariesBeside(const std::filesystem::path& partLibrary) {
    // With the error code a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code ec;
    std::vector<std::filesystem::path> sameBase, others;
    for (const auto& entry : std::filesystem::directory_iterator(partLibrary.parent_path(), ec)) {
        if (!entry.is_regular_file(ec) || entry.path() == partLibrary || !IsSchDecalLibraryFile(entry.path())) continue;
        (entry.path().stem() == partLibrary.stem() ? sameBase : others).push_back(entry.path());
    }
    // For "logic.p" beside "logic.c" and "pins.c" only "logic.c" is taken; without "logic.c" every
    // other decal library of the folder is. The base names compare with letter case.
    std::vector<std::filesystem::path>& chosen = sameBase.empty() ? others : sameBase;
    // A directory yields its entries in no set order; sorting keeps the order in which the
    // libraries are merged the same from run to run.
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

}  // namespace

// Works backwards: it asks each part-type library of the folder which decal libraries it would
// draw with and keeps those that name this one. With "a.c", "a.p" and "b.p", both part libraries
// use "a.c"; once "b.c" is there too, "b.p" turns to it and only "a.p" is left.
std::vector<AnsiString> PartTypeLibrariesUsing(const AnsiString& decalLibrary) {
    std::vector<AnsiString> users;
    std::error_code ec;
    // Named from its folder, as the folder's entries are.
    const std::filesystem::path decals = std::filesystem::absolute(decalLibrary.c_str(), ec).lexically_normal();
    std::vector<std::filesystem::path> candidates;
    for (const auto& entry : std::filesystem::directory_iterator(decals.parent_path(), ec))
        if (entry.is_regular_file(ec) && entry.path() != decals && IsPartTypeLibraryFile(entry.path()))
            candidates.push_back(entry.path());
    std::sort(candidates.begin(), candidates.end());
    for (const auto& candidate : candidates) {
        const std::vector<std::filesystem::path> used = DecalLibrariesBeside(candidate);
        // The paths are compared as text, which is why the decal library's path was made absolute
        // and normalized first.
        if (std::find(used.begin(), used.end(), decals) != used.end()) users.push_back(candidate.string());
    }
    return users;
}

AnsiString CaeDecalLibraryRefusal(const AnsiString& decalLibrary) {
    const AnsiString head = "a PADS Logic CAE decal library is imported with its part-type library (.p), not alone: ";
    const std::vector<AnsiString> users = PartTypeLibrariesUsing(decalLibrary);
    if (users.empty())
        return head +
               "no part-type library of its folder draws with it; import the part-type library with this file beside "
               "it (of the part-type library's own name, or as the only CAE decal libraries of that folder)";
    AnsiString names;
    // Two users read "a.p or b.p", three read "a.p, b.p or c.p".
    for (size_t i = 0; i < users.size(); ++i)
        names += (i == 0 ? "" : i + 1 == users.size() ? " or " : ", ") + ExtractFileName(users[i]);
    return head + "import " + names + ", which draws its parts with the CAE decal libraries of its folder";
}

AnsiString DefaultPadsPinDecalsFile() { return GetSystemFolder() + "DefaultPadsPinDecals.c"; }

// Reads the given libraries in order and the default pin decals last. A file that fails does not
// stop the others. The result is false when a file could not be read whole; a missing pin decal
// file is only a warning and leaves it true.
bool MergeDecalLibraries(const std::vector<AnsiString>& files, TPadsSchDecalLibrary& library, ILogSection* log) {
    std::vector<AnsiString> all = files;
    const AnsiString pins = DefaultPadsPinDecalsFile();
    if (std::filesystem::exists(pins))
        all.push_back(pins);
    else
        LogLine(log, cLogWarning, "The default pin decals " + pins + " are missing: pins take no length or place.");
    bool ok = true;
    for (const AnsiString& file : all) {
        auto list = std::make_unique<TPadsLogicDecalList>();
        TPADSReader reader;
        reader.LogSection = log;
        if (!reader.LoadSchDecalLibrary(file, *list)) {
            LogLine(log, cLogError, "The CAE decal library " + ExtractFileName(file) + " could not be read whole.");
            ok = false;
        }
        // The list is handed over even after a failed read, so the decals read up to that point
        // can still be used. The library takes ownership.
        library.AddLibrary(list.release());
    }
    return ok;
}

// ---------------------------------------------------------------------------

TPADS_SchDecalLibFile::TPADS_SchDecalLibFile(const AnsiString& fileName) : TPADSFile(fileName, cPadsFileSchDecalLib) {
    // Find searches a sorted list, so sorting has to stay on. Letter case counts, which keeps
    // "INV" and "inv" apart, and a repeated name is dropped.
    DecalNames.SetSorted(true);
    DecalNames.SetCaseSensitive(true);
    DecalNames.SetDuplicates(dupIgnore);
}

void TPADS_SchDecalLibFile::Analyze(IHandler_Status* status) {
    if (Analyzed) return;
    TImporterFile::Analyze(status);
    TStatusSteps steps(status, 1, LoadingText(FileName));
    DecalNames.Clear();
    // The decals live only for this call; their names are what stays. Import reads the file again
    // for the drawings.
    TPadsLogicDecalList decals;
    TPADSReader reader;
    reader.LoadSchDecalLibrary(FileName, decals);
    for (int i = 0; i < decals.Count(); ++i) DecalNames.Add(decals.Strings(i));
    steps.Step();
}

// ---------------------------------------------------------------------------

TPADS_PartLibFile::TPADS_PartLibFile(const AnsiString& fileName) : TPADSFile(fileName, cPadsFilePartLib) {
    // Import looks parts up with Find, which needs the sorted order.
    ImportableParts.SetSorted(true);
    ImportableParts.SetDuplicates(dupIgnore);
}

TPADS_PartLibFile::~TPADS_PartLibFile() = default;

// "parts.p" becomes "parts.SchLib" when the host gives no extension for its schematic libraries.
AnsiString TPADS_PartLibFile::OutputName() const {
    const AnsiString extension = DefaultExtension("SCHLIB");
    return ChangeFileExt(ExtractFileName(FileName), "." + (extension.empty() ? AnsiString("SchLib") : extension));
}

// Fills two lists in step: one owns the file objects, the other holds plain pointers to them.
// DecalLibraryFiles may point at the second, so both have to be rebuilt together.
void TPADS_PartLibFile::FindDecalFilesBeside() {
    ownDecalFiles_.clear();
    ownDecalFilePointers_.clear();
    // A library given through a link has its decal libraries beside the file the link names.
    std::vector<std::filesystem::path> beside = DecalLibrariesBeside(std::filesystem::path(FileName));
    std::error_code unresolved;
    // The link is followed only when its own folder has no decal library. A link that cannot be
    // resolved leaves the list empty.
    if (beside.empty() && std::filesystem::is_symlink(std::filesystem::path(FileName), unresolved)) {
        const std::filesystem::path target = std::filesystem::canonical(std::filesystem::path(FileName), unresolved);
        if (!unresolved) beside = DecalLibrariesBeside(target);
    }
    for (const auto& path : beside) {
        ownDecalFiles_.push_back(std::make_unique<TPADS_SchDecalLibFile>(path.string()));
        ownDecalFilePointers_.push_back(ownDecalFiles_.back().get());
    }
}

void TPADS_PartLibFile::CollectPartDecals(const TPadsLibPartDefList& loadedParts) {
    Parts.clear();
    for (int i = 0; i < loadedParts.Count(); ++i) {
        const TPadsLibPartDef* part = loadedParts.PartDef(i);
        if (!part) continue;
        TPartDecals entry{part->Name, {}};
        // Only a gate's first decal name is asked for; a missing alternate does not keep the part
        // out.
        for (const TPadsLibGateDef* gate : part->GateDefs)
            if (gate->DecalNames.Count() > 0) entry.DecalNames.push_back(gate->DecalNames.Strings(0));
        // std::unique removes neighbours only, so the names are sorted first: "NAND", "INV",
        // "NAND" becomes "INV", "NAND".
        std::sort(entry.DecalNames.begin(), entry.DecalNames.end());
        entry.DecalNames.erase(std::unique(entry.DecalNames.begin(), entry.DecalNames.end()), entry.DecalNames.end());
        // A part without gate decals is dropped here. It is neither imported nor reported as left
        // out, and the all_of test in FindImportableParts never meets an empty list.
        if (entry.DecalNames.empty()) continue;
        // Of parts whose names differ at most in letter case the first one stays.
        const bool known = std::any_of(Parts.begin(), Parts.end(),
                                       [&](const TPartDecals& p) { return SameText(p.Name, entry.Name); });
        if (!known) Parts.push_back(std::move(entry));
    }
}

void TPADS_PartLibFile::FindImportableParts() {
    if (!DecalLibraryFiles) return;
    ImportableParts.Clear();
    for (const TPartDecals& part : Parts) {
        // A part needs all its decals, but they may be spread over several libraries: "INV" from
        // one and "NAND" from another is enough.
        const bool all = std::all_of(part.DecalNames.begin(), part.DecalNames.end(), [&](const AnsiString& decal) {
            return std::any_of(DecalLibraryFiles->begin(), DecalLibraryFiles->end(), [&](TPADS_SchDecalLibFile* f) {
                int index = 0;
                return f && f->DecalNames.Find(decal, index);
            });
        });
        if (all) ImportableParts.Add(part.Name);
    }
    // The message doubles as a signal: Import takes a message count of zero to mean that there is
    // nothing to import.
    ClearMessages();
    if (ImportableParts.Count() > 0) AddMessage(OutputName());
}

void TPADS_PartLibFile::Analyze(IHandler_Status* status) {
    if (Analyzed) return;
    TImporterFile::Analyze(status);
    // A list set from outside takes precedence over the folder search. Its files have to be
    // analyzed already, because only the files found here are analyzed below.
    if (!DecalLibraryFiles) {
        FindDecalFilesBeside();
        // The null status keeps these reads from starting progress bars of their own.
        for (auto& file : ownDecalFiles_) file->Analyze(nullptr);
        if (!ownDecalFiles_.empty()) DecalLibraryFiles = &ownDecalFilePointers_;
    }
    TStatusSteps steps(status, 2, LoadingText(FileName));
    TPadsLibPartDefList parts;
    TPADSReader reader;
    // A library that fails partway is still used when it gave at least one part.
    if (!reader.LoadPartTypeLibrary(FileName, parts) && parts.Count() == 0) return;
    steps.Step("Analyzing part gates...");
    CollectPartDecals(parts);
    FindImportableParts();
    steps.Step();
}

// Makes the first component with exactly this library reference the current one. Without a match
// the current component stays as it is.
void TPADS_PartLibFile::SelectComponent(ISch_Lib* library, const AnsiString& name) {
    if (!library) return;
    ComPtr<ISch_Iterator> iterator =
        ComFetch<ISch_Iterator>([&](ISch_Iterator*& i) { return library->SchLibIterator_Create(i); });
    if (!iterator) return;
    ComPtr<ISch_BasicContainer> object =
        ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& o) { return iterator->FirstSchObject(o); });
    while (object) {
        ComPtr<ISch_Component> component;
        WideString reference;
        if (Supports<ISch_Component>(object.get(), component) && SUCCEEDED(component->GetState_LibReference(reference)) &&
            WideToAnsiString(reference) == name) {
            library->SetState_Current_SchComponent(component.get());
            break;
        }
        object = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& o) { return iterator->NextSchObject(o); });
    }
}

// Stops at the first part that cannot be built and returns false, but the components added before
// it remain in the library, and Import still saves them.
bool TPADS_PartLibFile::BuildComponents(IHandler_Status* status, TPadsLibPartDefList& loadedParts, ISch_Lib* library,
                                        ILogSection* log) {
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    const AnsiString libraryName = ExtractFileName(OutputName());
    for (int i = 0; i < ImportableParts.Count(); ++i) {
        const AnsiString name = ImportableParts.Strings(i);
        auto* part = loadedParts.FindAs<TPadsLibPartDef>(name);
        if (!part) {
            LogLine(log, cLogError, "The part type '" + name + "' was not found again: the build stops.");
            return false;
        }
        // The part draws its gates from this library during ConvertToComponent, so it has to be
        // set first.
        part->DecalLibrary = DecalLibrary;
        if (status) status->SetText1(AnsiToWide(name));
        ComPtr<ISch_BasicContainer> object;
        ComPtr<ISch_Component> component;
        if (!server || FAILED(server->SchObjectFactory(eSchComponent, eCreate_Default, *object.put())) || !object ||
            !Supports<ISch_Component>(object.get(), component)) {
            LogLine(log, cLogError, "No component could be made for the part type '" + name + "': the build stops.");
            return false;
        }
        if (!part->ConvertToComponent(component.get(), server.get())) {
            // The component is not yet in the library at this point, so it has to be destroyed
            // here.
            server->DestroySchObject(object.get());
            LogLine(log, cLogError, "The part type '" + name + "' could not be built: the build stops.");
            return false;
        }
        OleCheck(library->AddSchComponent(component.get()));
        LogLine(log, cLogEvent, "Added part type: '" + name + "' to library '" + libraryName + "'.");
        for (const AnsiString& note : part->ConversionNotes)
            LogLine(log, cLogWarning, "The part type '" + name + "': " + note + ".");
    }
    return true;
}

void TPADS_PartLibFile::Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& targetFolder,
                               IProject* project) {
    ComPtr<ILogSection> loadLog = SubSection(logSection, "Load Messages");
    ComPtr<ILogSection> importLog = SubSection(logSection, "Import Messages");
    std::unique_ptr<TPadsSchDecalLibrary> ownLibrary;
    // A decal library set from outside is used as it is; otherwise the files known from Analyze
    // are merged into one that lasts for this call.
    if (!DecalLibrary && DecalLibraryFiles) {
        std::vector<AnsiString> files;
        for (TPADS_SchDecalLibFile* f : *DecalLibraryFiles)
            if (f) files.push_back(f->FileName);
        for (const AnsiString& f : files) LogLine(importLog.get(), cLogEvent, "CAE decal library used: " + f);
        ownLibrary = std::make_unique<TPadsSchDecalLibrary>();
        // The result is not tested: read errors go to the load log and the import goes on with the
        // decals that were read.
        MergeDecalLibraries(files, *ownLibrary, loadLog.get());
        DecalLibrary = ownLibrary.get();
    }
    // Clears DecalLibrary on each way out, exceptions included, when it points at the local
    // library. Declared after ownLibrary, it is destroyed before it, so the member never points at
    // freed memory. A library set from outside is left in place.
    struct TForget {
        TPadsSchDecalLibrary*& library;
        bool own;
        ~TForget() {
            if (own) library = nullptr;
        }
    } forget{DecalLibrary, static_cast<bool>(ownLibrary)};
    if (!DecalLibrary) {
        LogLine(importLog.get(), cLogWarning,
                "No CAE decal library was given for " + ExtractFileName(FileName) +
                    ": its part types cannot be drawn and nothing was imported.");
        return;
    }
    // The parts the decal libraries cannot draw are named with a decal they lack.
    for (const TPartDecals& part : Parts) {
        int index = 0;
        if (ImportableParts.Find(part.Name, index)) continue;
        AnsiString missing;
        for (const AnsiString& decal : part.DecalNames) {
            const bool found =
                DecalLibraryFiles ? std::any_of(DecalLibraryFiles->begin(), DecalLibraryFiles->end(),
                                                [&](TPADS_SchDecalLibFile* f) { return f && f->DecalNames.Find(decal, index); })
                                  : DecalLibrary->FindDecal(decal) != nullptr;
            if (!found) {
                // The search ends at the first missing name in sorted order, so a part lacking
                // both "INV" and "NAND" is reported with "INV".
                missing = decal;
                break;
            }
        }
        LogLine(importLog.get(), cLogWarning,
                "Part type '" + part.Name + "' is left out: its gate decal '" + missing +
                    "' is in none of the CAE decal libraries.");
    }
    if (GetMessageCount() == 0) {
        LogLine(importLog.get(), cLogWarning,
                "No part type of " + ExtractFileName(FileName) +
                    " has all its gate decals in the CAE decal libraries: nothing was imported.");
        return;
    }
    TStatusSteps steps(status, 3, LoadingText(FileName));
    TPadsLibPartDefList parts;
    {
        TPADSReader reader;
        reader.LogSection = loadLog;
        // Analyze kept only names, so the part definitions are read anew, this time with the
        // reader's messages going to the load log.
        if (!reader.LoadPartTypeLibrary(FileName, parts) && parts.Count() == 0) {
            LogLine(importLog.get(), cLogError, "The part-type library could not be read: nothing was imported.");
            return;
        }
    }
    AnsiString output = IncludeTrailingPathDelimiter(targetFolder) + OutputName();
    if (std::filesystem::exists(output)) {
        output = FreeFileName(ChangeFileExt(output, ""), ExtractFileExt(output));
        LogLine(importLog.get(), cLogWarning,
                "A library of the name exists; the import writes " + ExtractFileName(output) + ".");
    }
    ComPtr<IServerDocument> document;
    OpenOrCreateDocument(output, "SCHLIB", "Binary", document, true);
    if (!document) throw Exception("Could not create the library " + output);
    // The library joins the project before its parts are built, so it is listed there even if the
    // build stops early.
    if (project) OleCheck(project->AddSourceDocument(AnsiToWide(output)));
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    // The schematic server looks the document up by its path, so it has to be opened above before
    // this call.
    ComPtr<ISch_Document> sheet =
        server ? ComFetch<ISch_Document>([&](ISch_Document*& d) { return server->GetSchDocumentByPath(AnsiToWide(output), d); })
               : nullptr;
    ComPtr<ISch_Lib> library = sheet ? sheet.as<ISch_Lib>() : nullptr;
    if (!library) throw Exception("The schematic library " + output + " could not be opened");
    // Makes the default component current so that the next call can fetch it as the placeholder.
    SelectComponent(library.get(), "Component_1");
    ComPtr<ISch_Component> placeholder;
    OleCheck(library->GetState_Current_SchComponent(*placeholder.put()));
    steps.Step();
    BuildComponents(status, parts, library.get(), importLog.get());
    // The new library's empty default component goes once a part is in.
    int32_t count = 0;
    OleCheck(library->GetState_ComponentCount(count));
    // One built part makes the count 2 and the placeholder goes; with none built the count is 1
    // and it stays, so the library is not left without a component.
    if (placeholder && count > 1) OleCheck(library->RemoveSchComponent(placeholder.get()));
    steps.Step("Save document");
    SaveDocumentAs(document.get(), true, "BINARY");
    if (ComPtr<IClient> client = GetClient()) OleCheck(client->CloseDocument(document.get()));
    steps.Step();
}
