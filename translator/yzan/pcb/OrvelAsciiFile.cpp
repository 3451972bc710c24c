/*
 * Reads a Y-ZAN ASCII file through the shared Parser into section objects (header, library,
 * netlist and PCB design), then writes them to the host board. Parse or ParseLibrarySections comes
 * first; Commit, TranslateWithDialog and ExportLibrary work on the sections those left behind. The
 * two reading loops count open parentheses in depth, while each section's own Parse consumes its
 * group through to the closing parenthesis. Commit and TranslateWithDialog share CommitSections
 * and end by rebuilding the polygons, whereas ExportLibrary touches the library alone. Damage
 * found while reading goes to LoadLog, and what was read is kept.
 */
#include "OrvelAsciiFile.h"

#include <algorithm>

#include "OrvelDesign.h"
#include "YZANRuleBuilder.h"

#include "PCB_Interfaces.h"
#include "RT_ClientAPI.h"
#include "RT_PcbBinding.h"
#include "RT_PcbBoard.h"
#include "RT_PcbObjects.h"
#include "YZANKeywords.h"
#include "YZANParser.h"

// ---------------------------------------------------------------------------
// TOrvelAsciiHeader

void TOrvelAsciiHeader::Parse() {
    if (!BeginParse()) return;
    // The lambda returns true for a token whose values it has read, and false leaves the token to
    // ParseLoop. Values are taken from the parser in file order, so the order of the reads is the
    // order of the format.
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkAsciiVersion:
                VersionMajor = ReadInteger();
                VersionMinor = ReadInteger();
                return true;
            case tkTimeStamp:
                // Takes exactly as many integers as TimeStamp has elements.
                for (int32_t& v : TimeStamp) v = ReadInteger();
                return true;
            case tkFileAuthor: FileAuthor = ReadString(); return true;
            case tkCopyright: Copyright = ReadString(); return true;
            case tkProgram:
                ProgramName = ReadString();
                ProgramVersion = ReadString();
                return true;
            case tkHeaderString: HeaderString = ReadString(); return true;
            case tkFileUnits: {
                const AnsiString word = ReadString();
                // Inches and millimetres have to be named; another word, or an empty one, falls
                // through to mils.
                FileUnits = SameText(word, "mm") ? cUnitsMM : SameText(word, "in") ? cUnitsInch : cUnitsMil;
                return true;
            }
            case tkGuidString: GuidString = ReadString(); return true;
            default: return false;
        }
    });
}

// ---------------------------------------------------------------------------
// TOrvelAsciiFile

TOrvelAsciiFile::TOrvelAsciiFile(TYZANParser* parser, IYZANImporter_LogSection* logSection, PcbHandle boardHandle,
                                 const AnsiString& fileName)
    : TOrvelObject(nullptr), FileName(fileName) {
    Kind = okAsciiFile;
    Parser = parser;
    // Without a log section both LoadLog and ImportLog stay empty, which is why each use of them
    // is guarded by a test.
    if (logSection) {
        IYZANImporter_LogSection* raw = nullptr;
        if (SUCCEEDED(logSection->AddSection(u"Load Messages", raw))) LoadLog = ComPtr<IYZANImporter_LogSection>::attach(raw);
        // LoadLog now owns the first reference, so the pointer is cleared before it is offered to
        // the second AddSection.
        raw = nullptr;
        if (SUCCEEDED(logSection->AddSection(u"Import Messages", raw))) ImportLog = ComPtr<IYZANImporter_LogSection>::attach(raw);
    }
    // A null handle means the host's current board. That can be null too: OwnedBoard then exists
    // but is not fetched, and Commit, TranslateWithDialog and ExportLibrary do no board work.
    BoardHandle = boardHandle ? boardHandle : Pcb_GetCurrentBoardHandle();
    OwnedBoard = std::make_unique<TPcbBoard>(BoardHandle);
    if (BoardHandle) OwnedBoard->Exchange(cPcbFetch);
    Board = OwnedBoard.get();
}

TOrvelAsciiFile::~TOrvelAsciiFile() = default;

// Consumes two tokens: the format word, which decides whether reading goes on at all, and the
// title after it, stored as plain text whatever kind of token it is.
bool TOrvelAsciiFile::ReadFileWord() {
    const int32_t token = Parser->NextToken();
    if (token != tkORVEL_ASCII && token != tkYZAN_ASCII) {
        if (LoadLog) LoadLog->AddText(cYZANLogError, u"IO Error");
        return false;
    }
    Parser->NextToken();
    Title = Parser->TokenText;
    return true;
}

void TOrvelAsciiFile::ReadHeader() {
    Header = std::make_unique<TOrvelAsciiHeader>(this);
    Header->Parse();
    // Copied once the header is complete, so sections read before a header do not see its units.
    Units = Header->FileUnits;
}

// The earlier section is moved to ReplacedSections, not destroyed, so pointers into it stay valid
// for as long as that list holds it. A null section, the usual first-time case, does nothing and
// logs nothing.
void TOrvelAsciiFile::KeepReplacedSection(std::unique_ptr<TOrvelObject> section, const char* kind) {
    if (!section) return;
    if (LoadLog)
        LoadLog->AddText(cYZANLogWarning, AnsiToWide(AnsiString("The file holds a second ") + kind + " On Line " +
                                                     IntToStr(Parser->LineNo) + "; it replaces the first"));
    ReplacedSections.push_back(std::move(section));
}

void TOrvelAsciiFile::ReadLibrary() {
    KeepReplacedSection(std::move(OwnedLibrary), "library");
    Library = nullptr;
    OwnedLibrary = std::make_unique<TOrvelLibrary>(this);
    // The plain Library pointer is set before Parse runs, so the new library can already be
    // reached through the file object while its contents are being read.
    Library = OwnedLibrary.get();
    OwnedLibrary->Parse();
}

void TOrvelAsciiFile::ReadNetlist() {
    KeepReplacedSection(std::move(OwnedNetlist), "netlist");
    Netlist = nullptr;
    OwnedNetlist = std::make_unique<TOrvelNetlist>(this);
    // As with the library, Netlist points at the new object before its contents are parsed, and
    // OwnedNetlist keeps the ownership.
    Netlist = OwnedNetlist.get();
    OwnedNetlist->Parse();
}

void TOrvelAsciiFile::ReadDesign() {
    KeepReplacedSection(std::move(OwnedDesign), "PCB design");
    OwnedDesign = std::make_unique<TOrvelPCBDesign>(this);
    OwnedDesign->Parse();
}

namespace {

// The host's busy cursor while it lives.
struct TBusyCursor {
    TBusyCursor() { Host_BeginCursor(static_cast<uint16_t>(-11)); }
    ~TBusyCursor() { Host_EndCursor(); }
    // A copy would call Host_EndCursor a second time for a single Host_BeginCursor.
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// What a section left open says about the file: it ended inside a group.
bool EndedInsideGroup(const TOrvelObject* section, const TYZANParser& parser) {
    // An abort can also leave Level above zero, but that is a stopped read and not a damaged file,
    // so it is ruled out here.
    return section && section->Level > 0 && parser.AtEnd() && !parser.Abort;
}

}  // namespace

// Zero bytes are reported in addition to the other findings, while truncation and a lack of
// sections exclude each other, so one cut-off file does not give two end-of-file errors.
void TOrvelAsciiFile::LogFileDamage(bool truncated, bool sections) {
    if (!LoadLog) return;
    if (Parser->ZeroBytes > 0)
        LoadLog->AddText(cYZANLogWarning, AnsiToWide("The file holds " + IntToStr(Parser->ZeroBytes) +
                                                     " zero byte(s), the first On Line " +
                                                     IntToStr(Parser->FirstZeroByteLine) + "; they were left out"));
    if (truncated)
        LoadLog->AddText(cYZANLogError, AnsiToWide("Unexpected end of file On Line " + IntToStr(Parser->LineNo) +
                                                   ": the file is incomplete; what was read is kept"));
    else if (!sections && !Parser->Abort)
        LoadLog->AddText(cYZANLogError, AnsiToWide("Unexpected end of file On Line " + IntToStr(Parser->LineNo) +
                                                   ": the file holds no records after its title"));
}

bool TOrvelAsciiFile::SkippedUnnamedGroup() {
    if (Parser->PeekChar() != '(') return false;
    // Level starts at 1 to stand for the parenthesis just read; FollowGroupDepth then takes a
    // Level above 1 at the end of the input as a group left open.
    Level = 1;
    OpenGroup();
    return true;
}

// An opening parenthesis directly followed by another is handed to OpenGroup and not counted in
// depth. A closing one at depth 0 is logged and ignored, so depth never goes negative here and the
// groups after it are still counted from zero. The truncated flag is only ever raised, which keeps
// an earlier finding.
void TOrvelAsciiFile::FollowGroupDepth(int32_t token, int32_t& depth, bool& truncated) {
    if (token == cTokenOpen) {
        if (SkippedUnnamedGroup()) truncated |= Parser->AtEnd() && Level > 1;
        else ++depth;
    } else if (depth == 0) {
        if (LoadLog) LoadLog->AddText(cYZANLogError, AnsiToWide("Unbalanced ) On Line " + IntToStr(Parser->LineNo)));
    } else {
        --depth;
    }
}

void TOrvelAsciiFile::SkipUnknownSection(int32_t token, int32_t& depth, bool& truncated) {
    // Only a word naming an outermost group starts a skip; deeper groups, such as those inside a
    // schematic design, are walked token by token by the caller's loop.
    if (token == cTokenString || token == cTokenOpen || token == cTokenClose || depth != 1) return;
    if (LoadLog) LoadLog->LogSkippedToken(AnsiToWide(Parser->TokenText), Parser->LineNo);
    // Counts the parenthesis the caller has already read. For "(foo (bar 1))" depth is 1 at foo;
    // the skip runs through the last parenthesis, open falls to 0 and depth returns to 0. If open
    // stays above 0, the input ended inside the group.
    int32_t open = 1;
    Parser->SkipGroupTokens(open);
    if (open > 0) truncated = true;
    else --depth;
}

void TOrvelAsciiFile::Parse() {
    if (!Parser) return;
    TBusyCursor busy;
    // The parser gets a plain pointer, so each way out after this line detaches it again.
    Parser->AttachStatusHandler(StatusHandler.get());
    if (!ReadFileWord()) {
        Parser->DetachStatusHandler();
        return;
    }
    int32_t depth = 0;
    bool truncated = false;
    bool sections = false;
    bool afterOpen = false;
    while (!Parser->AtEnd() && !Parser->Abort) {
        const int32_t token = Parser->NextToken();
        if (token == tkAsciiHeader || token == tkLibrary || token == tkNetlist || token == tkPcbDesign) sections = true;
        // Taken before afterOpen is overwritten: a word is a group's name only when the token just
        // before it was an opening parenthesis.
        const bool keywordPlace = afterOpen;
        afterOpen = token == cTokenOpen;
        switch (token) {
            case cTokenOpen:
            case cTokenClose: FollowGroupDepth(token, depth, truncated); break;
            case tkAsciiHeader:
                ReadHeader();
                truncated |= EndedInsideGroup(Header.get(), *Parser);
                // ReadHeader has consumed the closing parenthesis that belongs to the opening one
                // counted earlier, so the loop will not see it and depth is lowered by hand. The
                // other sections do the same.
                --depth;
                break;
            case tkLibrary:
                ReadLibrary();
                truncated |= EndedInsideGroup(OwnedLibrary.get(), *Parser);
                --depth;
                break;
            case tkNetlist:
                ReadNetlist();
                truncated |= EndedInsideGroup(OwnedNetlist.get(), *Parser);
                --depth;
                break;
            case tkPcbDesign:
                // Cleared before ReadDesign, so a design that follows a schematic section is not
                // read in library mode.
                LibraryMode = false;
                ReadDesign();
                truncated |= EndedInsideGroup(OwnedDesign.get(), *Parser);
                --depth;
                break;
            case tkSchematicDesign: LibraryMode = true; break;
            default:
                if (keywordPlace) SkipUnknownSection(token, depth, truncated);
                break;
        }
        // A section keyword with no opening parenthesis before it would leave depth at -1 and hide
        // a later unclosed group.
        if (depth < 0) depth = 0;
    }
    LogFileDamage(truncated || depth > 0, sections);
    Parser->DetachStatusHandler();
}

// Reads the header and library sections only, and stops at the first netlist, PCB design or
// schematic design without parsing it.
void TOrvelAsciiFile::ParseLibrarySections() {
    if (!Parser) return;
    Parser->AttachStatusHandler(StatusHandler.get());
    if (!ReadFileWord()) {
        Parser->DetachStatusHandler();
        return;
    }
    int32_t depth = 0;
    bool truncated = false;
    bool sections = false;
    bool done = false;
    bool afterOpen = false;
    while (!done && !Parser->AtEnd() && !Parser->Abort) {
        const int32_t token = Parser->NextToken();
        const bool keywordPlace = afterOpen;
        afterOpen = token == cTokenOpen;
        switch (token) {
            case cTokenOpen:
            case cTokenClose: FollowGroupDepth(token, depth, truncated); break;
            case tkAsciiHeader:
                sections = true;
                ReadHeader();
                truncated |= EndedInsideGroup(Header.get(), *Parser);
                depth = std::max(0, depth - 1);
                break;
            case tkLibrary:
                sections = true;
                ReadLibrary();
                truncated |= EndedInsideGroup(OwnedLibrary.get(), *Parser);
                depth = std::max(0, depth - 1);
                break;
            case tkNetlist:
            case tkPcbDesign:
            case tkSchematicDesign: sections = done = true; break;
            default:
                if (keywordPlace) SkipUnknownSection(token, depth, truncated);
                break;
        }
    }
    // Stopping early leaves depth at 1, since the parenthesis before the netlist or design keyword
    // was counted and never closed; done keeps that from being reported as truncation.
    LogFileDamage(truncated || (depth > 0 && !done), sections);
    Parser->DetachStatusHandler();
}

void TOrvelAsciiFile::Commit() {
    if (!BoardHandle) return;
    TBusyCursor busy;
    NotifyBoard(*this, {{13, false}});
    CommitSections();
    // Rules are built once the nets and design objects have been committed, and the polygons are
    // rebuilt after both.
    if (ComPtr<IPCB_Board> board = GetBoardInterface()) TPCBRuleBuilder(board, *this).BuildRules();
    RebuildCopperPours();
}

void TOrvelAsciiFile::CommitSections() {
    // The nets exist before the design's primitives join them.
    if (OwnedNetlist) {
        OwnedNetlist->ContainerHandle = BoardHandle;
        OwnedNetlist->BoardHandle = BoardHandle;
        OwnedNetlist->StatusHandler = StatusHandler;
        OwnedNetlist->Commit();
    }
    if (OwnedDesign) {
        OwnedDesign->ContainerHandle = BoardHandle;
        OwnedDesign->BoardHandle = BoardHandle;
        OwnedDesign->StatusHandler = StatusHandler;
        OwnedDesign->Commit();
    }
    // The library is not committed itself; its pad messages are flushed last, after the design's
    // commit.
    if (OwnedLibrary) OwnedLibrary->FlushPadMessages();
}

bool TOrvelAsciiFile::TranslateWithDialog(const TTranslateDialogFactory& makeDialog, bool showDialog) {
    if (!BoardHandle || !makeDialog) return false;
    // A file without a library has no layers to map: the dialog shows none.
    std::vector<TLibraryLayer> none;
    // A reference, so the mapping stored by the dialog lands in the library's own list. The empty
    // list is declared outside the expression because the reference must not outlive it.
    std::vector<TLibraryLayer>& layers = OwnedLibrary ? OwnedLibrary->LayerList : none;
    std::unique_ptr<TTranslateDialogLink> dialog = makeDialog();
    dialog->SetFileName(FileName.str());
    dialog->LoadLayers(layers);
    // Cancelling returns before the board is notified or changed. With showDialog false the dialog
    // is never executed, and its mapping is used as it stands.
    if (showDialog && !dialog->Execute()) return false;

    TBusyCursor busy;
    NotifyBoard(*this, {{13, false}});
    // A copy from before the mapping is stored; the loop below compares by index, so both lists
    // must have the same length and order.
    const std::vector<TLibraryLayer> before = layers;
    dialog->StoreLayerMapping(layers);
    // A named layer left without a host layer (nobody was asked, or the
    // defaults know no such name) keeps the layer it had, so that its
    // objects are not lost, and the log says so.
    for (size_t i = 1; i < layers.size(); ++i) {
        // Entry 0 is never looked at. A layer that had no host layer before stays unmapped without
        // a message; only one that lost its layer in the dialog is restored.
        if (layers[i].Name.empty() || layers[i].Layer != NoLayer || before[i].Layer == NoLayer) continue;
        layers[i].Layer = before[i].Layer;
        if (ImportLog)
            ImportLog->AddText(cYZANLogWarning, AnsiToWide("Layer " + layers[i].Name +
                                                           " is not mapped to a Quorin Designer layer; its objects go to " +
                                                           LayerToString(layers[i].Layer)));
    }
    // The dialog's choice of errors, warnings and events is applied before CommitSections, so it
    // is in force for messages logged while committing.
    if (LoadLog) {
        IYZANImporter_LogReport* rawReport = nullptr;
        if (SUCCEEDED(LoadLog->GetLogReport(rawReport)) && rawReport) {
            ComPtr<IYZANImporter_LogReport> report = ComPtr<IYZANImporter_LogReport>::attach(rawReport);
            IYZANImporter_ReportOption* rawOption = nullptr;
            if (SUCCEEDED(report->GetReportOption(rawOption)) && rawOption) {
                ComPtr<IYZANImporter_ReportOption> option = ComPtr<IYZANImporter_ReportOption>::attach(rawOption);
                option->SetLogAllErrors(dialog->ViewErrors());
                option->SetLogAllWarnings(dialog->ViewWarnings());
                option->SetLogAllEvents(dialog->ViewEvents());
            }
        }
    }
    CommitSections();
    RebuildCopperPours();
    return true;
}

void TOrvelAsciiFile::ExportLibrary() {
    NotifyBoard(*this, {{13, false}});
    if (!BoardHandle || !OwnedLibrary) return;
    OwnedLibrary->ContainerHandle = BoardHandle;
    OwnedLibrary->BoardHandle = BoardHandle;
    // Unlike CommitSections, the export also hands over the board object and the importer options.
    OwnedLibrary->Board = Board;
    OwnedLibrary->ImporterOptions = ImporterOptions;
    OwnedLibrary->StatusHandler = StatusHandler;
    OwnedLibrary->ExportToHostLibrary();
    OwnedLibrary->FlushPadMessages();
}

void TOrvelAsciiFile::RebuildCopperPours() {
    if (StatusHandler) {
        StatusHandler->SetText1(u"Rebuilding Copper Pour Polygons...");
        StatusHandler->SetText2(u"Rebuilding Copper Pour Polygons...");
    }
    ComPtr<IPCB_Board> board = GetBoardInterface();
    if (!board) return;
    IPCB_BoardIterator* raw = nullptr;
    if (FAILED(board->BoardIterator_Create(raw)) || !raw) return;
    ComPtr<IPCB_BoardIterator> iterator = ComPtr<IPCB_BoardIterator>::attach(raw);
    iterator->AddFilter_ObjectSet(1u << ePolygonObject);  // one bit per object kind
    TLegacyLayerSet layers{};
    for (int l = 1; l <= 75; ++l) layers.Set(l);
    iterator->AddFilter_LayerSet(layers);
    std::vector<ComPtr<IPCB_Polygon>> polygons;
    IPCB_Primitive* object = nullptr;
    for (iterator->FirstPCBObject(object); object; iterator->NextPCBObject(object)) {
        ComPtr<IPCB_Primitive> primitive = ComPtr<IPCB_Primitive>::attach(object);
        // Ownership has passed to primitive; the cleared pointer also ends the loop if
        // NextPCBObject stores nothing.
        object = nullptr;
        ComPtr<IPCB_Polygon> polygon = primitive.as<IPCB_Polygon>();
        if (!polygon) break;
        polygons.push_back(polygon);
    }
    // The polygons are collected first and the iterator is closed before the first Rebuild, so the
    // board is not being iterated while its polygons change. The list holds its own references,
    // which keep the polygons usable afterwards.
    board->BoardIterator_Destroy(iterator.get());
    if (StatusHandler) StatusHandler->StartProgress(static_cast<int32_t>(polygons.size()));
    for (auto& polygon : polygons) {
        // One step per polygon matches the total given to StartProgress: 12 polygons make 12
        // steps.
        StepStatus(1);
        polygon->Rebuild();
    }
    if (StatusHandler) StatusHandler->FinishProgress();
}
