/*
 * Collects what happened during the load of an OrCAD PCB file and its import, and turns it into a
 * .rpt text file and into log messages. During the load, name records build a table that other
 * records refer to by index, so names must arrive before the records that use them. Loader and
 * importer calls add lines with a detail level to six lists: errors, warnings and events, for load
 * and for import. Counters run beside the error and warning lists and also count cases that give
 * no text. The two writers come last; they apply one filter per list, so filtering changes what is
 * shown and not what is collected.
 */
#include "ReportManager.h"

#include <algorithm>
#include <fstream>

#include "ComBase.h"
#include "LibraryDocuments.h"
#include "OrcadHost.h"
#include "PCB_Interfaces.h"
#include "RT_ClientAPI.h"
#include "RT_FileOwnership.h"
#include "RT_Importer.h"
#include "RT_PCB.h"
#include "RT_PCBCoordinates.h"
#include "RT_PcbGroups.h"
#include "RT_PcbPrimitives.h"
#include "RT_PcbRules.h"
#include "RT_Runtime.h"
#include "WinFiles.h"

namespace {

using std::to_string;

// Takes a 64-bit value so that the 16-bit and 32-bit record fields, the counters and the loop
// numbers all go through one conversion.
AnsiString Str(int64_t v) { return to_string(v); }

// The level says how much detail a line is. The code below uses 1 for headings, messages and blank
// separators and 2 to 4 for finer and finer detail. The log writer depends on this: a level 1 line
// starts a new message there, so a new error or warning should start with one.
void Add(TReportLines& lines, uint8_t level, const AnsiString& text) { lines.push_back({level, text}); }

// Indexed by the record kind that DumpRecord receives, kinds 0 to 20. Entries 1 and 2 are empty:
// names get no section, and kind 2 opens one without a heading. The order must stay in step with
// the switch in DumpRecord.
const char* const cDumpHeadings[21] = {"Load Events: Header Infomation.",
                                       "",
                                       "",
                                       "Load Events: Layer Infomation.",
                                       "Load Events: Thru Codes Infomation.",
                                       "Load Events: Footprint Infomation.",
                                       "Load Events: Package Infomation.",
                                       "Load Events: Components Infomation.",
                                       "Load Events: Net Infomation.",
                                       "Load Events: Connection Infomation.",
                                       "Load Events: Obstacle Infomation.",
                                       "Load Events: Static Text Infomation.",
                                       "Load Events: Attribute Infomation.",
                                       "Load Events: Global DB Infomation.",
                                       "Load Events: Parameters Infomation.",
                                       "Load Events: Host Infomation.",
                                       "Load Events: Error Infomation.",
                                       "Load Events: Color Infomation.",
                                       "Load Events: Pin Infomation.",
                                       "Load Events: Spare Via Infomation.",
                                       "Load Events: Obstacle Instance Infomation."};

// Names for the kind bytes stored inside attribute records. This numbering differs from the other
// tables here: a net is 11 in this one, 8 in the dump headings and 10 in the size warnings, so a
// kind from one must not be used to index another.
const char* const cRecordKindNames[27] = {
    "IO Error Kind",   "Header Kind",      "DB Kind",         "Net Class Kind",       "Parameter Kind",
    "Name Kind",       "Layer Kind",       "Thru Code Kind",  "Footprint Kind",       "Package Kind",
    "Component Kind",  "Net Kind",         "Connection Kind", "Obstacle Kind",        "Text Kind",
    "Note Kind",       "Color Kind",       "Attribute Kind",  "Host Kind",            "Error Kind",
    "End Of File Kind", "No Attribute Kind", "Count Attribute Kind", "Pin Attribute Kind", "Pin Kind",
    "Spare Via Kind",  "Obstacle Instance Kind"};

const char* const cRuleKindNames[42] = {"Clearance Rule",
                                        "Parallel Segment Rule",
                                        "Max Min Width Rule",
                                        "Max Min Length Rule",
                                        "Matched Lengths Rule",
                                        "Daisy Chain Stub Length Rule",
                                        "Power Plane Connect Style Rule",
                                        "Routing Topology Rule",
                                        "Routing Priority Rule",
                                        "Routing Layers Rule",
                                        "Routing Corner Style Rule",
                                        "Routing Via Rule",
                                        "Power Plane Expansion Rule",
                                        "Solder Mask Expansion Rule",
                                        "Paste Mask Expansion Rule",
                                        "Short Circuit Rule",
                                        "Broken Nets Rule",
                                        "Vias Under SMD Rule",
                                        "Maximum Via Count Rule",
                                        "Minimum Annular Ring Rule",
                                        "Polygon Connect Style Rule",
                                        "Acute Angle Rule",
                                        "Confinement Constraint Rule",
                                        "SMD to Corner Rule",
                                        "Component Clearance Rule",
                                        "Component Rotations Rule",
                                        "Permitted Layers Rule",
                                        "Nets To Ignore Rule",
                                        "Signal Stimulus Rule",
                                        "Max Overshoot on Falling Edge Rule",
                                        "Max Overshoot on Rising Edge  Rule",
                                        "Max Undershoot on Falling Edge  Rule",
                                        "Max Undershoot on Rising Edge  Rule",
                                        "Max Min Impedance Rule",
                                        "Min Signal Top Value Rule",
                                        "Max Signal Base Value Rule",
                                        "Flight Time on Rising Edge Rule",
                                        "Flight Time on Falling Edge Rule",
                                        "Layer Stack Rule",
                                        "Max Slop on Riding Edge Rule",
                                        "Max Slop on Falling Edge Rule",
                                        "Supply Nets Rule"};

// Indexed by the kind passed to AddSizeWarning, which has a numbering of its own. Its upper limit
// there, 24, is the last index of this table, so both have to change together.
const char* const cSizeWarnings[25] = {
    "WARNING: Design File Header Object is the Incorrect Size",
    "WARNING: Design File Global Record is the Incorrect Size",
    "WARNING: Net Class Record is the Incorrect Size",
    "WARNING: N Paramater Record is the Incorrect Size",
    "WARNING: Name Record is the Incorrect Size",
    "WARNING: Level/Layer Record is the Incorrect Size",
    "WARNING: Thru/Via Record is the Incorrect Size",
    "WARNING: Footprint Symbol Record is the Incorrect Size",
    "WARNING: Package Information Record is the Incorrect Size",
    "WARNING: Component Record is the Incorrect Size",
    "WARNING: Net Record is the Incorrect Size",
    "WARNING: Connection/From-To Record is the Incorrect Size",
    "WARNING: Obstacle Record is the Incorrect Size",
    "WARNING: Text Record is the Incorrect Size",
    "WARNING: Note Record is the Incorrect Size",
    "WARNING: Color Record is the Incorrect Size",
    "WARNING: Attribute Record is the Incorrect Size",
    "WARNING: Host Record is the Incorrect Size",
    "WARNING: Error Record is the Incorrect Size",
    "WARNING: Pin Kind Record is the Incorrect Size",
    "WARNING: Spare Via Record is the Incorrect Size",
    "WARNING: Obstacle Instance Record is the Incorrect Size",
    "WARNING: No Attribute Record Found : Unknown information not translated",
    "WARNING: Count Attribute Found : Unkown infomation is not translated",
    "WARNING: Pin Attribute Found : Unknown information is not translated"};

// A line shows when its level is at or below the filter. Lines start at level 1, so filter 0 hides
// a whole list, while filter 2 keeps the messages and their first details and drops levels 3 and
// 4.
bool Passes(const TReportLine& line, uint8_t filter) { return line.Level <= filter; }

}  // namespace

// Gaps in the numbering hold empty strings, and a kind outside 0 to 29 gives an empty string too,
// so the result alone does not tell the two apart.
AnsiString AttributeKindName(int32_t kind) {
    static const char* const names[30] = {"Error Attribute", "Alternate Symbol Attribute", "Jumper Attribute",
                                          "Was Attribute", "User Attribute", "Height Attribute",
                                          "Group Restrict Attribute", "Via Restrict Attribute", "Gate ID Attribute",
                                          "Net Max Attribute", "Net Min Attribute", "Net Parallel Attribute", "",
                                          "Source File Attribute", "", "", "Net Space Attribute", "",
                                          "Net Width By Layer Attribute", "Named Attribute", "",
                                          "Unknown Attribute", "Unknown Attribute", "Unknown Attribute",
                                          "Unknown Attribute", "Unknown Attribute", "Original Symbol Attribute",
                                          "Test Point Attribute", "Net Plane Attribute", "Net Class Attribute"};
    // The range test must come before the lookup, because the kind is a byte read from the design
    // file and can be as high as 255.
    return kind >= 0 && kind < 30 ? names[kind] : "";
}

// Gives an empty string for a kind outside 0 to 26, so an unexpected byte in an attribute record
// leaves the report line without a name.
AnsiString RecordKindName(int32_t kind) { return kind >= 0 && kind < 27 ? cRecordKindNames[kind] : ""; }

// Unlike the two lookups above, an unlisted kind gets a visible text here, so the line that
// reports an added rule still reads as a sentence.
AnsiString RuleKindName(int32_t kind) { return kind >= 0 && kind < 42 ? cRuleKindNames[kind] : "Unknown Rule Kind"; }

// Looks up a name by its position in the order in which DumpRecord received the name records. A
// negative index, or one past the names read so far, gives an empty string. The size is cast to a
// signed type so that a negative index is compared as negative.
AnsiString TReportManager::NameOf(int64_t index) const {
    return index >= 0 && index < static_cast<int64_t>(Names.size()) ? Names[static_cast<size_t>(index)] : "";
}

// Writes one record into the load events, reading its fields at fixed byte offsets. Names are
// resolved at this moment and stored as text, so a name record that comes later does not fill in a
// line already written.
void TReportManager::DumpRecord(uint8_t kind, const TRecordBody& body) {
    const TRecordBody* b = &body;
    // Name records only extend the table and leave before the section check. They therefore write
    // no line and do not break up the section of the records around them.
    if (kind == 1) {
        Names.push_back(BodyText(b, 0, body.size()));
        return;
    }
    TReportLines& e = LoadEvents;
    // A heading is written when the kind changes, not once per kind. Records of kinds 3, 3, 4, 3
    // give three section starts, since the last one returns to a kind that is no longer current.
    if (kind != CurrentSection) {
        CurrentSection = kind;
        // Kinds from 21 up have no heading. They get only the two blank separator lines and then
        // fall to the default case, which adds nothing.
        const char* heading = kind < 21 ? cDumpHeadings[kind] : "";
        Add(e, 1, "");
        if (*heading) Add(e, 1, heading);
        Add(e, 1, "");
    }
    // Many fields hold a 32-bit index into the name table instead of text; this reads the index at
    // the given offset and resolves it.
    auto name = [&](size_t offset) { return NameOf(I32(b, offset)); };
    switch (kind) {
        case 0:
            Add(e, 2, "  OrCAD Design File Header Name: " + BodyText(b, 0, 40));
            Add(e, 4, "    Major Version      : " + Str(I16(b, 40)));
            Add(e, 4, "    Minor Version      : " + Str(I16(b, 42)));
            break;
        case 3:
            Add(e, 2, "  Layer Full Name     : " + name(0));
            Add(e, 3, "  Layer Nick Name     : " + name(4));
            Add(e, 3, "  Layer Library Name  : " + name(8));
            Add(e, 2, "");
            break;
        case 4: Add(e, 2, "  Thru Code Name       : " + name(0)); break;
        case 5:
            Add(e, 2, "  Footprint Name       : " + name(0));
            Add(e, 3, "    Number Of Pads     : " + Str(I16(b, 8)));
            break;
        case 6:
            Add(e, 2, "  Package Name         : " + name(0));
            Add(e, 3, "    Number Of Pads     : " + Str(I16(b, 8)));
            break;
        case 7:
            Add(e, 2, "  Component Name       : " + name(0));
            Add(e, 3, "    X Location         : " + Str(I32(b, 24)));
            Add(e, 3, "    Y Location         : " + Str(I32(b, 28)));
            break;
        case 8:
            Add(e, 2, "  Net Name             : " + name(0));
            Add(e, 3, "    Minimum Width      : " + Str(I32(b, 16)));
            Add(e, 4, "    Standard Width     : " + Str(I32(b, 20)));
            Add(e, 3, "    Maximum Width      : " + Str(I32(b, 24)));
            Add(e, 4, "    Total Length       : " + Str(I32(b, 8)));
            Add(e, 4, "    Enabled Layers     : " + Str(I32(b, 12)));
            break;
        case 9:
            // Nets, components and pins are printed as the raw 16-bit numbers of the record and
            // marked as an index, because only names are kept here and there is no table to
            // resolve these against. The two component numbers come first, at 20 and 22, then the
            // two pin numbers at 24 and 26.
            Add(e, 2, "  Orcad Connection Net : " + Str(I16(b, 28)) + " (Index)");
            Add(e, 4, "    Component 1        : " + Str(I16(b, 20)) + " (Index)");
            Add(e, 4, "          Pin 1        : " + Str(I16(b, 24)) + " (Index)");
            Add(e, 4, "    Component 2        : " + Str(I16(b, 22)) + " (Index)");
            Add(e, 4, "          Pin 2        : " + Str(I16(b, 26)) + " (Index)");
            break;
        case 10:
            Add(e, 4, "  Obstacle Name        : " + name(0));
            Add(e, 4, "    Bounding Rect      : " + Str(I32(b, 8)) + ", " + Str(I32(b, 12)) + " To " +
                          Str(I32(b, 16)) + ", " + Str(I32(b, 20)));
            Add(e, 4, "    Width              : " + Str(I32(b, 24)));
            break;
        case 11:
            Add(e, 2, "  Text Name            : " + name(0));
            Add(e, 4, "    Location           : " + Str(I32(b, 32)) + ", " + Str(I32(b, 36)));
            Add(e, 2, "    Text String        : " + BodyText(b, 55, 101));
            break;
        case 12:
            Add(e, 2, "  Orcad Attribute      : " + AttributeKindName(U8(b, 0)));
            // The major and minor kinds are single bytes in the numbering of RecordKindName, not
            // in that of this switch.
            Add(e, 3, "    Major Kind         : " + RecordKindName(U8(b, 1)));
            Add(e, 3, "    Minor Kind         : " + RecordKindName(U8(b, 2)));
            Add(e, 4, "    Major Id           : " + Str(I16(b, 4)));
            Add(e, 4, "    minor Id           : " + Str(I16(b, 6)));
            Add(e, 4, "    String Id          : " + name(8));
            Add(e, 4, "    value              : " + Str(I32(b, 16)));
            break;
        case 13:
            Add(e, 2, "  Board Title          : " + BodyText(b, 0, 64));
            // The factor is an 8-byte floating-point value at offset 64, right after the title, so
            // the integer fields go on at 72.
            Add(e, 3, "    Inch Factor        : " + FloatToStr(F64(b, 64)));
            Add(e, 4, "    User Divisor       : " + Str(I32(b, 72)));
            Add(e, 4, "    Connection Divisor : " + Str(I32(b, 76)));
            Add(e, 4, "    Board X Min        : " + Str(I32(b, 156)));
            Add(e, 4, "    Board Y Min        : " + Str(I32(b, 160)));
            Add(e, 4, "    Board X Max        : " + Str(I32(b, 164)));
            Add(e, 4, "    Board Y Max        : " + Str(I32(b, 168)));
            Add(e, 4, "    Board X Shift      : " + Str(I32(b, 172)));
            Add(e, 4, "    Board Y Shift      : " + Str(I32(b, 176)));
            break;
        case 14: Add(e, 2, "  Parameter Name       : " + name(52)); break;
        case 15:
            Add(e, 2, "  Host Kind            : " + Str(I16(b, 0)));
            Add(e, 4, "    Host Size          : " + Str(I16(b, 2)));
            // Four name indexes stand one after another from offset 4: n = 0 reads offset 4 and
            // prints as Name 1, n = 3 reads offset 16 and prints as Name 4.
            for (int n = 0; n < 4; ++n) Add(e, 3, "    Name " + Str(n + 1) + "             : " + name(4 + 4 * n));
            break;
        case 16:
            Add(e, 3, " Error Marker");
            Add(e, 4, "   Location X          : " + Str(I32(b, 0)));
            Add(e, 4, "   Location Y          : " + Str(I32(b, 4)));
            break;
        case 17:
            Add(e, 2, "  Color kind           : " + Str(I16(b, 0)));
            Add(e, 3, "    Layer              : " + Str(I16(b, 2)));
            // Read as unsigned and printed as eight hex digits, so that each byte of the value
            // stays visible and a high top bit does not show as a minus sign.
            Add(e, 3, "    Value              : " + IntToHex(BodyField<uint32_t>(b, 8), 8));
            break;
        case 18:
            Add(e, 3, " Pin On Comp           : " + Str(I32(b, 0)) + " (Index)");
            Add(e, 2, "   Associated Net      : " + Str(I32(b, 4)) + " (Index)");
            break;
        case 19: Add(e, 3, "  SpareVia index       : " + Str(I16(b, 0))); break;
        case 20:
            Add(e, 3, "   Obstacle Component  : " + Str(I32(b, 0)));
            Add(e, 4, "     Associated Obs    : " + Str(I32(b, 4)));
            Add(e, 4, "     Associated Net    : " + Str(I32(b, 8)));
            break;
        default: break;
    }
}

// Prints at most the first 112 bytes, 16 to a row, which makes up to seven rows. An empty body
// adds no line.
void TReportManager::HexDump(TReportLines& lines, const TRecordBody& body) {
    const size_t n = std::min<size_t>(body.size(), 112);
    for (size_t at = 0; at < n; at += 16) {
        AnsiString line = " DUMP: ";
        // The inner limit stops at the end of the data, so the last row may be short: a body of 20
        // bytes gives one row of 16 and one of 4.
        for (size_t i = at; i < std::min(n, at + 16); ++i) line += IntToHex(static_cast<int>(body[i]), 2) + " ";
        // The level rises with the offset. The row at 0 has level 2, those at 16 and 32 have level
        // 3, and those from 48 on have level 4, so a low filter still shows the start of the
        // record.
        Add(lines, at < 16 ? 2 : at < 48 ? 3 : 4, line);
    }
}

// Kinds 0 and 1 write a level 1 message with details under it. Other kinds add only the hex dump,
// whose rows start at level 2; the counter goes up in each case, so the total can exceed the
// number of messages.
void TReportManager::AddLoadError(uint8_t kind, const TRecordBody& body) {
    ++LoadErrorCount;
    switch (kind) {
        case 0:
            Add(LoadErrors, 1, "ERROR: A General IO Error has occured with the file");
            HexDump(LoadErrors, body);
            break;
        case 1:
            Add(LoadErrors, 1, "ERROR: Layer Records found before Main Database");
            Add(LoadErrors, 2, "       Invalid OrCAD Design File");
            Add(LoadErrors, 2, "       Unable to continue the translation");
            break;
        default: HexDump(LoadErrors, body); break;
    }
}

// Reports a record whose size was not as expected and adds what helps to identify it: a text from
// the body, a name found by index, the two ends of a connection, or a hex dump.
void TReportManager::AddSizeWarning(uint8_t kind, const TRecordBody& body) {
    ++LoadWarningCount;
    // The warning is already counted at this point. A kind past the end of the table raises the
    // total but adds no text, and the lookup below stays in range.
    if (kind > 24) return;
    const TRecordBody* b = &body;
    Add(LoadWarnings, 1, cSizeWarnings[kind]);
    auto nameLine = [&](const AnsiString& n) { Add(LoadWarnings, 2, "  Name : " + n); };
    switch (kind) {
        case 0: nameLine(BodyText(b, 0, 40)); break;
        case 1: nameLine(BodyText(b, 0, 64)); break;
        // Kinds 2 and 4 carry their name as text in the body itself, so the whole body is read as
        // the name. The kinds handled through NameOf hold an index.
        case 2:
        case 4: nameLine(BodyText(b, 0, body.size())); break;
        // Parameter records keep their name index at offset 52, as in the load event for them, and
        // not at the start like the kinds in the default case.
        case 3: nameLine(NameOf(I32(b, 52))); break;
        case 11:
            // Both ends go into one list entry, split by a carriage return. The report keeps that
            // character, while the log writer replaces it with a space to get a single message.
            Add(LoadWarnings, 2, "  From-To On Pin " + Str(I16(b, 24)) + " of Comp : " + Str(I16(b, 20)) + "\r" +
                                     "      And On Pin " + Str(I16(b, 26)) + " of Comp : " + Str(I16(b, 22)));
            break;
        case 17: nameLine(NameOf(I32(b, 4))); break;
        case 22:
        case 23:
        case 24: HexDump(LoadWarnings, body); break;
        default:
            // Kinds 5 to 14 start with a name index, except 11, which has its own case above.
            // Kinds 15, 16 and 18 to 21 get no name line, only the warning.
            if (kind >= 5 && kind <= 14) nameLine(NameOf(I32(b, 0)));
            break;
    }
}

// Opens a section in the import events. No current section is remembered, in contrast to
// DumpRecord, so the caller must call this once per section or the heading repeats. A kind without
// a heading still adds the two blank lines.
void TReportManager::StartImportSection(uint8_t kind) {
    const char* heading = "";
    switch (kind) {
        case 1: heading = "Import Events: Net Infomation."; break;
        case 7: heading = "Import Events: Component Infomation."; break;
        case 8: heading = "Import Events: Library Component Infomation."; break;
        case 12: heading = "Import Events: Static Text Infomation."; break;
        case 14: heading = "Import Events: Detail Track Information."; break;
        case 15: heading = "Import Events: Layer Information."; break;
        case 16: heading = "Import Events: Signal Track Information."; break;
        default: break;
    }
    Add(ImportEvents, 1, "");
    if (*heading) Add(ImportEvents, 1, heading);
    Add(ImportEvents, 1, "");
}

// Records where an OrCAD layer went, at level 2. A layer without a counterpart is reported as not
// imported, and that test comes first so that no host layer name is looked up for it.
void TReportManager::AddLayerMapping(const AnsiString& orcadLayer, TV7_Layer hostLayer) {
    if (IsNoLayer(hostLayer)) {
        Add(ImportEvents, 2, "    Orcad Layer " + orcadLayer + " is not imported");
        return;
    }
    ShortString name;
    LayerToShortStringOrAny(hostLayer, name);
    Add(ImportEvents, 2, "    Orcad Layer " + orcadLayer + " mapped to Quorin Designer Layer " + name.str());
}

namespace {

// A host coordinate as the report shows it, in mils.
AnsiString CoordText(int32_t v) { return IntToStr(static_cast<int64_t>(CoordToMilsRounded(v))) + "mil"; }

// Asks the object itself for its kind. An object that does not offer the primitive interface
// counts as eNoObject, which callers treat like any other kind they do not handle.
uint8_t KindOfObject(PcbHandle object) {
    uint8_t kind = eNoObject;
    if (ComPtr<IPCB_Primitive> p = OrcadInterfaceOf<IPCB_Primitive>(object)) p->GetObjectKind(kind);
    return kind;
}

// Expects a track: the kind is not checked here. The fetch must come before the coordinates are
// read, since it is what brings the object's values into the wrapper.
AnsiString TrackLine(PcbHandle object) {
    TPcbTrack track(object);
    track.Exchange(cPcbFetch);
    return "Track Added At: " + CoordText(track.X) + ", " + CoordText(track.Y) + " To " + CoordText(track.X2) + ", " +
           CoordText(track.Y2);
}

// Expects an arc, with the same need to fetch first. X and Y are the only position reported;
// radius and angles are left out.
AnsiString ArcLine(PcbHandle object) {
    TPcbArc arc(object);
    arc.Exchange(cPcbFetch);
    return "Arc Added At: " + CoordText(arc.X) + ", " + CoordText(arc.Y);
}

// The line of a track or an arc (kinds 10 and 9); false for other objects.
bool AddTrackOrArcLine(TReportLines& lines, PcbHandle object) {
    switch (KindOfObject(object)) {
        case eTrackObject: Add(lines, 3, TrackLine(object)); return true;
        case eArcObject: Add(lines, 3, ArcLine(object)); return true;
        default: return false;
    }
}

// What an object is, for the lines that name any object.
AnsiString DescriptionOf(PcbHandle object) {
    // Pads, texts and components are fetched because their description includes a name or a text.
    // The other kinds need only the type word, so no fetch is spent on them.
    switch (KindOfObject(object)) {
        case eArcObject: return "Arc";
        case ePadObject: {
            TPcbPad pad(object);
            pad.Exchange(cPcbFetch);
            return "Pad " + pad.Name.str();
        }
        case eViaObject: return "Via";
        case eTrackObject: return "Track";
        case eTextObject: {
            TPcbText text(object);
            text.Exchange(cPcbFetch);
            return "Text " + text.Text.str();
        }
        case eFillObject: return "Fill";
        case eComponentObject: {
            TPcbComponent component(object);
            component.Exchange(cPcbFetch);
            return "Component " + component.GetName().str();
        }
        case eRegionObject: return "Region";
        case eComponentBodyObject: return "Component Body";
        default: return "Object";
    }
}

}  // namespace

// Adds the lines for one object the importer has just created or changed. The values are read from
// the object during the call, so the line shows its state at that time and later changes do not
// appear. A null handle adds nothing, and events are not counted.
void TReportManager::AddImportEvent(uint8_t kind, PcbHandle object) {
    if (!object) return;
    switch (kind) {
        case 0: {
            TPcbRuleEx rule(object);
            rule.Exchange(cPcbFetch);
            Add(ImportEvents, 2, "Rule Added: " + RuleKindName(rule.RuleKind));
            break;
        }
        case 1: {
            TPcbNet net(object);
            net.Exchange(cPcbFetch);
            Add(ImportEvents, 2, "Net Added: " + net.Name.str());
            break;
        }
        case 3: Add(ImportEvents, 3, "Object Added to Class: " + DescriptionOf(object)); break;
        // The first line is written for any object; the second follows only for a track or an arc,
        // so other objects leave just the note that something was added.
        case 4:
            Add(ImportEvents, 3, "Added To Component");
            AddTrackOrArcLine(ImportEvents, object);
            break;
        case 8: Add(ImportEvents, 2, "Component Replicated To Library: " + DescriptionOf(object)); break;
        // Goes straight to the arc text without looking at the kind, so the caller must pass an
        // arc. Kind 10 does the same for tracks, whereas kinds 4 and 13 check the object first.
        case 9: Add(ImportEvents, 3, ArcLine(object)); break;
        case 11: {
            TPcbVia via(object);
            via.Exchange(cPcbFetch);
            Add(ImportEvents, 3, "Via Added at " + CoordText(via.X) + ", " + CoordText(via.Y));
            break;
        }
        case 13: AddTrackOrArcLine(ImportEvents, object); break;
        case 14: {
            const uint8_t k = KindOfObject(object);
            // Only polygons and split planes are reported. Another kind of object leaves the
            // switch without a line.
            if (k != ePolygonObject && k != eSplitPlaneObject) break;
            TPCBObject shape(object);
            int32_t left = 0, bottom = 0, right = 0, top = 0;
            shape.GetBoundingRect(left, bottom, right, top);
            Add(ImportEvents, 3,
                "Polygon Added: Bouding Rect: " + CoordText(left) + ", " + CoordText(bottom) + "   " +
                    CoordText(right) + ", " + CoordText(top));
            break;
        }
        case 2: {
            TPCBObjectClass cls(object);
            cls.Exchange(cPcbFetch);
            Add(ImportEvents, 2, "Component Class Added: " + cls.Name.str());
            break;
        }
        case 5:
        case 12: {
            TPcbText text(object);
            text.Exchange(cPcbFetch);
            // Kinds 5 and 12 share the text line; 5 adds a line before it for a text that belongs
            // to a component. That extra line has level 3 and the text line level 2, so filter 2
            // shows the text alone.
            if (kind == 5) Add(ImportEvents, 3, "Added To Component");
            Add(ImportEvents, 2, "Text Added: " + text.Text.str());
            break;
        }
        case 10: Add(ImportEvents, 3, TrackLine(object)); break;
        case 6: {
            TPcbPad pad(object);
            pad.Exchange(cPcbFetch);
            // The line is cut at 41 characters. The fixed part takes 21 of them, so at most 20
            // characters of the pad name appear.
            Add(ImportEvents, 3, ("Component Pad Added: " + pad.Name.str()).substr(0, 41));
            break;
        }
        case 7: {
            TPcbComponent component(object);
            component.Exchange(cPcbFetch);
            Add(ImportEvents, 2, "Component Added: " + component.GetName().str());
            break;
        }
        default: break;
    }
}

// Counts each call, including kinds without a text such as 0 or 7. Each text is a single level 1
// line, so it shows from filter 1 on and becomes one message in the log.
void TReportManager::AddImportWarning(uint8_t kind, const TRecordBody* record, PcbHandle object) {
    ++ImportWarningCount;
    switch (kind) {
        case 1: {
            uint8_t ruleKind = 0;
            // The rule is opened only when there is a handle, because the caller may report this
            // warning without an object.
            if (object) {
                TPcbRuleEx rule(object);
                rule.Exchange(cPcbFetch);
                ruleKind = rule.RuleKind;
            }
            Add(ImportWarnings, 1,
                "WARNING: A complex shape for a " + RuleKindName(ruleKind) +
                    " has been changed to a Bounding Rectangle");
            break;
        }
        case 2: Add(ImportWarnings, 1, "WARNING: Anticopper Polygon has been ignored."); break;
        case 3: Add(ImportWarnings, 1, "WARNING: The Do Not Fill Beyond Edge option is not translated."); break;
        case 4: Add(ImportWarnings, 1, "WARNING: Extra Internal Planes are ignored."); break;
        case 5: Add(ImportWarnings, 1, "WARNING: Polygon Of Type Component Inner is not translated."); break;
        case 6: Add(ImportWarnings, 1, "WARNING: Polygon Are not allow as part of the footprint."); break;
        default: break;
    }
    (void)record;
}

// Takes the pad name from the index at the start of the padstack record, so the name table must
// already be filled. The second line has level 2: filter 1 shows just the warning, and the log
// joins both into one message.
void TReportManager::AddPadSizeWarning(const TRecordBody& padstack, TV7_Layer hostLayer) {
    ++ImportWarningCount;
    ShortString layer;
    LayerToShortStringOrAny(hostLayer, layer);
    Add(ImportWarnings, 1,
        "WARNING: Pad size on layer " + layer.str() + " on pad " + NameOf(I32(&padstack, 0)) + "is different.");
    Add(ImportWarnings, 2, "          The pad stack information can not be translated for that layer.");
}

// The caller supplies the finished text. It should not be empty, because the log writer turns an
// empty level 1 line into a note instead of a warning.
void TReportManager::AddOutlineWarning(const AnsiString& text) {
    ++ImportWarningCount;
    Add(ImportWarnings, 1, text);
}

// Each call counts as an import error, but a text is added only when the flag is false. With true,
// the total in the report goes up and no line explains it.
void TReportManager::AddImportError(bool flag) {
    ++ImportErrorCount;
    if (!flag) Add(ImportErrors, 1, "ERROR: User Canceled Abort.");
}

// Both writers stop when this is true. One filter above 0 is enough for a full report, which then
// shows the totals of the hidden lists as well.
bool TReportManager::AllFiltersOff() const {
    return LoadErrorLevel == 0 && LoadWarningLevel == 0 && LoadEventLevel == 0 && ImportErrorLevel == 0 &&
           ImportWarningLevel == 0 && ImportEventLevel == 0;
}

// Builds the whole report in memory with CRLF line ends. Errors and warnings always get their
// heading with the unfiltered total, so a total of 5 may stand above fewer lines. Date and time
// come in as text, so the same state and arguments give the same report.
AnsiString TReportManager::ReportText(const AnsiString& date, const AnsiString& time) const {
    AnsiString out;
    auto line = [&](const AnsiString& t) { out += t + "\r\n"; };
    auto lines = [&](const TReportLines& list, uint8_t filter) {
        for (const TReportLine& l : list)
            if (Passes(l, filter)) line(l.Text);
    };
    line("Quorin Designer System: OrCAD Version 9.x To Tolvar Q4 Translator Report");
    line("PCB File : " + ExtractFileName(FileName.str()));
    line("Date     : " + date);
    line("Time     : " + time);
    line("");
    line("");
    line("Load Errors : " + Str(LoadErrorCount));
    lines(LoadErrors, LoadErrorLevel);
    line("");
    line("Import Errors : " + Str(ImportErrorCount));
    lines(ImportErrors, ImportErrorLevel);
    line("");
    line("Load Warnings : " + Str(LoadWarningCount));
    lines(LoadWarnings, LoadWarningLevel);
    line("");
    line("Import Warnings : " + Str(ImportWarningCount));
    lines(ImportWarnings, ImportWarningLevel);
    line("");
    // Events have no counter, so at filter 0 there would be nothing to say under the heading and
    // the section is left out. The same holds for the import events.
    if (LoadEventLevel > 0) {
        line("Load Event List :");
        lines(LoadEvents, LoadEventLevel);
        line("");
    }
    if (ImportEventLevel > 0) {
        line("Import Event List :");
        lines(ImportEvents, ImportEventLevel);
    }
    return out;
}

// Writes the report beside the design file under the same name with the extension .rpt. The text
// goes to a temporary file first and then replaces the target, so the target never receives a
// half-written stream directly.
void TReportManager::WriteReportFile() {
    if (AllFiltersOff()) return;
    const AnsiString path = ChangeFileExt(FileName.str(), ".rpt");
    CreateLibraryDocument(path, "RPT");
    // The clock is read once, so that date and time belong to the same moment even around
    // midnight.
    const TDateTime now = Now();
    const AnsiString text = ReportText(DateToStr(now), TimeToStr(now));
    const AnsiString temp = CreateTempFileName();
    if (!temp.empty()) {
        {
            // Binary mode matters because the text already holds CRLF; text mode on Windows would
            // turn each LF into CRLF again. The inner block closes the stream before the file is
            // moved, as an open file could block the replacement or lack its last buffered data.
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out << text;
        }
        // When the replacement fails, the temporary file is of no further use and is deleted so
        // that it does not stay behind.
        if (!ReplaceFileCheckingOwnership(temp, path)) DeleteFile(temp);
    }
    ReportPath = path;
}

// Sends the collected lines to the log in two child sections, one for load and one for import. A
// null section or all filters at 0 sends nothing. Unlike the report, it passes on no totals.
void TReportManager::WriteToLog(ILogSection* section) {
    if (!section || AllFiltersOff()) return;
    // An error or a warning is a counted line of its kind in the log: its
    // first line (level 1) with the passing detail lines after it joined on.
    // Events and blank separators stay notes.
    constexpr int cNote = -1;
    // Ties a list to its filter and its log kind. It holds a pointer, so the lists are not copied;
    // they must not change while they are being written.
    struct TList {
        const TReportLines* lines;
        uint8_t filter;
        int kind;
    };
    auto write = [&](const char16_t* name, std::initializer_list<TList> lists) {
        ILogSection* raw = nullptr;
        OleCheck(section->AddSection(name, raw));
        // The child takes over the reference returned by AddSection and releases it when the
        // lambda ends, also if one of the checks below throws.
        ComPtr<ILogSection> child = ComPtr<ILogSection>::attach(raw);
        if (!child) return;
        for (const TList& list : lists) {
            AnsiString message;
            auto flush = [&] {
                // Sends the joined message, if there is one, and clears it for the next. Note
                // lists never fill the message, so the kind of -1 does not reach this cast to an
                // unsigned byte.
                if (!message.empty()) OleCheck(child->AddText(static_cast<uint8_t>(list.kind), AnsiToWide(message)));
                message.clear();
            };
            for (const TReportLine& l : *list.lines) {
                if (!Passes(l, list.filter)) continue;
                // Makes a detail fit for joining: carriage returns become spaces and outer blanks
                // go, so indentation made for the report does not end up inside a message. Blanks
                // in the middle remain.
                const AnsiString detail = Trim(StringReplace(l.Text, "\r", " ", rfReplaceAll));
                if (list.kind == cNote) {
                    OleCheck(child->AddNote(AnsiToWide(l.Text)));
                } else if (l.Level <= 1) {
                    // A level 1 line ends the message before it. For example, an IO error at
                    // filter 2 gives its error text plus the first dump row as one message, and
                    // the next level 1 line starts another.
                    flush();
                    if (detail.empty()) OleCheck(child->AddNote(AnsiToWide(l.Text)));
                    else message = l.Text;
                } else if (!detail.empty()) {
                    if (message.empty()) message = l.Text;  // a detail without its first line
                    else message += " " + detail;
                }
            }
            // The last message has no level 1 line after it to send it, so it is sent here. Doing
            // this per list also keeps errors from running into the warnings that follow.
            flush();
        }
    };
    // Within each section errors come first, then warnings, then events, so the order in the log
    // goes by kind and not by the time at which the lines were collected.
    write(u"Load Messages", {{&LoadErrors, LoadErrorLevel, cLogError},
                             {&LoadWarnings, LoadWarningLevel, cLogWarning},
                             {&LoadEvents, LoadEventLevel, cNote}});
    write(u"Import Messages", {{&ImportErrors, ImportErrorLevel, cLogError},
                               {&ImportWarnings, ImportWarningLevel, cLogWarning},
                               {&ImportEvents, ImportEventLevel, cNote}});
}
