// The root of a Y-ZAN ASCII schematic or library read by the loader: the
// file header and the four top sections (header, library, netlist,
// schematic design), loaded in file order and built library first, then the
// simulation settings, then the design. Also the two file tests of the
// loader's checks.
#pragma once

#include <memory>

#include "LintelObjects.h"

namespace lintel {

class TOrvelSchDesign;

class TOrvelAsciiHeader : public TOrvelObject {
public:
    explicit TOrvelAsciiHeader(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 73; }
    void Load() override;
    int32_t VersionMajor = 0;
    int32_t VersionMinor = 0;
    int32_t TimeStamp[6] = {0, 0, 0, 0, 0, 0};
    AnsiString FileAuthor;
    AnsiString Copyright;
    AnsiString ProgramName;
    AnsiString ProgramVersion;
    AnsiString HeaderString;
    uint8_t FileUnitsCode = cUnitsMil;
    AnsiString GuidString;
};

class TOrvelAsciiFile : public TOrvelObject {
public:
    TOrvelAsciiFile(TYZANParser* parser, bool isDesign, const AnsiString& filePath);
    ~TOrvelAsciiFile() override;
    void Load() override;
    void Build() override;

    // First token the root word, header version 3, the design's (or the
    // library's) section words present; the parser is rewound afterwards.
    bool IsDesignFile();
    bool IsLibraryFile();

    // Design loaded and its group left open at the end of the text.
    bool DesignCutShort() const { return designCutShort_; }

    // The roots that exist now (each import frees its own).
    static int32_t Live() { return LiveRoots(); }

    AnsiString FilePath;
    AnsiString StoredName;
    ComPtr<IYZANImporter_LogSection> LogSection;
    std::unique_ptr<TOrvelAsciiHeader> Header;
    std::unique_ptr<TOrvelSchDesign> Design;
    std::unique_ptr<TOrvelLibrary> OwnedLibrary;
    std::unique_ptr<TOrvelNetlist> OwnedNetlist;
    AnsiString FileName;
    bool IsDesign;
    AnsiString DefaultFontName = "Arial";

private:
    static int32_t& LiveRoots();
    void LoadHeader();
    void LoadLibrary();
    void LoadNetlist();
    void LoadDesign();
    bool HeaderTest(bool library);
    void WriteSimulationSettings();
    void SectionStatus(const AnsiString& section, bool push);
    bool designCutShort_ = false;
};

// The per-user simulation settings file: the user data folder + "QelSim.ini".
AnsiString GetSimIniPath();

}  // namespace lintel
