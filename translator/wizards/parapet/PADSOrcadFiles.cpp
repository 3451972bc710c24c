/*
 * Turns a path into a wrapper around a file made by the OrCAD or PADS importer, and passes
 * analysis, import and option calls on to that borrowed file. CreatePADSOrcadFile finds each
 * controller in the registry, lets it make a file and keeps the file only when its kind is
 * accepted. The wrapper holds both the file and the registry, because its destructor looks the
 * controller up again by name to hand the file back. The adapter manager is separate state that
 * must be started before PADSOrcadImporterManager is called.
 */
#include "PADSOrcadFiles.h"

#include "ImporterController.h"
#include "LogReport.h"
#include "SysUtils.h"

namespace {

TMappedAdaptedObjectManager* gManager = nullptr;

// A failing status raises, while a lookup that succeeds with null gives an empty pointer, which
// the callers' if statements pass over. attach takes over the returned reference without counting
// it again.
ComPtr<IImporterController> FindController(IImporterRegistry* registry, const char* name) {
    IImporterController* raw = nullptr;
    OleCheck(registry->GetImporterByName(AnsiToWide(name), raw));
    return ComPtr<IImporterController>::attach(raw);
}

// Gives a file the wrapper did not take back to its maker at once.
void GiveBackUnused(IImporterController& controller, ComPtr<IImporterFile>& file) {
    // detach empties the caller's pointer without releasing, so the reference goes to the
    // controller and is not dropped a second time when file leaves its scope.
    IImporterFile* raw = file.detach();
    OleCheck(controller.FreeImporterFile(raw));
}

// The name the borrowed file reports; a failure gives the file back first.
AnsiString BorrowedName(IImporterController& controller, ComPtr<IImporterFile>& file) {
    WideString name;
    // The status is held back instead of checked at once: OleCheck would raise before the file had
    // gone back to its controller.
    const HRESULT hr = file->GetFileName(name);
    if (hr != S_OK) GiveBackUnused(controller, file);
    OleCheck(hr);
    return WideToAnsiString(name);
}

}  // namespace

// ---------------------------------------------------------------------------
// TPADSOrcadFile

void TPADSOrcadFile::CopyMessages(IImporterFile& borrowed) {
    int32_t count = 0;
    OleCheck(borrowed.GetMessageCount(count));
    for (int32_t i = 0; i < count; ++i) {
        WideString message;
        OleCheck(borrowed.GetMessage(i, message));
        AddMessage(WideToAnsiString(message));
    }
}

void TPADSOrcadFile::ImportBorrowed(IImporterFile& borrowed, IHandler_Status* status, ILogSection* logSection,
                                    const AnsiString& targetFolder, IProject* project) {
    OleCheck(borrowed.Import(status, logSection, AnsiToWide(targetFolder), project));
}

template <class I>
void TPADSOrcadFile::GiveBack(ComPtr<I>& borrowed, const char* controllerName) {
    if (!borrowed) return;
    ComPtr<IImporterController> controller;
    if (Registry) {
        IImporterController* raw = nullptr;
        // The status is compared and not passed to OleCheck, because this runs from destructors,
        // where an escaping exception ends the program.
        if (Registry->GetImporterByName(AnsiToWide(controllerName), raw) == S_OK)
            controller = ComPtr<IImporterController>::attach(raw);
    }
    if (controller) {
        // detach empties borrowed, so the assignment at the end has nothing left to release once
        // the controller has been given the file. Without a controller, that same assignment drops
        // the reference.
        IImporterFile* raw = borrowed.detach();
        // A destructor raises nothing: a controller that cannot free the
        // file keeps it, and the reference goes.
        if (controller->FreeImporterFile(raw) != S_OK && raw) raw->Release();
    }
    borrowed = nullptr;
}

// ---------------------------------------------------------------------------
// TOrcadFile

TOrcadFile::TOrcadFile(IImporterRegistry* registry, ComPtr<IOrcadFile> borrowed, const AnsiString& fileName,
                       uint8_t kind)
    : TPADSOrcadFile(fileName, kind), borrowed_(std::move(borrowed)) {
    // Held as long as the wrapper lives, since GiveBack needs it in the destructor.
    Registry = ComPtr<IImporterRegistry>(registry);
}

// The file goes back here and not in the base destructor, because borrowed_ no longer exists by
// the time that one runs. Registry is a base member and is still alive at this point.
TOrcadFile::~TOrcadFile() { GiveBack(borrowed_, cOrcadControllerName); }

void TOrcadFile::Analyze(IHandler_Status* status) {
    // The messages are copied last, so that any the borrowed file adds during its own Analyze are
    // included.
    TPADSOrcadFile::Analyze(status);
    OleCheck(borrowed_->Analyze(status));
    CopyMessages(*borrowed_);
}

void TOrcadFile::Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& targetFolder,
                        IProject* project) {
    ImportBorrowed(*borrowed_, status, logSection, targetFolder, project);
}

void TOrcadFile::GetOption(ComPtr<IOrcadImporterOption>& option) {
    // A failing status raises before option is touched, so the caller's pointer then keeps what it
    // held.
    IOrcadImporterOption* raw = nullptr;
    OleCheck(borrowed_->GetOption(raw));
    option = ComPtr<IOrcadImporterOption>::attach(raw);
}

int32_t TOrcadFile::GetRequiredModelCount() {
    int32_t count = 0;
    OleCheck(borrowed_->GetRequiredModelCount(count));
    return count;
}

// ---------------------------------------------------------------------------
// TPADSFile

TPADSFile::TPADSFile(IImporterRegistry* registry, ComPtr<IPADSFile> borrowed, const AnsiString& fileName,
                     uint8_t kind)
    : TPADSOrcadFile(fileName, kind), borrowed_(std::move(borrowed)) {
    Registry = ComPtr<IImporterRegistry>(registry);
}

TPADSFile::~TPADSFile() { GiveBack(borrowed_, cPADSControllerName); }

// Clearing first keeps entries of an earlier fill from staying beside the new ones. It also
// discards host layers assigned since that fill, and if the copy then fails the old map is already
// gone.
void TPADSFile::RefillLayerMap() {
    OleCheck(LayerMap.Clear());
    OleCheck(borrowed_->CopyLayerTable(&LayerMap));
}

bool TPADSFile::IsValid() {
    bool valid = false;
    OleCheck(borrowed_->IsValid(valid));
    // An invalid file leaves the map as it was; a valid one has its layer table read at this
    // point, before any Analyze.
    if (valid) RefillLayerMap();
    return valid;
}

void TPADSFile::Analyze(IHandler_Status* status) {
    TPADSOrcadFile::Analyze(status);
    OleCheck(borrowed_->Analyze(status));
    CopyMessages(*borrowed_);
    // The table is read again because a map filled by IsValid dates from before this analysis.
    RefillLayerMap();
}

void TPADSFile::Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& targetFolder,
                       IProject* project) {
    ImportBorrowed(*borrowed_, status, logSection, targetFolder, project);
}

void TPADSFile::GetOption(ComPtr<IPADSImporterOption>& option) {
    IPADSImporterOption* raw = nullptr;
    OleCheck(borrowed_->GetImporterOption(raw));
    option = ComPtr<IPADSImporterOption>::attach(raw);
}

int32_t TPADSFile::UnmappedLayerCount() const {
    int32_t unmapped = 0;
    // With four entries of which 0 and 2 have no host layer, the result is 1: entry 0 is passed
    // over and entry 2 counts. A map with no entries or just one gives 0.
    for (int32_t i = 1; i < LayerMap.Count(); ++i)
        if (IsNoLayer(LayerMap.GetMappingObject(i)->Layer)) ++unmapped;
    return unmapped;
}

// ---------------------------------------------------------------------------
// The factory

TPADSOrcadFile* CreatePADSOrcadFile(IImporterRegistry* registry, const AnsiString& path) {
    if (!registry) return nullptr;
    const WideString widePath = AnsiToWide(path);

    if (ComPtr<IImporterController> orcad = FindController(registry, cOrcadControllerName)) {
        IImporterFile* raw = nullptr;
        OleCheck(orcad->CreateImporterFile(widePath, raw));
        ComPtr<IImporterFile> file = ComPtr<IImporterFile>::attach(raw);
        if (file) {
            if (ComPtr<IOrcadFile> orcadFile = file.as<IOrcadFile>()) {
                uint8_t kind = 0xFF;
                const HRESULT hr = orcadFile->GetKind(kind);
                if (hr != S_OK) {
                    // The extra reference is dropped before the controller is asked to free the
                    // file, so that this function no longer holds one of its own.
                    orcadFile = nullptr;
                    GiveBackUnused(*orcad, file);
                    OleCheck(hr);
                }
                if (kind == cOrcadKindDSN || kind == cOrcadKindOLB) {
                    // Released before BorrowedName, which hands the file back to the controller
                    // when the name cannot be read.
                    orcadFile = nullptr;
                    const AnsiString name = BorrowedName(*orcad, file);
                    // The wrapper holds the file from here.
                    ComPtr<IOrcadFile> held = file.as<IOrcadFile>();
                    file = nullptr;
                    return new TOrcadFile(registry, std::move(held), name,
                                          kind == cOrcadKindDSN ? cPADSOrcadKindOrcadDesign : cPADSOrcadKindOrcadLibrary);
                }
            }
        }
        // Reached when the file has another kind, lacks IOrcadFile or was not made. orcadFile has
        // left its scope by now, and the PADS importer is asked next.
        GiveBackUnused(*orcad, file);
    }

    if (ComPtr<IImporterController> pads = FindController(registry, cPADSControllerName)) {
        IImporterFile* raw = nullptr;
        OleCheck(pads->CreateImporterFile(widePath, raw));
        ComPtr<IImporterFile> file = ComPtr<IImporterFile>::attach(raw);
        if (file) {
            if (ComPtr<IPADSFile> padsFile = file.as<IPADSFile>()) {
                // The preset is neither 0 nor 1, so an answer that leaves kind unwritten is
                // refused and not taken for a board.
                uint8_t kind = 0xFF;
                const HRESULT hr = padsFile->GetFileKind(kind);
                if (hr != S_OK) {
                    padsFile = nullptr;
                    GiveBackUnused(*pads, file);
                    OleCheck(hr);
                }
                if (kind == 0 || kind == 1) {
                    padsFile = nullptr;
                    const AnsiString name = BorrowedName(*pads, file);
                    ComPtr<IPADSFile> held = file.as<IPADSFile>();
                    file = nullptr;
                    // The importer's own numbers are turned into this plug-in's: 0 becomes 2
                    // (board) and 1 becomes 3 (library).
                    return new TPADSFile(registry, std::move(held), name,
                                         kind == 0 ? cPADSOrcadKindPADSBoard : cPADSOrcadKindPADSLibrary);
                }
            }
        }
        GiveBackUnused(*pads, file);
    }
    return nullptr;
}

TPADSOrcadFile* CreatePADSOrcadFile(const AnsiString& path) {
    ComPtr<IImporterRegistry> registry = GetImporterRegistry();
    return CreatePADSOrcadFile(registry.get(), path);
}

// ---------------------------------------------------------------------------
// Projects

bool TPADSOrcadProject::CanAddFile(TImporterFile* file) {
    // Files of another class are refused, then the base class has its say, and the one-design rule
    // comes last. A project that holds an OrCAD design still takes OrCAD libraries and PADS files
    // that the base accepts, but no second design. The loop does not leave out the candidate
    // itself, so a design the project already holds is refused too.
    auto* candidate = dynamic_cast<TPADSOrcadFile*>(file);
    if (!candidate || !TProject::CanAddFile(file)) return false;
    if (candidate->Kind != cPADSOrcadKindOrcadDesign) return true;
    for (int32_t i = 0; i < GetFileCount(); ++i) {
        auto* held = dynamic_cast<TPADSOrcadFile*>(GetFile(i));
        if (held && held->Kind == cPADSOrcadKindOrcadDesign) return false;
    }
    return true;
}

// Overridden so that projects made through this manager carry the rule in
// TPADSOrcadProject::CanAddFile.
TProject* TPADSOrcadProjectManager::CreateProject(const AnsiString& name) { return new TPADSOrcadProject(name); }

// ---------------------------------------------------------------------------
// The adapter manager

TAdaptedObjectManager& PADSOrcadImporterManager() {
    if (!gManager) throw Exception("The combined PADS and OrCAD importer is not started");
    return *gManager;
}

void StartPADSOrcadImporterManager() {
    // A second start keeps the running manager and its mappings.
    if (gManager) return;
    gManager = new TMappedAdaptedObjectManager;
    // gManager is set before this call, so the accessor handed over here as a template argument
    // already has a manager to return.
    MapLogReportAdapters<PADSOrcadImporterManager>(*gManager);
    gManager->Map<TImporterFile, TImporterFileAdapter>();
}

void StopPADSOrcadImporterManager() {
    // Deleting null does nothing, so a stop without a start passes. Setting null afterwards makes
    // the accessor raise instead of returning a freed object, and lets a later start make a new
    // manager.
    delete gManager;
    gManager = nullptr;
}
