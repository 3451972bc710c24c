// The root of one parsed Y-ZAN ASCII file: checks the first word, reads the
// header, library, netlist and PCB design sections, and later builds them on
// the host board or, on the library road, exports the library's footprints
// into a host PCB library document.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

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

// The translate dialog as the root file drives it: the plug-in's dialog
// implements it, so that the model needs no forms.
class TTranslateDialogLink {
public:
    virtual ~TTranslateDialogLink() = default;
    virtual void SetFileName(const AnsiString& fileName) = 0;
    // The library's layer list; its first entry is no layer and entries
    // without a name are unused.
    virtual void LoadLayers(const std::vector<TLibraryLayer>& list) = 0;
    // Shown modally; true when closed with OK.
    virtual bool Execute() = 0;
    // Every row's host layer into the entry of the same name.
    virtual void StoreLayerMapping(std::vector<TLibraryLayer>& list) = 0;
    // The report check boxes.
    virtual bool ViewErrors() = 0;
    virtual bool ViewWarnings() = 0;
    virtual bool ViewEvents() = 0;
};
using TTranslateDialogFactory = std::function<std::unique_ptr<TTranslateDialogLink>()>;

class TOrvelAsciiFile : public TOrvelObject {
public:
    // boardHandle none: the host's current board. logSection none: no log.
    TOrvelAsciiFile(TYZANParser* parser, IYZANImporter_LogSection* logSection, PcbHandle boardHandle,
                    const AnsiString& fileName);
    ~TOrvelAsciiFile() override;

    void Parse() override;
    void ParseLibrarySections();
    void Commit() override;
    // Builds the board after the translate dialog (shown only when
    // showDialog), without design rules; false, with the board unchanged,
    // when the dialog was cancelled or there is no board.
    bool TranslateWithDialog(const TTranslateDialogFactory& makeDialog, bool showDialog);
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
    // The netlist, then the design, on the board.
    void CommitSections();
    // The load messages of a damaged file: zero bytes left out, an end
    // inside a group, or no record after the title.
    void LogFileDamage(bool truncated, bool sections);
    // A top-level group that opens with another "(" instead of a keyword:
    // consumed whole and logged; Level above 1 after it when the file ended
    // inside it.
    bool SkippedUnnamedGroup();
    // Follows the file's nesting outside its sections: "(" opens a group (or
    // skips one without keyword), ")" closes one; a ")" with none open is
    // logged as unbalanced.
    void FollowGroupDepth(int32_t token, int32_t& depth, bool& truncated);
    // A group at the top level whose keyword is none of the sections: said
    // in the log like the unknown groups inside sections, and read past.
    void SkipUnknownSection(int32_t token, int32_t& depth, bool& truncated);
    // Keeps an earlier section of a kind the file holds again (logged).
    void KeepReplacedSection(std::unique_ptr<TOrvelObject> section, const char* kind);
};
