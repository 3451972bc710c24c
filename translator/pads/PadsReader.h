// The PADS ASCII reader: one reader for PCB designs, PCB decal libraries and
// PADS Logic designs (LoadFile) and for part-type and schematic decal
// libraries (the two library loaders). It identifies the file by its header
// word, scans it token by token and hands each section to its parser, which
// fills the object model rooted in TPadsFileStructure. Every problem is
// logged to the attached log section; nothing is thrown to the caller.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ComBase.h"
#include "PadsModel.h"
#include "RT_Importer.h"

class TPadsText;
class TPadsLabel;
class TPADSLabelList;
class TPadsLinePolygon;
class TPadsAbstractComplexPolygon;
class TPADSFootPrint;
class TPadStack;
class TPad;
class TPadHoleDef;
class TPadsVia;
class TPadsSignal;
class TPadsPinPairConnection;
class TPadsPour;
class TPadsPourPolygon;
class TPadsRule;
class TPadsLogicSheet;
class TPadsLogicText;
class TPadsLogicAttributeLabel;
class TPadsLogicFontInfo;
class TPadsLogicPiece;
class TPadsLogicDecal;
class TPadsLogicTerminal;
class TPadsLogicPartTypeDefinition;
class TPadsLogicGate;
class TPadsLibPartDef;
class TPadsLibPartDefList;
class TPadsLogicDecalList;
struct TPadsLogicPoint;
struct TPadsRuleScope;

// Token kinds.
enum : uint8_t {
    tkRemark = 1, tkSignalKeyword = 2, tkInteger = 4, tkNumber = 5, tkWord = 6, tkSection = 8, tkLineEnd = 9,
    tkEndOfFile = 10
};

// Section codes.
enum : uint8_t {
    scNone = 0, scPCB = 1, scText = 2, scLines = 3, scCluster = 4, scVia = 5, scPartDecal = 6, scPartType = 7,
    scPart = 8, scJumper = 9, scConnection = 10, scRoute = 11, scMisc = 12, scCam = 14, scPour = 15,
    scTestPoint = 16, scEnd = 17, scSch = 18, scSheet = 19, scCae = 20, scFields = 21, scCaeDecal = 23,
    scBusses = 24, scOffPage = 25, scTieDots = 26, scNetNames = 27, scSheets = 28
};

// The section code of a keyword (exact); 0 for any other token.
uint8_t ClassifyPadsSection(const AnsiString& token);
// The text holds "PADS-LIBRARY-PCB-DECALS" and "V4".
bool IsPadsDecalLibraryHeader(const AnsiString& text);
// A netlist's header word ("*PADS-PCB*" and the like: parts and nets only,
// no design).
bool IsPadsNetlistHeader(const AnsiString& header);
// The file version code of a header word (0: not recognised).
uint8_t IdentifyPadsProgram(const AnsiString& header);
// Which kinds the report of a log section keeps (both true when it cannot
// tell).
void GetLogKindsKept(ILogSection* log, bool& events, bool& warnings);
// The version word of a header ("V10.0" of "!PADS-POWERPCB-V10.0-BASIC!");
// empty when it has none.
AnsiString PadsHeaderVersion(const AnsiString& header);
// The version of a Logic library header ("V2007" of
// "*PADS-LIBRARY-PART-TYPES-V2007*" for the kind word
// "PADS-LIBRARY-PART-TYPES"); empty when the header is not of that kind.
// Found ignoring case.
AnsiString PadsLibraryHeaderVersion(const AnsiString& header, const char* kindWord);
// A library version this reader takes: V4, or any later number (read with
// the 2007 layout).
bool IsReadablePadsLibraryVersion(const AnsiString& version);

class TPADSReader {
public:
    TPADSReader();
    TPADSReader(const TPADSReader&) = delete;
    TPADSReader& operator=(const TPADSReader&) = delete;
    ~TPADSReader();

    // True when the file opened and its header was accepted; section errors
    // are logged and do not change the result.
    bool LoadFile(TPadsFileStructure& structure, const AnsiString& fileName);
    // The part-type and schematic decal library loaders: the definitions or
    // decals go into list under their names; false when the header is not
    // the library's or a definition is rejected (what was read before stays).
    bool LoadPartTypeLibrary(const AnsiString& fileName, TPadsLibPartDefList& list);
    bool LoadSchDecalLibrary(const AnsiString& fileName, TPadsLogicDecalList& list);

    bool OpenFile(const AnsiString& fileName);
    void CloseFile();

    ComPtr<ILogSection> LogSection;
    ComPtr<IHandler_Status> StatusHandler;

    // --- scanner (the section parsers' own vocabulary)
    void NextToken();
    void SkipRestOfLine();
    void SkipWholeLine();
    void SkipLineEnds();
    void SkipSection();
    bool TokenIs(const char* word) const;
    bool TokenIsAfterLineEnds(const char* word);
    bool NextTokenIs(const char* word);
    uint8_t TokenKind() const { return kind_; }
    const AnsiString& Token() const { return token_; }
    uint8_t Section() const { return section_; }
    AnsiString LineText() const;
    bool IsLineEnd() const { return kind_ == tkLineEnd; }
    // A line end or the end of the file.
    bool AtLineEnd() const { return kind_ == tkLineEnd || kind_ == tkEndOfFile; }
    bool AtEndOfFile() const { return kind_ == tkEndOfFile; }
    bool IsNumeric() const { return kind_ == tkInteger || kind_ == tkNumber; }

    // Loops driven by a count read from the file (which can be 2^31) stop
    // when a turn read nothing: MadeProgress answers false, with one error
    // line, when the reader still stands at the mark.
    size_t Mark() const { return p_; }
    bool MadeProgress(size_t mark, const char* what);

    bool ReadInteger(int32_t& value);
    bool ReadNumber(double& value);
    bool ReadString(AnsiString& value);
    AnsiString ReadOptionalString();
    int32_t ReadIntegerOrMax();
    AnsiString ReadRestOfLine();
    AnsiString ReadWholeLine();
    AnsiString ReadWordsToLineEnd();
    bool NextString(AnsiString& value);
    bool NextNumber(double& value);
    bool NextInteger(int32_t& value);

    // Level 0 event, 1 warning, 2 error.
    void Log(const AnsiString& message, int level);
    bool HasLog() const { return static_cast<bool>(LogSection); }
    // A log section that keeps event lines (the report's options): event
    // texts are only built then.
    bool LogsEvents() const { return LogSection && eventsKept_; }
    void LogSectionFound(const char* keyword);
    void LogSectionFinished(bool allRead, const char* keyword);
    void LogExpectedKeyword(const char* keyword);

private:
    friend class TPadsReaderAccess;

    // --- characters
    int Cur() const { return p_ < size_ ? static_cast<unsigned char>(data_[p_]) : -1; }
    void NextChar();
    void SkipBlanks();
    void ReadLineEndToken();
    void SkipToLineEnd();
    void MarkNonAscii(const char* text, size_t length);
    uint8_t Version() const { return structure_ ? structure_->FileVersion : 0; }
    bool IsLogic() const { return IsPadsLogicVersion(Version()); }
    void Yield();

    // --- frame
    bool ReadHeader();
    void ReadUnits(const AnsiString& header);
    void ReadSections();
    void RunSection(uint8_t code);

    // --- *PCB* and *SCH* blocks
    void ReadHeaderBlock();
    void ReadHeaderSetting(int row);

    // --- texts, labels, pieces, lines
    void ReadTextSection();
    bool ReadText(TPadsText& text);
    bool ReadJustification(TPadsText& text);
    bool ReadLabelList(TPADSLabelList& list, int32_t count);
    bool ReadLabel(TPadsLabel& label);
    bool ReadReuse(TPADSItem& item);
    bool ReadPiece(TPadsAbstractComplexPolygon& owner, bool ownerIsDecal);
    bool ReadCorner(TPadsLinePolygon& piece);
    void ReadLinesSection();
    bool ReadLineItem();
    TPadsText* ReadTextItem(TPADSItem& owner);

    // --- decals, pad stacks, vias
    void ReadDecalSection();
    void ReadDecalLibraryBody();
    bool ReadDecalItem();
    bool ReadDecalBefore30(TPADSFootPrint& decal);
    bool ReadDecalFrom30(TPADSFootPrint& decal);
    bool ReadLibraryDecal();
    bool ReadLibraryText(TPADSFootPrint& decal);
    void AddDefaultPartAndType(TPADSFootPrint& decal);
    bool ReadTerminal(TPADSFootPrint& decal);
    bool ReadPadStack(TPadStack& stack);
    bool ReadPad(TPad& pad, TPadHoleDef& hole, bool viaPad);
    void ReadViaSection();
    bool ReadVia(const AnsiString& name);
    bool ReadDecalPieces(TPADSFootPrint& decal, int32_t count);
    bool ReadDecalTexts(TPADSFootPrint& decal, int32_t count);
    bool ReadDecalTerminals(TPADSFootPrint& decal, int32_t count);
    bool ReadDecalPadStacks(TPADSFootPrint& decal, int32_t count);
    void ReadDecalUnitsWord(TPADSFootPrint& decal, bool library);

    // --- part types, parts, jumpers, clusters
    void ReadPartTypeSection();
    bool ReadPartType();
    void ReadPartSection();
    bool ReadPart();
    void ReadJumperSection();
    bool ReadJumper();
    void ReadClusterSection();
    bool ReadCluster();

    // --- routes and pours
    void ReadRouteSection();
    bool ReadSignal();
    bool ReadConnection(TPadsSignal& signal, const TPadsPinPairConnection& header);
    bool ReadSegments(TPadsPinPairConnection& connection);
    bool ReadSegment(TPadsPinPairConnection& connection);
    bool IsPinReference() const;
    void ReadPourSection();
    bool ReadPour();
    bool ReadPourPiece(TPadsPour& pour);
    void MarkPourAndTrackLayers();

    // --- *MISC* and *CAM*
    void ReadMiscSection();
    void ReadCamRulesSection();
    bool ReadLayerData();
    bool ReadLayer(int32_t number);
    bool ReadColors(int32_t* colors);
    bool ReadCamSection();
    bool ReadCamDocumentList();
    bool ReadCamDocument();
    bool SkipTable();
    void SkipDataBlocks();

    // --- RULES_SECTION
    bool ReadRulesSection();
    bool ReadNetClassData();
    bool ReadNetClass();
    bool ReadGroupData();
    bool ReadGroup();
    bool ReadDesignRules();
    bool ReadRuleSet();
    bool ReadScope(TPadsRule& rule, TPadsRuleScope& scope, bool forScope);
    bool ReadClearanceValues(TPadsRule& rule);
    bool ReadRouteValues(TPadsRule& rule);
    bool ReadHighSpeedValues(TPadsRule& rule);
    bool ReadDiffPair();
    bool ExpectNext(const char* word);

    // --- Logic design
    void ReadSheet();
    // A design without sheet lines: its *SHEETS* list, and the sheet's
    // sections standing at the top level (false for a section that is no
    // sheet's).
    bool ReadTopLevelLogicSection(uint8_t code);
    void ReadSheetList();
    TPadsLogicSheet& TopLevelSheet(int rank);
    TPadsLogicSheet* ClaimListedSheet(int32_t number);
    void ReadFieldsSection();
    void ReadCaeBlock(TPadsLogicSheet& sheet);
    void ReadLogicTextSection(TPadsLogicSheet& sheet);
    void ReadLogicLinesSection(TPadsLogicSheet& sheet);
    TPadsLogicPiece* ReadLogicPiece();
    void ReadLogicPartSection(TPadsLogicSheet& sheet);
    void ReadLogicBusSection(TPadsLogicSheet& sheet);
    void ReadOffPageSection(TPadsLogicSheet& sheet);
    void ReadTieDotSection(TPadsLogicSheet& sheet);
    void ReadLogicConnectionSection(TPadsLogicSheet& sheet);
    void ReadLogicSignal(TPadsLogicSheet& sheet);
    void ReadNetNameSection(TPadsLogicSheet& sheet);
    void ReadLogicTextRecord(TPadsLogicText& text, bool label);
    TPadsLogicPoint ReadPoint();
    bool ReadFlag();
    uint8_t ReadOrientation();
    uint8_t ReadLogicJustification(bool flag);
    uint8_t ReadPartTypeKind();
    uint8_t ReadTerminalFlags();
    TPadsLogicFontInfo* ReadFont();
    void ReadFieldLine(AnsiString& name, AnsiString& value);

    // --- Logic decals, part types and libraries
    void ReadCaeDecalSection(TPadsLogicSheet& sheet);
    TPadsLogicDecal* ReadDesignDecal();
    TPadsLogicTerminal* ReadDesignTerminal();
    void ReadLogicPartTypeSection(TPadsLogicSheet& sheet);
    TPadsLogicPartTypeDefinition* ReadLogicPartType();
    TPadsLogicGate* ReadLogicGate();
    bool ReadLibraryPartDef(TPadsLibPartDef& def);
    bool ReadLibraryGateDef(TPadsLibPartDef& def);
    bool ReadLibrarySignalPin(TPadsLibPartDef& def);
    bool ReadLibraryPartDef2007(TPadsLibPartDef& def);
    bool StandsAtLogicPieceWord() const;
    bool CheckLibraryHeader(const AnsiString& header, const char* kindWord, const char* what, bool& layout2007);
    TPadsLogicDecal* ReadLibraryLogicDecal();
    TPadsLogicPiece* ReadLibraryLogicPiece();
    TPadsLogicTerminal* ReadLibraryTerminal();
    bool ReadHostNumber(int32_t& value);
    void LogClampedNumber(const AnsiString& text, const AnsiString& line);
    TPadsLogicPoint ReadHostPoint();
    bool ReadTerminalX(int32_t& value, bool library);

    // --- state
    std::string data_;
    size_t size_ = 0;
    size_t p_ = 0;
    bool fileOpen_ = false;
    bool eventsKept_ = true;
    bool warningsKept_ = true;
    void ReadLogOptions();
    AnsiString fileName_;
    TPadsFileStructure* structure_ = nullptr;
    uint8_t section_ = scNone;
    AnsiString token_;
    uint8_t kind_ = 0;
    int32_t column_ = 0;
    int32_t tokenColumn_ = 0;
    int32_t line_ = 1;
    int32_t createdNetClassCounter_ = 1;
    int32_t lastLayer_ = 0;
    bool netClassPending_ = false;
    // What the current section's remarks say of its layout (-1 no remark
    // says, 0 no, 1 yes): pieces with a line style, pads with a corner radius.
    int8_t remarkPieceLineStyle_ = -1;
    int8_t remarkPadCornerRadius_ = -1;
    void NoteRemark(size_t from, size_t to);
    bool PieceHasLineStyle(uint8_t kind) const;
    bool endSeen_ = false;
    bool endOfFileLogged_ = false;
    bool numericPartNames_ = true;
    uint32_t tokenCount_ = 0;
    int32_t intValue_ = 0;
    // The sheets of a design without sheet lines, in the order its *SHEETS*
    // section lists them; the run of top-level sections being read (each
    // new run through the sheet's order is the next sheet) and the place of
    // the last one in that order.
    std::vector<TPadsLogicSheet*> listedSheets_;
    size_t topRun_ = 0;
    int topRank_ = -1;
    size_t lastOverflowRun_ = 0;
    TPadsLogicSheet* implicitSheet_ = nullptr;
    bool sheetLineSeen_ = false;
};
