// Where the host and the import manager enter Plinth: the import options and
// stored preferences, the three importer files (text circuit, user library,
// device library) with their recognition, the validator of the host's
// loader convention, the plug-in's adapter manager and document-kind icons.
#pragma once

#include <cstdint>
#include <memory>

#include "AbstractObject.h"
#include "ImporterFile.h"
#include "WinStrings.h"

class TCustomIniFile;
class TLogReport;
class TLogReportOption;

constexpr const char* cPW2000ImporterSection = "PW2000Importer";

class TPW2000ImporterOption : public TAdaptedObject {
    QUORIN_ADAPTED_CLASS(TPW2000ImporterOption, TAdaptedObject)
public:
    TPW2000ImporterOption() { SetDefaults(); }
    void AssignTo(TPW2000ImporterOption& target) const;
    void SetDefaults();
    void LoadFromIni(TCustomIniFile& ini);
    void SaveToIni(TCustomIniFile& ini) const;

    AnsiString DeviceLibPath;
    AnsiString UserLibPath;
    AnsiString ModelPath;
    bool ImportDeviceLib = true;
    bool ImportUserLib = true;
    bool ImportModel = true;
    AnsiString ZYPLibPath;
    AnsiString ZYPModelPath;
};

class TPW2000ImporterPreference : public TAdaptedObject {
    QUORIN_ADAPTED_CLASS(TPW2000ImporterPreference, TAdaptedObject)
public:
    TPW2000ImporterPreference();
    ~TPW2000ImporterPreference() override;
    void LoadFromRegistry();
    void SaveToRegistry() const;
    void LoadFromIni(TCustomIniFile& ini);
    void SaveToIni(TCustomIniFile& ini) const;

    TLogReportOption* ReportOption;  // owned
    TPW2000ImporterOption Option;
};

// <settings key>\Preferences\Importer_PW2000\Preferences.
AnsiString PW2000PreferenceKey();
TPW2000ImporterPreference* PW2000Preferences();  // nullptr outside Start/Stop
void StartPW2000Preferences();
void StopPW2000Preferences();

constexpr uint8_t cPW2000KindCircuit = 0;
constexpr uint8_t cPW2000KindUserLib = 1;
constexpr uint8_t cPW2000KindDeviceLib = 2;

class TPW2000File : public TImporterFile {
    QUORIN_ADAPTED_CLASS(TPW2000File, TImporterFile)
public:
    TPW2000File(const AnsiString& fileName, uint8_t kind);
    ~TPW2000File() override;

    // The file passes its kind's test again: a client that checks a file
    // before its analysis (the host's import command does) is told so.
    bool IsValid() override;

    // The report of the last import, written with the plug-in's own report
    // options (their "Report" section); false when there is none.
    bool SaveLogToFile(const AnsiString& fileName) const;

    const uint8_t Kind;
    TPW2000ImporterOption Option;
    std::unique_ptr<TLogReport> Report;

protected:
    // A fresh report for this import; the answer writes into it and into
    // the caller's section (when there is one).
    ComPtr<ILogSection> StartReport(ILogSection* logSection, IProject* project);
    // The library import of both library kinds.
    void ImportLibrary(IHandler_Status* status, ILogSection* logSection, const AnsiString& folder, IProject* project);
};

class TPW2000CKTFile : public TPW2000File {
    QUORIN_ADAPTED_CLASS(TPW2000CKTFile, TPW2000File)
public:
    explicit TPW2000CKTFile(const AnsiString& fileName) : TPW2000File(fileName, cPW2000KindCircuit) {}
    void Analyze(IHandler_Status* status) override;
    void Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& folder, IProject* project) override;
};

class TPW2000UserLibFile : public TPW2000File {
    QUORIN_ADAPTED_CLASS(TPW2000UserLibFile, TPW2000File)
public:
    explicit TPW2000UserLibFile(const AnsiString& fileName);
    void Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& folder, IProject* project) override;
};

class TPW2000DevLibFile : public TPW2000File {
    QUORIN_ADAPTED_CLASS(TPW2000DevLibFile, TPW2000File)
public:
    explicit TPW2000DevLibFile(const AnsiString& fileName);
    void Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& folder, IProject* project) override;
};

bool IsPW2000CircuitFile(const AnsiString& path);
bool IsPW2000UserLibFile(const AnsiString& path);
bool IsPW2000DeviceLibFile(const AnsiString& path);
// The file object of the first kind whose test passes (circuit, user
// library, device library); nullptr when none does. The caller owns it.
TPW2000File* CreatePW2000File(const AnsiString& path);
// "PW2000_CKT", "PW2000_LIB", "PW2000_DEVLIB"; empty for others.
AnsiString PW2000DocKindName(uint8_t kind);

// The validator's body: "FileName=...|FileType=CKT" or "...|FileType=LIB".
bool ValidatePW2000(const char* parameters);

TAdaptedObjectManager& PW2000ImporterManager();
void StartPW2000ImporterManager();
void StopPW2000ImporterManager();

// The document-kind icons of the trees: registered once per kind.
void StartPW2000DocIcons();
void StopPW2000DocIcons();
void RegisterDocKindIcon(const AnsiString& kind);
int32_t GetDocKindIconIndex(const AnsiString& kind);
class TDocIconManager;
// The icons' manager (nullptr outside Start/Stop).
TDocIconManager* PW2000DocIcons();
// The icon of a path: "PW2000_CKT" for a ".CKT" name, else the host's kind.
int32_t PW2000PathIconIndex(const AnsiString& path);
