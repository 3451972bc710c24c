// The root of one Plexwrighter import: its paths, options and format
// versions, its readers and library, the entry operations the importer files
// call, and the import context every object of the import reports to.
//
// The import context (status handler, log section, output folder, target
// project) is held once for the plug-in while an entry operation runs: one
// import at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "ComBase.h"
#include "PW_LibraryComponent.h"
#include "PW_Types.h"
#include "RT_Importer.h"
#include "WinStrings.h"

class TPlexwrighterLibrary;
class TPlexwrighterCircuit;
class TBaseQelSimNetlistSettings;
class TSpiceOptions;
struct IProject;

struct TPWImportContext {
    ComPtr<IHandler_Status> Status;
    ComPtr<ILogSection> LogSection;
    AnsiString OutputFolder;  // with a trailing delimiter
    ComPtr<IProject> Project;
};

// The context of the running import (empty between imports).
TPWImportContext& ImportContext();
// Status and log helpers that do nothing without a context.
void PWSetStatus(int32_t line, const AnsiString& text);
void PWLog(uint8_t level, const AnsiString& text);
// The target project's file path, empty without one.
AnsiString TargetProjectFileName();

class TPlexwrighterDataModel : public TPlexwrighterObject {
public:
    TPlexwrighterDataModel();
    ~TPlexwrighterDataModel() override;

    bool OpenCircuitReader();
    bool OpenDeviceLibReader();
    bool OpenUserLibReader();
    bool HasLoadedDevices() const;
    // Code 0 logs nothing; a library object logs through the library table.
    void ReportError(uint8_t code, TPlexwrighterObject* object);

    // Entry operations.
    bool ImportCircuit(bool askForSetup, IHandler_Status* status, IProject* project, const AnsiString& outputFolder,
                       ILogSection* logSection);
    bool ImportLibraries(bool askForSetup, IHandler_Status* status, IProject* project, const AnsiString& outputFolder,
                         ILogSection* logSection);
    bool IsTextCircuit();
    bool IsUserLibrary();
    bool IsDeviceLibrary();

    uint8_t ReadCircuitHeader();
    // The header, the device count and the circuit of the open circuit
    // reader; the failing code is logged.
    uint8_t ReadCircuitFile();
    uint8_t WriteSimulationSetup();
    void SetProjectNetlistOptions(bool singleSheet);
    uint8_t Build() override;
    // A sheet file name not used yet by this import nor present in the
    // output folder: the cleaned name, else "name_1", "name_2", ...
    AnsiString UniqueSheetName(const AnsiString& name);
    // The host's extension of sheets ("SchDoc" without a client).
    AnsiString SheetExtension() const;
    // A host library the placement opened; closed when the build ends.
    void NoteOpenedLibrary(const AnsiString& path);
    std::set<AnsiString> OpenedLibraries;

    uint8_t FormatFlag = 0;
    double CircuitFormatVersion = 0;
    int32_t BinaryFormatVersion = 11;
    AnsiString DeviceLibPath = "DEVICE.LIB";
    AnsiString UserLibPath = "USER.LIB";
    AnsiString ModelsFolder;
    bool ImportDeviceLib = false;
    bool ImportUserLib = false;
    bool ImportModels = true;
    bool UseLoadedDevices = false;
    AnsiString CircuitFilePath;
    bool LibraryMode = false;
    int32_t HeaderInteger = 0;
    AnsiString HeaderTexts[5];
    int32_t HeaderValue = 0;
    double HeaderNumbers[4] = {0, 0, 0, 0};
    int32_t GearOrder = 2;
    int32_t SetupWords[5] = {0, 0, 0, 0, 0};  // the fifth is the setup level
    AnsiString DVCC = "5.000 V";
    AnsiString DVDD = "5.000 V";
    AnsiString SpiceReferenceNode = "GND";
    AnsiString SimulationSettingsPath;
    uint8_t SheetsToNetlist = 0;
    bool KeepLastSetup = true;
    uint8_t AnalysisDataSavedIndex = 0;
    std::set<AnsiString> ProbeVariables;
    AnsiString LibraryOutputFolder;
    AnsiString ModelOutputFolder;
    bool CircuitImport = false;
    bool LibraryImport = false;

    std::unique_ptr<TPlexwrighterLibrary> Library;
    std::unique_ptr<TBaseQelSimNetlistSettings> Analyses;
    std::unique_ptr<TSpiceOptions> SpiceOptions;  // the circuit's, from its defaults
    std::vector<std::unique_ptr<TPlexwrighterCircuit>> Circuits;
    std::set<AnsiString> SheetNames;  // upper-cased, the ones this import made
    std::unique_ptr<TBinaryFileReader> DeviceLibReader;
    std::unique_ptr<TBinaryFileReader> UserLibReader;
    std::unique_ptr<TTextFileReader> CircuitReader;
};
