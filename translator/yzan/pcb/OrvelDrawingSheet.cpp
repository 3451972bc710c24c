#include "OrvelDrawingSheet.h"

#include "OrvelLibrary.h"
#include "YZANKeywords.h"
#include "YZANParser.h"

namespace {

// The records a sheet draws with: those of the design's objects on all
// layers, less test points (which belong to the board). "metafile" and any
// other group are skipped with their log line.
bool IsSheetDrawRecord(int32_t token) {
    switch (token) {
        case tkArc:
        case tkTriplePointArc:
        case tkAttr:
        case tkCopperPour:
        case tkCopperPour95:
        case tkDetail:
        case tkFromTo:
        case tkGluePoint:
        case tkInfoPoint:
        case tkLine:
        case tkLineKeepOut:
        case tkPad:
        case tkPattern:
        case tkPcbPoly:
        case tkPickPoint:
        case tkPlane:
        case tkPolyCutOut:
        case tkPolyKeepOut:
        case tkRefPoint:
        case tkRoom:
        case tkTable:
        case tkText:
        case tkVia: return true;
        default: return false;
    }
}

}  // namespace

bool ValueFollows(const TOrvelObject& record) {
    if (!record.Parser) return false;
    const char next = record.Parser->PeekChar();
    return next != '(' && next != ')' && next != 0;
}

// ---------------------------------------------------------------------------
// The title sheet and its parts

void TOrvelBorder::Parse() {
    if (!BeginParse()) return;
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkIsVisible: Visible = ReadBoolean(); return true;
            case tkHeight: Height = ReadCoord(); return true;
            case tkWidth: Width = ReadSize(); return true;
            case tkOffset: Offset = ReadPoint(); return true;
            default: return false;
        }
    });
}

void TOrvelZones::ParseZoneGroup(TOrvelZoneGroup& group) {
    if (ValueFollows(*this)) group.Count = ReadInteger();
    if (group.Count < 0) {
        LogLoadWarning("Negative zone count On Line " + IntToStr(Parser->LineNo) + "; 0 is used");
        group.Count = 0;
    }
    ParseInner([&](int32_t token) {
        // Other words leave the numbering as it was.
        switch (token) {
            case tkNumDirection: {
                const ShortString word = ReadString();
                if (SameText(word, "Ascending")) group.Direction = TOrvelZoneGroup::zdAscending;
                else if (SameText(word, "Descending")) group.Direction = TOrvelZoneGroup::zdDescending;
                return true;
            }
            case tkNumType: {
                const ShortString word = ReadString();
                if (SameText(word, "Alphabetic")) group.Numbering = TOrvelZoneGroup::znAlphabetic;
                else if (SameText(word, "Numeric")) group.Numbering = TOrvelZoneGroup::znNumeric;
                return true;
            }
            default: return false;
        }
    });
}

void TOrvelZones::Parse() {
    if (!BeginParse()) return;
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkIsVisible: Visible = ReadBoolean(); return true;
            case tkTextStyleRef: TextStyle = ReadString(); return true;
            case tkHorizontalZones: ParseZoneGroup(Horizontal); return true;
            case tkVerticalZones: ParseZoneGroup(Vertical); return true;
            default: return false;
        }
    });
}

TOrvelTitleSheet::~TOrvelTitleSheet() = default;

void TOrvelTitleSheet::ParseDrawObjects() {
    ParseInner([&](int32_t token) {
        if (!IsSheetDrawRecord(token)) return false;
        TOrvelObject* record = ParsePrimitiveRecord(this, token, true);
        if (!record) return false;
        DrawObjects.emplace_back(record);
        return true;
    });
}

void TOrvelTitleSheet::Parse() {
    if (!BeginParse()) return;
    SourceLine = Parser->LineNo;
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkTitleSheetNameDef: Name = ReadString(); return true;
            case tkTitleSheetScale: Scale = ReadFloat(); return true;
            case tkIsVisible: Visible = ReadBoolean(); return true;
            case tkOffset: Offset = ReadPoint(); return true;
            case tkBorder: Border.reset(ParseChild<TOrvelBorder>(this)); return true;
            case tkZones: Zones.reset(ParseChild<TOrvelZones>(this)); return true;
            case tkPcbDrawObj: ParseDrawObjects(); return true;
            // The schematic's drawing has no place on a board: each of its
            // records is skipped with its own log line.
            case tkSchDrawObj: ParseInner([](int32_t) { return false; }); return true;
            default: return false;
        }
    });
    // A board has no drawing sheet: say what stays behind.
    if (!DrawObjects.empty())
        LogImportWarning("YZAN Title Sheet [" + Name.str() + "] On Line " + IntToStr(SourceLine) + ": its " +
                         IntToStr(static_cast<int32_t>(DrawObjects.size())) +
                         " drawing objects are not imported; a board has no drawing sheet.");
}

// ---------------------------------------------------------------------------

void TOrvelDetail::Parse() {
    if (!BeginParse()) return;
    SourceLine = Parser->LineNo;
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkFilename: FileName = ReadString(); return true;
            case tkPt: Position = ReadPoint(); return true;
            case tkExtent: Extent = ReadPoint(); return true;
            // A title given as a nested record instead of a text is left
            // to the loop, which skips and logs it.
            case tkTitle:
                if (ValueFollows(*this)) Title = ReadString();
                return true;
            case tkSubtitle:
                if (ValueFollows(*this)) Subtitle = ReadString();
                return true;
            case tkTextStyleRef: TextStyle = ReadString(); return true;
            default: return false;
        }
    });
    // On a title sheet the sheet names its drawing objects as a whole.
    if (!Parent || Parent->Kind != okTitleSheet)
        LogImportWarning("YZAN Detail [" + Title.str() + "] On Line " + IntToStr(SourceLine) +
                         " is not imported; a board has no drawing details.");
}
