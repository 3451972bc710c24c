// DEVICE.LIB and USER.LIB: their headers, their devices kept sorted by the
// host library each goes into, device and macro lookups, the export of the
// devices into host schematic libraries, and the library error table that
// every library-side step reports through.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "PW_LibraryComponent.h"
#include "WinStrings.h"

class TBinaryFileReader;
class TModelFileCache;

// Names of files compared without regard to letter case.
struct TNoCaseLess {
    bool operator()(const AnsiString& a, const AnsiString& b) const;
};

constexpr const char* cDeviceLibHeaderWord = "PLEX WRIGHTER DEVICE VER";
// The word that selects the DEVICE.LIB header check (not the file's word).
constexpr const char* cDeviceLibSelector = "PLEX WRIGHTER DEVICE LIB";
constexpr const char* cUserLibHeaderWord = "Plexwrighter UserLib32";

// The message of a library error code ("" for the codes that log nothing)
// and its log level (cLogError, cLogWarning or cLogEvent).
AnsiString LibraryErrorMessage(uint8_t code, const AnsiString& deviceLibPath, const AnsiString& userLibPath);
uint8_t LibraryErrorLevel(uint8_t code);
bool LibraryErrorIsLogged(uint8_t code);

class TPlexwrighterLibrary : public TPlexwrighterObject {
public:
    explicit TPlexwrighterLibrary(TPlexwrighterDataModel* model);
    ~TPlexwrighterLibrary() override;

    uint8_t LoadLibraries();
    uint8_t CheckHeader(const AnsiString& headerWord);
    uint8_t ReadDeviceLibHeader(TBinaryFileReader& reader);
    uint8_t ReadDeviceLibDevices(TBinaryFileReader& reader);
    uint8_t ReadUserLibDevices(TBinaryFileReader& reader);
    uint8_t ReadDevice(TBinaryFileReader& reader);
    TPWLibraryComponent* FindDevice(const AnsiString& name) const;
    int32_t FindMacroOffset(const AnsiString& name) const;
    uint8_t EnsureOutputFolder(const AnsiString& folder);
    uint8_t OpenHostLibrary(const AnsiString& fileName, const AnsiString& folder, ComPtr<ISch_Lib>& library);
    uint8_t Build() override;
    void ReportError(uint8_t code);

    // Marks a library name as having received its first device; true the
    // first time for that name.
    bool MarkLibraryUsed(const AnsiString& libraryName);

    float DeviceLibVersion = 0;
    int32_t UserLibDeviceCount = 0;
    int32_t PinXLength = 0, PinYLength = 0;
    int32_t BubbleXDiameter = 0, BubbleYDiameter = 0;
    int32_t BubbleXRadius = 0, BubbleYRadius = 0;
    // Sorted by library name (natural order); a device goes before the
    // devices already there with an equal name.
    std::vector<std::unique_ptr<TPWLibraryComponent>> Devices;
    struct TLibraryName {
        AnsiString Name;
        bool Used = false;
    };
    std::vector<TLibraryName> LibraryNames;

    // The model files written so far, each with the texts written under its name.
    std::map<AnsiString, std::unique_ptr<TUniqueModelBuilder>, TNoCaseLess> ModelFiles;
    // The files this import wrote (only these may be written again).
    std::set<AnsiString, TNoCaseLess> WrittenModelFiles;
    // The model files read during this import.
    TModelFileCache& ModelFileCache();
    bool ModelsFolderReported = false;
    // The last device's build failure was logged when it happened.
    bool BuildResultReported = false;

private:
    std::unique_ptr<TModelFileCache> modelFileCache_;
    uint8_t ReadLibraries();
    void InsertDevice(std::unique_ptr<TPWLibraryComponent> device);
    void SortDevices();
};
