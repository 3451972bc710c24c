// The root of one parsed Y-ZAN ASCII file: checks the first word, reads the
// header, library, netlist and PCB design sections, and later builds them on
// the host board or, on the library road, exports the library's footprints
// into a host PCB library document.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "OrvelLibrary.h"

class TOrvelNetlist;

class TOrvelAsciiHeader : public TOrvelObject {
public:
    explicit TOrvelAsciiHeader(TOrvelObject* parent) : TOrvelObject(parent) { Kind = okAsciiHeader; }
    void Parse() override;

    int32_t VersionMajor = 0;
    int32_t VersionMinor = 0;
    int32_t TimeStamp[6] = {};
    ShortString FileAuthor;
    ShortString Copyright;
    ShortString ProgramName;
    ShortString ProgramVersion;
    ShortString HeaderString;
    uint8_t FileUnits = cUnitsMil;
    ShortString GuidString;
};

class TOrvelAsciiFile : public TOrvelObject {
public:
    // boardHandle none: the host's current board. logSection none: no log.
    TOrvelAsciiFile(TYZANParser* parser, IYZANImporter_LogSection* logSection, PcbHandle boardHandle,
                    const AnsiString& fileName);
    ~TOrvelAsciiFile() override;

    void Parse() override;
    void ParseLibrarySections();
    void Commit() override;
    void CommitToLibrary() override {}
    // Turns the library's definitions into components of the host PCB
    // library document of the board.
    void ExportLibrary();
    void RebuildCopperPours();

    ShortString FileName;
    ShortString Title;
    // Sections a later section of the same kind replaced: the records read
    // before keep pointing at them, so they live as long as the file.
    std::vector<std::unique_ptr<TOrvelObject>> ReplacedSections;
    std::unique_ptr<TOrvelAsciiHeader> Header;
    std::unique_ptr<TOrvelLibrary> OwnedLibrary;
    std::unique_ptr<TOrvelNetlist> OwnedNetlist;
    std::unique_ptr<TOrvelPCBDesign> OwnedDesign;
    std::unique_ptr<TPcbBoard> OwnedBoard;

private:
    // Reads the first word; false (with "IO Error" in the load log) when it
    // opens no Y-ZAN file.
    bool ReadFileWord();
    void ReadHeader();
    void ReadLibrary();
    void ReadNetlist();
    void ReadDesign();
    // The load messages of a damaged file: zero bytes left out, an end
    // inside a group, or no record after the title.
    void LogFileDamage(bool truncated, bool sections);
    // A top-level group that opens with another "(" instead of a keyword:
    // consumed whole and logged; Level above 1 after it when the file ended
    // inside it.
    bool SkippedUnnamedGroup();
    // Keeps an earlier section of a kind the file holds again (logged).
    void KeepReplacedSection(std::unique_ptr<TOrvelObject> section, const char* kind);
};
