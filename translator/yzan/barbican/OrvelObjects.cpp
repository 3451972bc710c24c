/*
 * Reads a Y-ZAN ASCII file as nested bracketed groups and puts the result on a host board, or
 * writes its library as footprints. The file object walks the root's sections, and the section
 * objects parse themselves through the shared Parser, counting brackets in Depth until their own
 * group closes. A child copies its parent's context when constructed, so units and library must be
 * in place before the sections that rely on them are made. Parsing comes first; Commit or
 * ExportLibrary then works on the stored sections. The value readers, unit conversion and host
 * look-ups serve those objects.
 */
#include "OrvelObjects.h"

#include <cmath>

#include "BarbicanDialogs.h"
#include "BarbicanPcbApi.h"
#include "BarbicanPcbObjects.h"
#include "OrvelDesign.h"
#include "OrvelDraw.h"
#include "OrvelLibrary.h"
#include "OrvelTokens.h"
#include "TranslateDialog.h"

namespace barbican {

// The context is a snapshot: a later change to the parent's Units, Library or Board does not reach
// children already made. Without a parent the members keep their defaults and the creator must set
// Parser itself.
TOrvelObject::TOrvelObject(TOrvelObject* parent) {
    if (!parent) return;
    Parser = parent->Parser;
    Report = parent->Report;
    Units = parent->Units;
    Container = parent->Container;
    NetContainer = parent->NetContainer;
    LibraryMode = parent->LibraryMode;
    Library = parent->Library;
    Netlist = parent->Netlist;
    Board = parent->Board;
}

TOrvelObject::~TOrvelObject() = default;

// Adds the primitive to both containers when both are set, so a net's object belongs to the board
// and to its net.
void TOrvelObject::Commit() {
    if (Container) PcbApi_AddObjectToContainer(Container, Primitive);
    if (NetContainer) PcbApi_AddObjectToContainer(NetContainer, Primitive);
}

// Called after an unknown keyword was read, with its opening bracket already counted in Depth. At
// Depth 1 the token is a bare word of the object's own group, so nothing is skipped and the
// caller's loop goes on.
void TOrvelObject::SkipGroup() {
    if (!Parser || Depth <= 1) return;
    if (Report)
        Report->AddLoadWarning(4, "Skipping Token " + Parser->LastText + " On Line " + std::to_string(Parser->LineNumber));
    // The counter starts at 1 for the bracket already open. With "(foo (bar 1) 2)" and foo just
    // read, it goes 2, 1, 0, and the one Depth level that foo's bracket added is taken back below.
    int32_t counter = 1;
    while (counter > 0 && Reading()) {
        const int32_t t = Parser->NextToken();
        if (t == tkOpen) ++counter;
        if (t == tkClose) --counter;
    }
    --Depth;
}

// Same walk as SkipGroup but silent and without the Depth check, so the caller must be inside a
// group it has counted.
void TOrvelObject::PassGroup() {
    if (!Parser) return;
    int32_t counter = 1;
    while (counter > 0 && Reading()) {
        const int32_t t = Parser->NextToken();
        if (t == tkOpen) ++counter;
        if (t == tkClose) --counter;
    }
    --Depth;
}

// Reads one word and returns base plus its position in the list, ignoring case: with base 1 the
// second word gives 2. A word not listed gives otherwise, so the order of the list fixes the
// codes.
int32_t TOrvelObject::WordCode(std::initializer_list<const char*> words, int32_t base, int32_t otherwise) {
    const std::string word = ReadString();
    int32_t code = base;
    for (const char* w : words) {
        if (SameText(word, w)) return code;
        ++code;
    }
    return otherwise;
}

// Null when no library is set or Library is of another type, so callers must check the result.
TOrvelLibrary* TOrvelObject::Lib() const { return dynamic_cast<TOrvelLibrary*>(Library); }

// Mils and inches are both parsed as imperial; a bare inch number is then multiplied by 1000,
// since an inch is 1000 mils. Text that carries MM or MIL itself is not scaled.
int32_t ConvertNumber(const std::string& text, uint8_t units) {
    bool imperial = units != cUnitsMm;
    std::string own = text;
    for (char& c : own)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    const bool ownUnit = own.find("MM") != std::string::npos || own.find("MIL") != std::string::npos;
    int32_t result = 0;
    ParseLength(text, result, imperial);
    if (units == cUnitsInch && !ownUnit) {
        const double scaled = static_cast<double>(result) * 1000.0;
        // A scaled value that does not fit 32 bits becomes 0 instead of overflowing in the cast.
        result = std::fabs(scaled) > 2147483647.0 ? 0 : static_cast<int32_t>(scaled);
    }
    return result;
}

// Reads a number and an optional separate unit word, which overrides the file's unit for this
// value alone.
int32_t TOrvelObject::ReadCoord() {
    if (!Parser) return 0;
    Parser->NextToken();
    // Copied because reading the unit word replaces LastText.
    const std::string number = Parser->LastText;
    uint8_t unit = Units;
    // Peeks without consuming, so a following number or bracket stays for the next read. A word
    // starting with i or m is consumed even if it is none of the three units; the default unit
    // then stands.
    const char c = Parser->PeekNonBlank();
    if (c == 'I' || c == 'M' || c == 'i' || c == 'm') {
        Parser->NextToken();
        const std::string& word = Parser->LastText;
        if (SameText(word, "mm")) unit = cUnitsMm;
        else if (SameText(word, "in")) unit = cUnitsInch;
        else if (SameText(word, "mil")) unit = cUnitsMil;
    }
    return ConvertNumber(number, unit);
}

int32_t TOrvelObject::ReadInteger() { return Parser ? Parser->ReadInteger() : 0; }
double TOrvelObject::ReadFloat() { return Parser ? Parser->ReadFloat() : 0.0; }

void TOrvelObject::ReadPoint(int32_t& x, int32_t& y) {
    x = ReadCoord();
    y = ReadCoord();
}

// Any word other than True, in any case, counts as false.
bool TOrvelObject::ReadBoolean() {
    if (!Parser) return false;
    Parser->NextToken();
    return SameText(Parser->LastText, "True");
}

std::string TOrvelObject::ReadString() {
    if (!Parser) return {};
    Parser->NextToken();
    // Longer text is cut to 255 characters; the token itself is consumed whole.
    return Parser->LastText.substr(0, 255);
}

// Gives the first net whose name matches exactly, case included, or null. The scan refetches one
// TPcbNet for handle after handle, so its cost grows with the number of nets on the board.
PcbHandle TOrvelObject::FindHostNet(const std::string& name) const {
    PcbHandle found = nullptr;
    // While a design commits, its index of the board's nets answers.
    if (IndexedHostNet(name, found)) return found;
    PcbHandle iterator = PcbApi_CreateIterator(Board, okNet);
    if (!iterator) return nullptr;
    TPcbNet net(nullptr);
    for (PcbHandle h = PcbApi_GetFirstObject(iterator); h && !found; h = PcbApi_GetNextObject(iterator)) {
        net.Handle = h;
        if (net.Exchange(cPcbFetch) == 0 && net.Name == name) found = h;
    }
    PcbApi_DestroyIterator(iterator);
    return found;
}

// Finds the component by its designator text, then the pad by name among that component's own
// objects. Null also results when the component exists but has no such pad.
PcbHandle TOrvelObject::FindHostPad(const std::string& compRef, const std::string& pinName) const {
    PcbHandle found = nullptr;
    PcbHandle components = PcbApi_CreateIterator(Board, okComponent);
    if (!components) return nullptr;
    TPcbComponent component(nullptr);
    TPcbText designator(nullptr);
    TPcbPad pad(nullptr);
    for (PcbHandle c = PcbApi_GetFirstObject(components); c && !found; c = PcbApi_GetNextObject(components)) {
        component.Handle = c;
        component.Exchange(cPcbFetch);
        // A component without a designator object cannot match, and the fetch below needs a valid
        // handle.
        if (!component.NameText) continue;
        designator.Handle = component.NameText;
        designator.Exchange(cPcbFetch);
        if (designator.Text != compRef) continue;
        if (PcbHandle pads = PcbApi_CreateIterator(c, okPad)) {
            for (PcbHandle p = PcbApi_GetFirstObject(pads); p; p = PcbApi_GetNextObject(pads)) {
                pad.Handle = p;
                pad.Exchange(cPcbFetch);
                if (pad.Name == pinName) {
                    found = p;
                    break;
                }
            }
            PcbApi_DestroyIterator(pads);
        }
        // The first component of that designator decides.
        break;
    }
    PcbApi_DestroyIterator(components);
    return found;
}

const char* PadShapeName(uint8_t code) {
    static const char* const kNames[] = {"No Shape",        "Ellipse",         "Oval",
                                         "Rectangle",       "Rounded Rectangle", "Thermal 2 Spoke",
                                         "Thermal 2 Spoke/90", "Thermal 4 Spoke", "Thermal 4 Spoke/45",
                                         "Direct Connect",  "No Connect",      "Polygon",
                                         "Target",          "Mounting Hole"};
    // The bound matches the 14 names above; codes from 14 up give an empty string.
    return code < 14 ? kNames[code] : "";
}

// Folds the shape codes of PadShapeName into four host values: 0 stays 0, Rectangle (3) gives 2,
// Polygon (11) gives 3. The rest give 1, so a Rounded Rectangle (4) becomes 1 as an Ellipse does.
uint8_t HostPadShape(uint8_t code) {
    if (code == 0) return 0;
    if (code == 3) return 2;
    if (code == 11) return 3;
    return 1;
}

// ---------------------------------------------------------------------------

void TOrvelAsciiHeader::Parse() {
    if (!Parser) return;
    // The caller has already consumed this group's bracket and keyword, hence 1. A child such as
    // "(fileUnits mm)" raises Depth to 2 and its bracket brings it back to 1; the header's own
    // closing bracket gives 0 and ends the loop.
    Depth = 1;
    while (Depth > 0 && Reading()) {
        const int32_t t = Parser->NextToken();
        switch (t) {
            case tkOpen: ++Depth; break;
            case tkClose: --Depth; break;
            case tkAsciiVersion:
                VersionMajor = ReadInteger();
                VersionMinor = ReadInteger();
                break;
            case tkTimeStamp:
                for (int32_t& v : TimeStamp) v = ReadInteger();
                break;
            case tkFileAuthor: Author = ReadString(); break;
            case tkCopyright: Copyright = ReadString(); break;
            case tkProgram:
                ProgramName = ReadString();
                ProgramVersion = ReadString();
                break;
            case tkHeaderString: HeaderString = ReadString(); break;
            case tkGuidString: GuidString = ReadString(); break;
            case tkFileUnits: {
                const std::string word = ReadString();
                // Any word other than mm or in, even an unknown one, is taken as mils.
                FileUnits = SameText(word, "mm") ? cUnitsMm : SameText(word, "in") ? cUnitsInch : cUnitsMil;
                break;
            }
            default: SkipGroup(); break;
        }
    }
}

// Consumes a section without storing anything: SkipGroup passes nested groups, while bare words at
// the section's own level are dropped one by one.
void TOrvelSection::Parse() {
    if (!Parser) return;
    Depth = 1;
    while (Depth > 0 && Reading()) {
        const int32_t t = Parser->NextToken();
        if (t == tkOpen) ++Depth;
        else if (t == tkClose) --Depth;
        else SkipGroup();
    }
}

// ---------------------------------------------------------------------------

TOrvelAsciiFile::TOrvelAsciiFile(TOrvelParser* parser, const std::string& fileName)
    : TOrvelObject(nullptr), FileName(fileName) {
    // There is no parent to copy from, so Parser is set here, before any section is constructed
    // from this object.
    Parser = parser;
}

TOrvelAsciiFile::~TOrvelAsciiFile() = default;

// Accepts the root keyword with or without its bracket and leaves the parser just after the
// version text, ready for the first section. False means there is nothing to read on for.
bool TOrvelAsciiFile::ReadRoot() {
    if (!Parser) return false;
    int32_t token = Parser->NextToken();
    if (token == tkOpen) token = Parser->NextToken();  // the root group's own bracket
    if (token != tkRoot) {
        if (Report) Report->AddLoadError(1);
        return false;
    }
    Parser->NextToken();
    VersionText = Parser->LastText;
    return true;
}

void TOrvelAsciiFile::ReadHeader() {
    Header = std::make_unique<TOrvelAsciiHeader>(this);
    Header->Parse();
    // Sections made after this point copy the new unit; those read before the header keep the old
    // one.
    Units = Header->FileUnits;
}

// The earlier section is kept alive rather than destroyed, because objects read before the
// replacement still hold raw pointers to it.
void TOrvelAsciiFile::Replace(std::unique_ptr<TOrvelObject>& section, std::unique_ptr<TOrvelObject> next) {
    if (section) replaced_.push_back(std::move(section));
    section = std::move(next);
}

void TOrvelAsciiFile::ReadLibrary() {
    // The empty library a file starts with is no section of its own.
    const auto* earlier = libraryRead_ ? dynamic_cast<const TOrvelLibrary*>(ownedLibrary_.get()) : nullptr;
    // Taken before parsing, which moves the parser on, so that the warning names the line where
    // the section starts.
    const int32_t line = Parser ? Parser->LineNumber : 0;
    // Cleared so that the new library does not copy the pointer to the earlier one from its
    // parent.
    Library = nullptr;
    auto library = std::make_unique<TOrvelLibrary>(this);
    library->Parse();
    if (earlier && Report)
        Report->AddLoadWarning(4, "Library " + library->Name + " On Line " + std::to_string(line) +
                                      " Replaces Library " + earlier->Name + "; What Was Read Before It Keeps " +
                                      earlier->Name);
    Replace(ownedLibrary_, std::move(library));
    Library = ownedLibrary_.get();
    libraryRead_ = true;
}

void TOrvelAsciiFile::ReadNetlist() {
    // Unlike the library, no empty netlist is made up front, so a non-null pointer already means
    // an earlier section was read.
    const auto* earlier = dynamic_cast<const TOrvelNetlist*>(ownedNetlist_.get());
    const int32_t line = Parser ? Parser->LineNumber : 0;
    Netlist = nullptr;
    auto netlist = std::make_unique<TOrvelNetlist>(this);
    netlist->Parse();
    if (earlier && Report)
        Report->AddLoadWarning(4, "Netlist " + netlist->Name + " On Line " + std::to_string(line) +
                                      " Replaces Netlist " + earlier->Name + "; What Was Read Before It Keeps " +
                                      earlier->Name);
    Replace(ownedNetlist_, std::move(netlist));
    Netlist = ownedNetlist_.get();
}

void TOrvelAsciiFile::Parse() {
    if (!ReadRoot()) return;
    // The design's layer names live in the library's layer list: a file
    // without a library section gets an empty one.
    ownedLibrary_ = std::make_unique<TOrvelLibrary>(this);
    Library = ownedLibrary_.get();
    while (Reading()) {
        switch (Parser->NextToken()) {
            case tkAsciiHeader: ReadHeader(); break;
            case tkLibrary: ReadLibrary(); break;
            case tkNetlist: ReadNetlist(); break;
            case tkPcbDesign:
                // Set before the design is constructed, since the design copies the mode from this
                // object.
                LibraryMode = false;
                Design = std::make_unique<TOrvelPCBDesign>(this);
                Design->Parse();
                if (Parser->AtEnd && !Parser->Aborted) ShowError("Unexpected End Of File");
                break;
            case tkSchematicDesign: LibraryMode = true; break;
            default: break;
        }
    }
    if (!Report || (Parser && Parser->Aborted)) return;
    // Tests libraryRead_ and not the pointer, because the empty starting library makes the pointer
    // non-null in every file that reaches this line.
    for (const auto& [missing, what] : {std::pair<bool, const char*>{!libraryRead_, "Library"},
                                        {!ownedNetlist_, "Netlist"},
                                        {!Design, "Design"}})
        if (missing) Report->AddLoadWarning(4, std::string("The File Has No ") + what + " Section");
}

// Stops at the first netlist, design or schematic, so a library after one of those is not read. No
// empty library is made here: if none is found, Library stays null and ExportLibrary does nothing.
void TOrvelAsciiFile::ParseLibrarySections() {
    if (!ReadRoot()) return;
    while (Reading()) {
        switch (Parser->NextToken()) {
            case tkAsciiHeader: ReadHeader(); break;
            case tkLibrary: ReadLibrary(); break;
            case tkNetlist:
            case tkPcbDesign:
            case tkSchematicDesign: return;
            default: break;
        }
    }
}

// Must be paired with EndBoardUpdate for the same board; Commit sends its polygon messages between
// the two.
void TOrvelAsciiFile::BeginBoardUpdate(PcbHandle board) {
    PcbApi_EventRouter_SendMessage(nullptr, nullptr, 14, nullptr);
    PcbApi_EventRouter_SendMessage(nullptr, nullptr, 12, board);
    PcbApi_EventRouter_SendMessage(nullptr, nullptr, 7, nullptr);
}

void TOrvelAsciiFile::EndBoardUpdate(PcbHandle board) {
    PcbApi_EventRouter_SendMessage(nullptr, nullptr, 8, nullptr);
    PcbApi_EventRouter_SendMessage(nullptr, nullptr, 10, nullptr);
    PcbApi_EventRouter_SendMessage(nullptr, nullptr, 11, board);
}

void TOrvelAsciiFile::Commit() {
    PcbApi_EventRouter_SendMessage(nullptr, nullptr, 13, nullptr);
    if (!Board) return;
    TOrvelLibrary* library = Lib();
    if (!library) return;
    // A file of no netlist and no design (its header alone) has nothing to
    // put on a board: the board is left as it was and nothing was loaded.
    if (!Netlist && !Design) return;
    std::unique_ptr<TTranslateDialog> dialog(CreateForm<TTranslateDialog>(nullptr));
    dialog->SetFileName(FileName);
    dialog->SetLayerList(library->LayerList);
    // Leaving the dialog any other way than OK ends here, with Committed unchanged and no object
    // added to the board.
    if (dialog->ShowModal() != mrOk) return;
    // The chosen mapping goes into the library's own layer list before the netlist and design
    // commit, so they work with the user's layers.
    dialog->ApplyMapping(library->LayerList);
    if (Report) dialog->ApplyReportSettings(*Report);
    dialog.reset();
    Committed = true;
    // The list has to be open before the commits, as the loop below goes through what it holds
    // once they are done.
    BeginRepourList(Board);
    // The netlist goes first so that its nets are on the board when design objects look them up by
    // name.
    if (Netlist) {
        Netlist->Container = Board;
        Netlist->Commit();
    }
    if (Design) {
        Design->Container = Board;
        Design->Commit();
    }
    BeginBoardUpdate(Board);
    for (PcbHandle polygon : *RepourList()) {
        PcbApi_EventRouter_SendMessage(Board, nullptr, 2, polygon);
        PcbApi_EventRouter_SendMessage(nullptr, nullptr, 3, polygon);
    }
    EndBoardUpdate(Board);
    EndRepourList();
}

void TOrvelAsciiFile::ExportLibrary() {
    PcbApi_EventRouter_SendMessage(nullptr, nullptr, 13, nullptr);
    TOrvelLibrary* library = Lib();
    if (!Board || !library) return;
    // The library copied its context when it was constructed, so both are set again here to the
    // file's present Board.
    library->Container = Board;
    library->Board = Board;
    library->ExportFootprints();
    Committed = true;
}

}  // namespace barbican
