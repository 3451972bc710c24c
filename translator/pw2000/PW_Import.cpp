/*
 * Recognises Plexwrighter files, keeps the plug-in's saved options, and turns a recognised file
 * into an importer object. Its Import copies the options into a fresh TPlexwrighterDataModel,
 * starts a report and runs the matching entry operation. Preferences, adapter manager and icons
 * are plug-in-wide objects made and freed by their Start and Stop functions. Importer files copy
 * the preferences when they are constructed, so later changes do not reach them. The manager must
 * be started before an import, because StartReport asks it for an adapter, whereas missing
 * preferences are tolerated.
 */
#include "PW_Import.h"

#include <filesystem>
#include <memory>

#include "DocIconManager.h"
#include "IniFiles.h"
#include "LogReport.h"
#include "PW_DataModel.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Runtime.h"
#include "RT_Workspace.h"
#include "Registry.h"
#include "Rt_Param.h"
#include "SysUtils.h"
#include "WinFiles.h"

namespace {

// Null before StartPW2000Preferences and after StopPW2000Preferences, so users have to test it.
TPW2000ImporterPreference* gPreferences = nullptr;
TMappedAdaptedObjectManager* gManager = nullptr;
// A plain pointer: the library's shut-down frees it, and a static object
// would already be gone by then (static destructors run first at exit).
TDocIconManager* gIcons = nullptr;

// A folder with its trailing delimiter; an empty folder stays empty (it
// means "beside the project").
AnsiString FolderOf(const AnsiString& folder) { return folder.empty() ? folder : IncludeTrailingPathDelimiter(folder); }

// The library named name ("DEVICE.LIB", "USER.LIB", letter case aside)
// beside file; empty when its folder holds none.
AnsiString LibraryBeside(const AnsiString& file, const char* name) {
    // With the error code, a folder that cannot be opened gives an empty iteration instead of an
    // exception, and the library counts as not found.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(file.c_str()).parent_path();
    // A bare file name such as "AMP.CKT" has no parent folder; the current folder is searched
    // then.
    for (const auto& e : std::filesystem::directory_iterator(folder.empty() ? "." : folder, error))
        if (SameText(e.path().filename().string(), name) && e.is_regular_file(error)) return e.path().string();
    return AnsiString();
}

// The paths of the two libraries a circuit is read with: the preferences',
// else (nothing set up, as on a command line) the libraries beside it.
void TakeLibrariesBeside(const AnsiString& file, AnsiString& deviceLib, AnsiString& userLib) {
    // Each path is filled in on its own, and one that is already set is kept without checking that
    // its file exists.
    if (deviceLib.empty()) deviceLib = LibraryBeside(file, "DEVICE.LIB");
    if (userLib.empty()) userLib = LibraryBeside(file, "USER.LIB");
}

bool HasExtension(const AnsiString& path, const char* extension) {
    return SameText(ExtractFileExt(path), extension);
}

// Writes every line into two sections: the caller's and the file's own.
class TTeeLogSection final : public ILogSection, public ComRefCount {
public:
    // The first section may be null, as when the caller passes no log; the second must not be,
    // since the methods call it without a test.
    TTeeLogSection(ILogSection* first, ILogSection* second) : first_(first), second_(second) {}
    QUORIN_IUNKNOWN_IMPL(ILogSection)

    HRESULT GetLogReport(ILogReport*& report) override {
        report = nullptr;
        // The caller's report takes precedence; the file's own is given only when there is no
        // caller's section.
        return first_ ? first_->GetLogReport(report) : second_->GetLogReport(report);
    }
    HRESULT AddSection(const WideString& name, ILogSection*& section) override {
        section = nullptr;
        return SafeCall([&] {
            ComPtr<ILogSection> a, b;
            if (first_) a = ComFetch<ILogSection>([&](ILogSection*& r) { return first_->AddSection(name, r); });
            b = ComFetch<ILogSection>([&](ILogSection*& r) { return second_->AddSection(name, r); });
            // A subsection is again a pair, so lines written to it at any depth still reach both
            // logs. The AddRef is the reference the caller receives with the out pointer and has
            // to release.
            section = new TTeeLogSection(a.get(), b.get());
            section->AddRef();
        });
    }
    HRESULT AddText(uint8_t kind, const WideString& text) override {
        // The result of the caller's section is dropped: what is returned tells only whether the
        // file's own section took the line.
        if (first_) first_->AddText(kind, text);
        return second_->AddText(kind, text);
    }
    HRESULT AddNote(const WideString& text) override {
        if (first_) first_->AddNote(text);
        return second_->AddNote(text);
    }

private:
    ComPtr<ILogSection> first_;
    ComPtr<ILogSection> second_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Options and preferences

void TPW2000ImporterOption::AssignTo(TPW2000ImporterOption& target) const {
    // Copies field by field, so a new option has to be added here as well as in SetDefaults,
    // LoadFromIni and SaveToIni.
    if (&target == this) return;
    target.DeviceLibPath = DeviceLibPath;
    target.UserLibPath = UserLibPath;
    target.ModelPath = ModelPath;
    target.ImportDeviceLib = ImportDeviceLib;
    target.ImportUserLib = ImportUserLib;
    target.ImportModel = ImportModel;
    target.ZYPLibPath = ZYPLibPath;
    target.ZYPModelPath = ZYPModelPath;
}

void TPW2000ImporterOption::SetDefaults() {
    DeviceLibPath.clear();
    UserLibPath.clear();
    ModelPath.clear();
    ImportDeviceLib = ImportUserLib = ImportModel = true;
    ZYPLibPath.clear();
    ZYPModelPath.clear();
}

// The fallback values equal those of SetDefaults, empty paths and true switches, so a store
// without entries loads as the defaults.
void TPW2000ImporterOption::LoadFromIni(TCustomIniFile& ini) {
    const AnsiString s = cPW2000ImporterSection;
    DeviceLibPath = ini.ReadString(s, "PW2000DeviceLibPath", "");
    UserLibPath = ini.ReadString(s, "PW2000UserLibPath", "");
    ModelPath = ini.ReadString(s, "PW2000ModelPath", "");
    ImportDeviceLib = ini.ReadBool(s, "ImportDeviceLib", true);
    ImportUserLib = ini.ReadBool(s, "ImportUserLib", true);
    ImportModel = ini.ReadBool(s, "ImportModel", true);
    ZYPLibPath = ini.ReadString(s, "ZYPLibPath", "");
    ZYPModelPath = ini.ReadString(s, "ZYPModelPath", "");
}

// The key names must stay the same as in LoadFromIni; a name changed on one side only would make
// that option fall back to its default at the next load.
void TPW2000ImporterOption::SaveToIni(TCustomIniFile& ini) const {
    const AnsiString s = cPW2000ImporterSection;
    ini.WriteString(s, "PW2000DeviceLibPath", DeviceLibPath);
    ini.WriteString(s, "PW2000UserLibPath", UserLibPath);
    ini.WriteString(s, "PW2000ModelPath", ModelPath);
    ini.WriteBool(s, "ImportDeviceLib", ImportDeviceLib);
    ini.WriteBool(s, "ImportUserLib", ImportUserLib);
    ini.WriteBool(s, "ImportModel", ImportModel);
    ini.WriteString(s, "ZYPLibPath", ZYPLibPath);
    ini.WriteString(s, "ZYPModelPath", ZYPModelPath);
}

// The report options are owned through a plain pointer, which the destructor deletes.
TPW2000ImporterPreference::TPW2000ImporterPreference() : ReportOption(new TLogReportOption) {}

TPW2000ImporterPreference::~TPW2000ImporterPreference() { delete ReportOption; }

void TPW2000ImporterPreference::LoadFromIni(TCustomIniFile& ini) {
    ReportOption->LoadFromIni(ini);
    Option.LoadFromIni(ini);
}

void TPW2000ImporterPreference::SaveToIni(TCustomIniFile& ini) const {
    ReportOption->SaveToIni(ini);
    Option.SaveToIni(ini);
}

void TPW2000ImporterPreference::LoadFromRegistry() {
    TRegistryIniFile ini(PW2000PreferenceKey());
    LoadFromIni(ini);
}

void TPW2000ImporterPreference::SaveToRegistry() const {
    TRegistryIniFile ini(PW2000PreferenceKey());
    SaveToIni(ini);
}

AnsiString PW2000PreferenceKey() {
    return GetVantorConsoleRegistryKey() + "\\Preferences\\" + "Importer_PW2000" + "\\Preferences";
}

TPW2000ImporterPreference* PW2000Preferences() { return gPreferences; }

// A second call keeps the existing object with any changes made to it, and does not read the store
// again.
void StartPW2000Preferences() {
    if (gPreferences) return;
    gPreferences = new TPW2000ImporterPreference;
    try {
        gPreferences->LoadFromRegistry();
    } catch (const Exception&) {
        // A store that cannot be read leaves the defaults.
    }
}

// Saves before it deletes, and deletes even when saving throws an Exception. Setting the pointer
// to null lets a later start load afresh.
void StopPW2000Preferences() {
    if (!gPreferences) return;
    try {
        gPreferences->SaveToRegistry();
    } catch (const Exception&) {
        // Nothing to tell at unload; the store keeps its last values.
    }
    delete gPreferences;
    gPreferences = nullptr;
}

// ---------------------------------------------------------------------------
// Recognition

bool IsPW2000CircuitFile(const AnsiString& path) {
    // Extension and existence are tested first, so files of other types are never opened. The
    // model lives only for this test; its library readers stay unopened.
    if (!HasExtension(path, ".CKT") || !FileExists(path)) return false;
    TPlexwrighterDataModel model;
    model.CircuitFilePath = path;
    return model.IsTextCircuit();
}

// User and device libraries share the extension ".LIB"; only the header check tells them apart.
bool IsPW2000UserLibFile(const AnsiString& path) {
    if (!HasExtension(path, ".LIB") || !FileExists(path)) return false;
    TPlexwrighterDataModel model;
    model.UserLibPath = path;
    return model.IsUserLibrary();
}

bool IsPW2000DeviceLibFile(const AnsiString& path) {
    if (!HasExtension(path, ".LIB") || !FileExists(path)) return false;
    TPlexwrighterDataModel model;
    model.DeviceLibPath = path;
    return model.IsDeviceLibrary();
}

// Tries the kinds in turn and returns the first that fits, or null. Each test opens the file anew
// with its own model. The caller owns the returned object.
TPW2000File* CreatePW2000File(const AnsiString& path) {
    if (IsPW2000CircuitFile(path)) return new TPW2000CKTFile(path);
    if (IsPW2000UserLibFile(path)) return new TPW2000UserLibFile(path);
    if (IsPW2000DeviceLibFile(path)) return new TPW2000DevLibFile(path);
    return nullptr;
}

// These names must match the kinds that TImporterController_PW registers in its constructor.
AnsiString PW2000DocKindName(uint8_t kind) {
    switch (kind) {
        case cPW2000KindCircuit: return "PW2000_CKT";
        case cPW2000KindUserLib: return "PW2000_LIB";
        case cPW2000KindDeviceLib: return "PW2000_DEVLIB";
        default: return AnsiString();
    }
}

// Both parameters are required, and the type is compared exactly, so "ckt" is refused. "LIB"
// stands for a user library here; a device library gives false.
bool ValidatePW2000(const char* parameters) {
    if (!parameters) return false;
    AnsiString fileName, fileType;
    GetParameterFromString(parameters, "FileName", fileName);
    GetParameterFromString(parameters, "FileType", fileType);
    if (fileName.empty() || fileType.empty() || !FileExists(fileName)) return false;
    if (fileType == "CKT") return IsPW2000CircuitFile(fileName);
    if (fileType == "LIB") return IsPW2000UserLibFile(fileName);
    return false;
}

// ---------------------------------------------------------------------------
// Importer files

TPW2000File::TPW2000File(const AnsiString& fileName, uint8_t kind) : TImporterFile(fileName), Kind(kind) {
    // Runs before the constructors of the derived classes, which can then put their own file's
    // path over the copied one.
    if (gPreferences) gPreferences->Option.AssignTo(Option);
}

TPW2000File::~TPW2000File() = default;

// Makes a new report for each import, replacing the last one, and returns the section to write to.
// Without a project the report's name is empty.
ComPtr<ILogSection> TPW2000File::StartReport(ILogSection* logSection, IProject* project) {
    WideString projectFile;
    if (project) project->GetProjectFileName(projectFile);
    Report = std::make_unique<TLogReport>(ExtractFileName(WideToAnsiString(projectFile)));
    if (gPreferences) gPreferences->ReportOption->AssignTo(*Report->Option);
    ComPtr<ILogSection> own;
    // Without an own section the import logs to the caller's section alone, which may be null;
    // hence the test in the exception handler of TPW2000CKTFile::Import.
    if (!PW2000ImporterManager().GetInterface(Report->AddSection("Document - " + FileName), own)) return ComPtr<ILogSection>(logSection);
    return ComPtr<ILogSection>(new TTeeLogSection(logSection, own.get()));
}

// The report exists only once an import has started one; before that there is nothing to save and
// the answer is false.
bool TPW2000File::SaveLogToFile(const AnsiString& fileName) const {
    if (!Report) return false;
    try {
        return Report->SaveToFile(fileName);
    } catch (const Exception&) {
        return false;
    }
}

// Looks at the file again, so one that was deleted or changed since this object was made is
// noticed.
bool TPW2000File::IsValid() {
    switch (Kind) {
        case cPW2000KindCircuit: return IsPW2000CircuitFile(FileName);
        case cPW2000KindUserLib: return IsPW2000UserLibFile(FileName);
        case cPW2000KindDeviceLib: return IsPW2000DeviceLibFile(FileName);
        default: return false;
    }
}

void TPW2000CKTFile::Analyze(IHandler_Status* status) {
    TImporterFile::Analyze(status);
    AnsiString extension = "SchDoc";
    if (ComPtr<IClient> client = GetClient()) {
        WideString e;
        if (SUCCEEDED(client->GetDefaultExtension(u"SCH", e)) && !e.empty()) extension = WideToAnsiString(e);
    }
    // The sheet extension is appended to the full file name, not exchanged for the old one:
    // "AMP.CKT" is announced as "AMP.CKT.SchDoc" when the client names no other extension.
    AddMessage(ExtractFileName(FileName) + "." + extension);
}

void TPW2000CKTFile::Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& folder,
                           IProject* project) {
    auto model = std::make_unique<TPlexwrighterDataModel>();
    model->CircuitFilePath = FileName;
    model->CircuitImport = true;
    model->LibraryImport = false;
    model->UseLoadedDevices = true;
    model->LibraryMode = false;
    model->DeviceLibPath = Option.DeviceLibPath;
    model->UserLibPath = Option.UserLibPath;
    // Must follow the two assignments above, as it fills only the paths the options left empty.
    TakeLibrariesBeside(FileName, model->DeviceLibPath, model->UserLibPath);
    model->ImportDeviceLib = Option.ImportDeviceLib;
    model->ImportUserLib = Option.ImportUserLib;
    model->ImportModels = Option.ImportModel;
    model->ModelsFolder = FolderOf(Option.ModelPath);
    model->LibraryOutputFolder = FolderOf(Option.ZYPLibPath);
    model->ModelOutputFolder = FolderOf(Option.ZYPModelPath);
    ComPtr<ILogSection> section = StartReport(logSection, project);
    bool imported = false;
    try {
        imported = model->ImportCircuit(false, status, project, folder, section.get());
    } catch (const std::exception& e) {
        if (section) section->AddText(cLogError, AnsiToWide(AnsiString("Exception thrown: ") + e.what()));
        // Thrown again with the file's name in front; the log has the bare text already, written
        // while the section is still at hand.
        throw Exception("the circuit " + FileName + " was not imported: " + e.what());
    }
    // A circuit that failed, or wrote no sheet, is no imported circuit.
    if (!imported) throw Exception("the circuit " + FileName + " was not imported (its log says why)");
    if (model->Circuits.empty())
        throw Exception("the circuit " + FileName + " places no device: no sheet was written");
}

// A library file imports the file it was made for: its own kind's path is
// the file, the other library still comes from the preferences.
TPW2000UserLibFile::TPW2000UserLibFile(const AnsiString& fileName) : TPW2000File(fileName, cPW2000KindUserLib) {
    Option.UserLibPath = fileName;
}

TPW2000DevLibFile::TPW2000DevLibFile(const AnsiString& fileName) : TPW2000File(fileName, cPW2000KindDeviceLib) {
    Option.DeviceLibPath = fileName;
}

void TPW2000File::ImportLibrary(IHandler_Status* status, ILogSection* logSection, const AnsiString& folder,
                                IProject* project) {
    auto model = std::make_unique<TPlexwrighterDataModel>();
    model->CircuitImport = false;
    model->LibraryImport = true;
    model->UseLoadedDevices = false;
    model->LibraryMode = true;
    model->DeviceLibPath = Option.DeviceLibPath;
    model->UserLibPath = Option.UserLibPath;
    // Both library paths are passed on, but only the library of this file's own kind can be marked
    // for import, and only if its option is on.
    model->ImportDeviceLib = Kind == cPW2000KindDeviceLib && Option.ImportDeviceLib;
    model->ImportUserLib = Kind == cPW2000KindUserLib && Option.ImportUserLib;
    model->ImportModels = Option.ImportModel;
    model->ModelsFolder = FolderOf(Option.ModelPath);
    model->LibraryOutputFolder = FolderOf(Option.ZYPLibPath);
    model->ModelOutputFolder = FolderOf(Option.ZYPModelPath);
    ComPtr<ILogSection> section = StartReport(logSection, project);
    model->ImportLibraries(false, status, project, folder, section.get());
}

void TPW2000UserLibFile::Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& folder,
                                IProject* project) {
    ImportLibrary(status, logSection, folder, project);
}

void TPW2000DevLibFile::Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& folder,
                               IProject* project) {
    ImportLibrary(status, logSection, folder, project);
}

// ---------------------------------------------------------------------------
// Adapters and icons

namespace {

// The files write their own report: the host's command saves it as the ".LOG".
class TPW2000FileAdapter : public TImporterFileAdapter, public IImporterFileLog {
public:
    using TImporterFileAdapter::TImporterFileAdapter;
    QUORIN_ADAPTER_INTERFACES(TImporterFileAdapter, IImporterFileLog)

    HRESULT SaveLogToFile(const WideString& fileName, bool& saved) override {
        // Set first, so a call that fails inside Guarded reports that nothing was saved.
        saved = false;
        return Guarded([&] { saved = ObjectAs<TPW2000File>()->SaveLogToFile(WideToAnsiString(fileName)); });
    }
};

}  // namespace

// Throws instead of returning null, because a reference cannot stand for a manager that was not
// started.
TAdaptedObjectManager& PW2000ImporterManager() {
    if (!gManager) throw Exception("The Plexwrighter importer is not started");
    return *gManager;
}

void StartPW2000ImporterManager() {
    if (gManager) return;
    gManager = new TMappedAdaptedObjectManager;
    MapLogReportAdapters<PW2000ImporterManager>(*gManager);
    gManager->Map<TImporterFile, TImporterFileAdapter>();
    // Files of this importer get an adapter that also offers IImporterFileLog, through which the
    // host reaches SaveLogToFile.
    gManager->Map<TPW2000File, TPW2000FileAdapter>();
}

// Works without a start and when called twice, since deleting a null pointer does nothing.
void StopPW2000ImporterManager() {
    delete gManager;
    gManager = nullptr;
}

void StartPW2000DocIcons() {
    if (!gIcons) gIcons = new TDocIconManager;
    // Safe to repeat on a second start: RegisterDocKindIcon passes over kinds that already have an
    // index.
    for (const char* kind : {"PCBPROJECT", "SCH", "PW2000_CKT"}) RegisterDocKindIcon(kind);
}

void StopPW2000DocIcons() {
    delete gIcons;
    gIcons = nullptr;
}

void RegisterDocKindIcon(const AnsiString& kind) {
    // An index of 0 or more means the kind is registered; adding it again is avoided.
    if (!gIcons || gIcons->GetKindImageIndex(kind) >= 0) return;
    // Only the circuit kind brings its own bitmap from the buttons folder; other kinds are added
    // with an empty file name.
    gIcons->AddIcon(kind, SameText(kind, "PW2000_CKT") ? GetButtonsFolder() + "PWCKT.bmp" : AnsiString());
}

// The answer is -1 while the icons are not started, which RegisterDocKindIcon also reads as "no
// icon".
int32_t GetDocKindIconIndex(const AnsiString& kind) { return gIcons ? gIcons->GetKindImageIndex(kind) : -1; }

TDocIconManager* PW2000DocIcons() { return gIcons; }

int32_t PW2000PathIconIndex(const AnsiString& path) {
    if (!gIcons) return -1;
    // Decided by the extension alone, without opening the file, so any ".CKT" file gets the
    // circuit icon whether or not it could be imported.
    if (SameText(ExtractFileExt(path), ".CKT")) return gIcons->GetKindImageIndex("PW2000_CKT");
    return gIcons->GetImageIndex(path);
}
