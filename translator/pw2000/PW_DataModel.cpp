/*
 * Runs one import, from opening the files to building the result. An entry operation installs the
 * shared context, settles the library paths, opens the readers and loads the libraries; a circuit
 * import then also reads the circuit text and writes the simulation settings before it builds.
 * Steps return numeric codes with 0 for success, and ReportError passes a code to the object it
 * belongs to for logging. The recognition tests use the same readers but install no context, so
 * PWLog and PWSetStatus stay silent there.
 */
#include "PW_DataModel.h"
#include "PW_SetupDialog.h"

#include "PW_Circuit.h"
#include "PW_Library.h"
#include "SpiceOptions.h"
#include "SimSettings.h"
#include "RT_Workspace.h"
#include "SysUtils.h"

namespace {

TPWImportContext gContext;

// Holds the import context while an entry operation runs and clears it on
// every way out. Numbers are read with '.' whatever the process locale
// (the readers never consult it), so there is no separator to switch.
class TContextScope {
public:
    TContextScope(IHandler_Status* status, ILogSection* logSection, const AnsiString& outputFolder, IProject* project) {
        gContext.Status = ComPtr<IHandler_Status>(status);
        gContext.LogSection = ComPtr<ILogSection>(logSection);
        // Empty must stay empty: ImportCircuit takes it to mean the project's own folder.
        gContext.OutputFolder = outputFolder.empty() ? outputFolder : IncludeTrailingPathDelimiter(outputFolder);
        gContext.Project = ComPtr<IProject>(project);
    }
    // This drops the held interface references and empties the context instead of restoring an
    // earlier one, so a nested scope would leave the outer operation without status and log.
    ~TContextScope() { gContext = TPWImportContext(); }
    TContextScope(const TContextScope&) = delete;
    TContextScope& operator=(const TContextScope&) = delete;
};

}  // namespace

TPWImportContext& ImportContext() { return gContext; }

void PWSetStatus(int32_t line, const AnsiString& text) {
    IHandler_Status* status = gContext.Status.get();
    if (!status) return;
    const WideString t = AnsiToWide(text);
    if (line == 1) status->SetText1(t);
    else if (line == 2) status->SetText2(t);
    else status->SetText3(t);
}

void PWLog(uint8_t level, const AnsiString& text) {
    if (ILogSection* section = gContext.LogSection.get()) section->AddText(level, AnsiToWide(text));
}

AnsiString TargetProjectFileName() {
    if (!gContext.Project) return AnsiString();
    WideString path;
    if (FAILED(gContext.Project->GetProjectFileName(path))) return AnsiString();
    return WideToAnsiString(path);
}

// Library receives this model while the members declared after it, such as Circuits and the
// readers, do not exist yet, so its constructor must not touch them.
TPlexwrighterDataModel::TPlexwrighterDataModel()
    : TPlexwrighterObject(nullptr, cPWKindDataModel),
      Library(std::make_unique<TPlexwrighterLibrary>(this)),
      Analyses(std::make_unique<TBaseQelSimNetlistSettings>()),
      SpiceOptions(std::make_unique<TSpiceOptions>()) {
    SpiceOptions->Reset();
}

TPlexwrighterDataModel::~TPlexwrighterDataModel() {
    // Circuits refer to the library's devices: they go first.
    Circuits.clear();
}

// A loaded reader is rewound and used again, so each user starts at the first line; one that
// failed to load is replaced by a new attempt.
bool TPlexwrighterDataModel::OpenCircuitReader() {
    if (CircuitReader && CircuitReader->Loaded) {
        CircuitReader->Rewind();
        return true;
    }
    CircuitReader = std::make_unique<TTextFileReader>(CircuitFilePath, cFileCodeCircuit);
    return CircuitReader->Open();
}

// The file is opened once per model, with the path set at that moment; a later path change has no
// effect. False is also returned when a reader already exists, so callers go by its Loaded flag or
// by the code of LoadLibraries.
bool TPlexwrighterDataModel::OpenDeviceLibReader() {
    if (DeviceLibReader) return false;
    DeviceLibReader = std::make_unique<TBinaryFileReader>(DeviceLibPath, cFileCodeDeviceLib);
    return DeviceLibReader->Open();
}

bool TPlexwrighterDataModel::OpenUserLibReader() {
    if (UserLibReader) return false;
    UserLibReader = std::make_unique<TBinaryFileReader>(UserLibPath, cFileCodeUserLib);
    return UserLibReader->Open();
}

bool TPlexwrighterDataModel::HasLoadedDevices() const { return Library && !Library->Devices.empty(); }

void TPlexwrighterDataModel::ReportError(uint8_t code, TPlexwrighterObject* object) {
    if (code == 0) return;
    if (object && object->Kind == cPWKindLibrary) {
        static_cast<TPlexwrighterLibrary*>(object)->ReportError(code);
        return;
    }
    if (object && object->Kind == cPWKindCircuit) {
        static_cast<TPlexwrighterCircuit*>(object)->ReportError(code, nullptr);
        return;
    }
    if (!object && code == 123) {
        PWLog(cLogError, "Cannot create simulation .CFG setup file: " + ErrorDetailText + " ");
        return;
    }
    PWLog(cLogError, AnsiString());
}

bool TPlexwrighterDataModel::ImportLibraries(bool askForSetup, IHandler_Status* status, IProject* project,
                                             const AnsiString& outputFolder, ILogSection* logSection) {
    TContextScope scope(status, logSection, outputFolder, project);
    if (!Library) {
        PWLog(cLogError, "Unable to create a Library object for loading DEVICE.LIB & USER.LIB");
        return false;
    }
    // The dialog must come before the readers are opened, because they take their paths when
    // created. Cancelling it ends the import with nothing read.
    if (askForSetup && !ShowLibrariesSetupDialog(*this, LibraryMode, UserLibPath)) return false;
    OpenDeviceLibReader();
    OpenUserLibReader();
    const uint8_t loaded = Library->LoadLibraries();
    ReportError(loaded, Library.get());
    // Code 4 is logged but does not stop the import; any other code except 0 does.
    if (loaded != 0 && loaded != 4) return false;
    const uint8_t built = Library->Build();
    // When BuildResultReported is set the code is not reported again, which would log the same
    // result twice.
    if (!Library->BuildResultReported) ReportError(built, Library.get());
    return built == 0;
}

bool TPlexwrighterDataModel::ImportCircuit(bool askForSetup, IHandler_Status* status, IProject* project,
                                           const AnsiString& outputFolder, ILogSection* logSection) {
    TContextScope scope(status, logSection, outputFolder, project);
    if (!Library) {
        PWLog(cLogError, "Unable to create a Library object for loading DEVICE.LIB & USER.LIB");
        return false;
    }
    if (askForSetup && !ShowLibrariesSetupDialog(*this, LibraryMode, UserLibPath)) return false;
    OpenDeviceLibReader();
    OpenUserLibReader();
    const uint8_t loaded = Library->LoadLibraries();
    ReportError(loaded, Library.get());
    if (loaded != 0 && loaded != 4) return false;
    if (!OpenCircuitReader()) {
        PWLog(cLogError, "Unable to read the circuit file " + CircuitFilePath);
        return false;
    }
    const AnsiString projectFile = TargetProjectFileName();
    if (projectFile.empty()) {
        PWLog(cLogError, "The target project is required for the simulation settings file; none is written");
        // A missing project does not end the import: the circuit is still read and built.
        SimulationSettingsPath.clear();
    } else {
        // The settings file takes the project's name. Project "C:\Work\Amp.prj" with no output
        // folder gives "C:\Work\Amp.cfg"; with output folder "D:\Out\" it gives "D:\Out\Amp.cfg".
        SimulationSettingsPath = IncludeTrailingPathDelimiter(gContext.OutputFolder.empty() ? ExtractFilePath(projectFile)
                                                                                            : gContext.OutputFolder) +
                                 ChangeFileExt(ExtractFileName(projectFile), ".cfg");
    }
    if (ReadCircuitFile() != 0) return false;
    // A failure here is logged only; the sheets are built all the same.
    ReportError(WriteSimulationSetup(), nullptr);
    return Build() == 0;
}

uint8_t TPlexwrighterDataModel::ReadCircuitFile() {
    if (!CircuitReader || !CircuitReader->Loaded) return 53;
    const AnsiString circuitName = ChangeFileExt(ExtractFileName(CircuitFilePath), "");
    if (const uint8_t code = ReadCircuitHeader()) {
        PWLog(cLogError, CircuitErrorMessage(code, circuitName, CircuitReader.get()));
        return code;
    }
    AnsiString line;
    CircuitReader->ReadLine(line);
    const std::vector<AnsiString> count = IsValidLine(line) ? LineFields(line) : std::vector<AnsiString>();
    const int32_t devices = count.empty() ? cInvalidInteger : TextToInteger(count[0]);
    // A count of zero or less is a success that adds no circuit. TPW2000CKTFile::Import notices
    // the empty Circuits list afterwards and reports that no sheet was written.
    if (devices <= 0) return 0;
    // The circuit joins the list before its text is read, so it stays there even when reading
    // fails.
    Circuits.push_back(std::make_unique<TPlexwrighterCircuit>(this));
    TPlexwrighterCircuit* c = Circuits.back().get();
    c->Name = circuitName;
    c->DeviceCount = devices;
    const uint8_t code = c->ReadCircuitText(CircuitReader.get());
    c->ReportError(code, CircuitReader.get());
    if (code == 0 && Circuits.size() > 1) SheetsToNetlist = 1;
    return code;
}

// Accepts a file whose first line is the signature, letter case aside, and whose second line is a
// version of at least 5: "5.5" passes, "4.9" does not.
bool TPlexwrighterDataModel::IsTextCircuit() {
    if (!OpenCircuitReader()) return false;
    AnsiString line;
    CircuitReader->ReadLine(line);
    if (!IsValidLine(line) || !SameText(line, "Plexwrighter Text")) return false;
    CircuitReader->ReadLine(line);
    if (!IsValidLine(line)) return false;
    const double version = TextToFloat(line);
    return version != cInvalidFloat && version >= 5;
}

bool TPlexwrighterDataModel::IsUserLibrary() {
    OpenUserLibReader();
    // The Loaded test has to stand before CheckHeader, so that no header is checked on a file that
    // could not be opened.
    return UserLibReader && UserLibReader->Loaded && Library->CheckHeader(cUserLibHeaderWord) == 0;
}

bool TPlexwrighterDataModel::IsDeviceLibrary() {
    OpenDeviceLibReader();
    return DeviceLibReader && DeviceLibReader->Loaded && Library->CheckHeader(cDeviceLibSelector) == 0;
}
