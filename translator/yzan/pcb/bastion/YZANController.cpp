/*
 * Lets the host recognise a Y-ZAN file, list the documents its import will make and import it into
 * a project. The controller judges a file by the kind of the file object made for it, and wraps an
 * accepted file in a TYZANImporterFile. That object holds the plug-in's own file object, the
 * schematic loader's, or a reason for refusal, and passes analysis and import to the one it holds.
 * An import logs into its own report first, which is then copied to the host's section. The host
 * reaches importer files through the adapters of one object manager, which has to be set up before
 * any is created.
 */
#include "YZANController.h"

#include "YZANBoundLibraries.h"

#include "LogReport.h"
#include "RT_ClientServerInterface.h"
#include "RT_Workspace.h"
#include "SysUtils.h"
#include "YZANAdapters.h"
#include "YZANImport.h"
#include "YZANLogReport.h"
#include "YZANRecognise.h"
#include "YZANWizardForm.h"

namespace {

TMappedAdaptedObjectManager* gManager = nullptr;

// A netlist or an unknown kind gives the empty string, which CanImportFile takes as nothing to
// import. The other names have to match those the controller's constructor registers with
// AddDocKind.
const char* KindName(uint8_t docKind) {
    switch (docKind) {
        case eYZANSchematic: return "YZAN16_SCH";
        case eYZANPcb: return "YZAN16_PCB";
        case eYZANLibrary: return "YZAN16_LIA";
        default: return "";
    }
}

// Copies a Y-ZAN section's notes, passing lines and subsections into a
// section of the host's log.
void CopySection(const yzan::TLogReport& report, const yzan::TLogSection& from, ILogSection* to) {
    // Notes are copied without a filter; only the texts below have to pass the report's own.
    for (const AnsiString& note : from.Notes) OleCheck(to->AddNote(AnsiToWide(note)));
    for (const auto& text : from.Texts)
        if (report.Passes(*text)) OleCheck(to->AddText(text->Kind, AnsiToWide(text->Text)));
    for (const auto& child : from.Sections) {
        ComPtr<ILogSection> section =
            ComFetch<ILogSection>([&](ILogSection*& s) { return to->AddSection(AnsiToWide(child->Name), s); });
        // Without a section from the host, this child and everything below it are left out of the
        // copy.
        if (section) CopySection(report, *child, section.get());
    }
}

// The document kind of the file object that the plug-in's server makes for
// a file (for a schematic, the schematic loader's); the object goes back to
// the server at once. Without the server, the plug-in's own factory answers.
// -1 when no file object is made.
int DocKindOfFileObject(const WideString& fileName) {
    ComPtr<IYZANImporter_ServerInterface> server = GetYZANImporterServer();
    if (!server) {
        std::unique_ptr<TYZANAsciiFile> file = CreateYZANFileObject(WideToAnsiString(fileName));
        return file ? file->DocKind : -1;
    }
    IYZANImporter_AsciiFile* file = nullptr;
    OleCheck(server->ConstructAsciiFile(fileName, file));
    if (!file) return -1;
    uint8_t kind = 0;
    // Both results are kept and checked only at the end, because OleCheck throws and the file
    // object has to go back to the server first.
    const HRESULT hr = file->GetDocumentKind(kind);
    const HRESULT destroyed = server->DestroyAsciiFile(file);
    // The reference is given back here only when the pointer is still set after the server's call.
    if (file) file->Release();
    OleCheck(hr);
    OleCheck(destroyed);
    return kind;
}

// Adds the log and project-target interfaces to the framework's importer-file adapter. Outputs get
// their defaults before Guarded runs, so a call that fails inside it still leaves the host defined
// values.
class TYZANImporterFileAdapter : public TImporterFileAdapter, public IImporterFileLog, public IImporterFileProject {
public:
    using TImporterFileAdapter::TImporterFileAdapter;
    QUORIN_ADAPTER_INTERFACES(TImporterFileAdapter, IImporterFileLog, IImporterFileProject)

    HRESULT SaveLogToFile(const WideString& fileName, bool& saved) override {
        saved = false;
        return Guarded([&] { saved = ObjectAs<TYZANImporterFile>()->SaveLogToFile(WideToAnsiString(fileName)); });
    }
    HRESULT GetProjectTarget(WideString& folderName, WideString& projectName, bool& freeDocuments) override {
        folderName.clear();
        projectName.clear();
        freeDocuments = false;
        return Guarded([&] {
            AnsiString folder, project;
            // The names go into locals first, so the host's strings stay empty if ProjectTarget
            // throws.
            ObjectAs<TYZANImporterFile>()->ProjectTarget(folder, project, freeDocuments);
            folderName = AnsiToWide(folder);
            projectName = AnsiToWide(project);
        });
    }
};

}  // namespace

// May be called only between InitBastionObjectManager and FinalizeBastionObjectManager; outside
// that span there is no manager to refer to.
TAdaptedObjectManager& BastionObjectManager() { return *gManager; }

void InitBastionObjectManager() {
    // The manager is created before anything is mapped, and gManager is what BastionObjectManager,
    // handed to the log report's adapters below, returns.
    gManager = new TMappedAdaptedObjectManager;
    gManager->Map<TImporterFile, TImporterFileAdapter>();
    gManager->Map<TYZANImporterFile, TYZANImporterFileAdapter>();
    MapLogReportAdapters<BastionObjectManager>(*gManager);
}

void FinalizeBastionObjectManager() {
    delete gManager;
    gManager = nullptr;
}

// ---------------------------------------------------------------------------

TImporterController_YZANAscii::TImporterController_YZANAscii()
    : TImporterController("YZAN", "Y-ZAN Designs and Libraries Files") {
    AddDocKind("YZAN16_SCH", "Y-ZAN Schematics (*.SCH)");
    AddDocKind("YZAN16_PCB", "Y-ZAN PCB (*.PCB)");
    AddDocKind("YZAN16_LIA", "Y-ZAN Libraries (*.LIA, *.LIB)");
}

HRESULT TImporterController_YZANAscii::GetDocKindOfFile(const WideString& fileName, WideString& kind) {
    kind.clear();
    return SafeCall([&] {
        const AnsiString name = WideToAnsiString(fileName);
        const AnsiString extension = UpperCase(ExtractFileExt(name));
        // The extension is tested first and without regard to case, so no file object is made for
        // unrelated files: "amp.pcb" gives ".PCB" and goes on, "amp.txt" returns with an empty
        // kind.
        if (extension != ".SCH" && extension != ".PCB" && extension != ".LIA" && extension != ".LIB") return;
        const int docKind = DocKindOfFileObject(fileName);
        if (docKind >= 0) kind = AnsiToWide(KindName(static_cast<uint8_t>(docKind)));
    });
}

HRESULT TImporterController_YZANAscii::CanImportFile(const WideString& fileName, bool& result) {
    result = false;
    return SafeCall([&] {
        // Unlike GetDocKindOfFile, this does not look at the extension; the file object alone
        // decides.
        const int docKind = DocKindOfFileObject(fileName);
        result = docKind >= 0 && *KindName(static_cast<uint8_t>(docKind)) != '\0';
        // Taken so that the refusal can say why (see TYZANImporterFile::IsValid).
        if (!result) result = !YZANRefusalReason(WideToAnsiString(fileName)).empty();
    });
}

HRESULT TImporterController_YZANAscii::CreateImporterFile(const WideString& fileName, IImporterFile*& file) {
    file = nullptr;
    return SafeCall([&] {
        auto* created = new TYZANImporterFile(WideToAnsiString(fileName));
        // Refused is asked first because IsValid throws for a refused file. Such a file is still
        // handed out, so that the host's own call of IsValid receives the reason. A file that is
        // neither refused nor valid is deleted, and the caller's pointer stays null.
        if ((!created->Refused() && !created->IsValid()) || !BastionObjectManager().GetInterface(created, file))
            delete created;
    });
}

TCustomForm* TImporterController_YZANAscii::CreateWizardForm(int32_t mode) { return CreateYZANWizardForm(mode); }

HRESULT TImporterController_YZANAscii::ImportFile(const WideString& fileName) {
    return SafeCall([&] {
        std::unique_ptr<TImportOptionsFormPcb> wizard(CreateYZANWizardForm(1));
        if (!GetYZANImporterServer()) return;
        // The probe tells the list only; the wizard makes its own file object.
        const int kind = DocKindOfFileObject(fileName);
        const AnsiString name = WideToAnsiString(fileName);
        if (kind == eYZANSchematic || kind == eYZANPcb) wizard->AddDesignFile(name);
        else if (kind == eYZANLibrary) wizard->AddLibraryFile(name);
        // A netlist, or a file for which no object was made, matches neither branch above; with
        // both counts at 0 no dialog opens.
        if (wizard->DesignFileCount() + wizard->LibraryFileCount() > 0) wizard->ShowModal();
    });
}

// ---------------------------------------------------------------------------

TYZANImporterFile::TYZANImporterFile(const AnsiString& fileName)
    : TImporterFile(fileName), File(CreateYZANFileObject(fileName)) {
    // A netlist builds no document of its own on this road.
    if (File && File->DocKind == eYZANNetlist) File.reset();
    // A schematic design goes to the schematic loader when it is bound.
    const TYZANBoundLibraries* libraries = YZANBoundLibraries();
    // File is also null for a netlist dropped above, so the loader is asked about every file that
    // has no object of the plug-in's own. If it makes none either, the reason for refusal is
    // looked up below.
    if (!File && libraries && libraries->ConstructAsciiFile) {
        IYZANImporter_AsciiFile* raw = nullptr;
        const WideString wide = AnsiToWide(fileName);
        libraries->ConstructAsciiFile(&raw, wide.c_str());
        LoaderFile = ComPtr<IYZANImporter_AsciiFile>::attach(raw);
    }
    if (!File && !LoaderFile) Refusal = YZANRefusalReason(fileName);
}

void TYZANImporterFile::Analyze(IHandler_Status* status) {
    TImporterFile::Analyze(status);
    // The constructor sets at most one of LoaderFile and File, so the two branches never both have
    // work.
    if (LoaderFile) {
        OleCheck(LoaderFile->Analyze(status));
        int32_t count = 0;
        OleCheck(LoaderFile->GetItemCount(count));
        for (int32_t i = 0; i < count; ++i) {
            WideString item;
            OleCheck(LoaderFile->GetItem(i, item));
            AddMessage("Document " + WideToAnsiString(item));
        }
        return;
    }
    if (!File) return;
    File->Analyze(status);
    for (int32_t i = 0; i < File->Items.Count(); ++i) AddMessage("Document " + File->Items.Strings(i));
}

void TYZANImporterFile::Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& targetFolder,
                               IProject* project) {
    if (!File && !LoaderFile) return;
    Report = std::make_unique<yzan::TLogReport>(ProjectNameOf(project));
    yzan::TLogReport& report = *Report;
    // The file's outer section, as every project import names it.
    yzan::TLogSection* section = report.AddSection("Document - " + FileName);
    ComPtr<IYZANImporter_LogSection> log = YZANInterfaceOf<IYZANImporter_LogSection>(section);
    try {
        // The loader's failure comes back as a result; its reason is in the log.
        if (LoaderFile) OleCheck(LoaderFile->Import(status, log.get(), AnsiToWide(targetFolder), project));
        else File->Import(status, log.get(), targetFolder, project);
    } catch (const std::exception& e) {
        // Copied before the failure line is added, so that the host's section does not carry that
        // line twice.
        if (logSection) CopySection(report, *section, logSection);
        // The file's own ".LOG" says why; the caller logs the failure in its
        // section itself.
        section->AddText(cYZANLogError, AnsiString("Import failed: ") + e.what());
        throw;
    } catch (...) {
        // The same order for anything thrown that is not a std::exception; there is no message to
        // quote.
        if (logSection) CopySection(report, *section, logSection);
        section->AddText(cYZANLogError, "Import failed");
        throw;
    }
    if (logSection) CopySection(report, *section, logSection);
}

TYZANImporterFile::~TYZANImporterFile() {
    const TYZANBoundLibraries* libraries = YZANBoundLibraries();
    // Without the loader's destroy entry, the ComPtr member releases its reference itself when it
    // is destroyed. The libraries therefore have to stay registered for as long as importer files
    // with a loader's object exist.
    if (!LoaderFile || !libraries || !libraries->DestroyAsciiFile) return;
    // Detached so that the member does not release the object again after the loader has destroyed
    // it.
    IYZANImporter_AsciiFile* raw = LoaderFile.detach();
    libraries->DestroyAsciiFile(&raw);
}

void TYZANImporterFile::ProjectTarget(AnsiString& folderName, AnsiString& projectName, bool& freeDocuments) const {
    const AnsiString name = ExtractFileName(FileName);
    // A schematic held by the loader has no File and so counts as a design.
    const bool library = File && File->DocKind == eYZANLibrary;
    const AnsiString extension = DefaultExtension(library ? "INTEGRATEDLIBRARY" : "PCBPROJECT");
    folderName.clear();
    projectName.clear();
    freeDocuments = false;
    // A host without the kind leaves the choice to the caller.
    if (extension.empty()) return;
    // With "PrjPcb" as the host's extension, "amp.pcb" gives "amp.PrjPcb" both as project and as
    // folder; a library "parts.lia" keeps "parts.lia" as its folder.
    projectName = ChangeFileExt(name, "." + extension);
    // As the wizard imports a library: a folder named after the whole file
    // name, an integrated-library project, or for a database library the
    // free documents.
    folderName = library ? name : projectName;
    // Output types 1 and 2, for which the library's analysis lists an .MDB or .CSV file, go to the
    // free documents; 0 keeps the project.
    freeDocuments = library && File->ImporterOptions.OutputLibType != 0;
}

bool TYZANImporterFile::SaveLogToFile(const AnsiString& fileName) const {
    if (!Report) return false;
    try {
        // Only an Exception becomes false here; anything else thrown passes on to the caller.
        return Report->SaveToFile(fileName);
    } catch (const Exception&) {
        return false;
    }
}
