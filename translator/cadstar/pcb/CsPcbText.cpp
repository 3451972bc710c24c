/*
 * Turns archive texts into host text objects. A text of several lines becomes one host object per
 * non-empty line. Each is measured at the origin first, because alignment needs its real size, and
 * is then moved, mirrored and rotated about the archive position. New texts go back to the caller
 * as handles and are not placed on a board here; an existing host text, such as a designator, goes
 * through the same steps in PlaceTextAtLocation.
 */
#include "CsPcbText.h"

#include <cmath>
#include <cstdlib>

#include "AsciiReader.h"
#include "CsPcbArchive.h"
#include "RT_PcbObjects.h"
#include "TranslateUtils.h"

namespace {

// Assignments that are not PCB assignments have no layer table and give NoLayer, which callers
// take as a reason to place nothing.
TV7_Layer HostLayerOf(const TCsAssignments& assignments, const AnsiString& id) {
    const auto* pcb = dynamic_cast<const TCsPcbAssignments*>(&assignments);
    return pcb ? pcb->LayerDefs.HostLayerOf(id) : NoLayer;
}

// The text's width and the height the host gives it.
void Measure(IPCB_Text* text, int32_t& width, int32_t& height) {
    // The width is only the text's length while its rotation is 0, so PlaceAtOrigin has to run
    // first. The height is the nominal size, not the rectangle's, so it does not vary with the
    // letters in the line.
    TCoordRect r{};
    OleCheck(text->GetBoundingRectangle(r));
    width = std::abs(r.Right - r.Left);
    TCoord size = 0;
    OleCheck(text->GetSize(size));
    height = size;
}

// The text at the origin on its layer, where it is measured before placing.
void PlaceAtOrigin(IPCB_Text* text, TV7_Layer layer) {
    OleCheck(text->SetXLocation(0));
    OleCheck(text->SetYLocation(0));
    OleCheck(text->SetRotation(0));
    OleCheck(text->SetLayer(layer));
}

}  // namespace

// Reads past the record without keeping its lines. The empty line that ends it is pushed back, so
// the caller still meets it.
bool TCsPcbText::ReadFrom(TAsciiReader& reader) {
    AnsiString line;
    while (reader.ReadLine(line))
        if (line.empty()) {
            reader.PushBack(line);
            break;
        }
    return true;
}

void TCsPcbText::Translate(TCsHandleList& list, const TCsAssignments& assignments) {
    const TV7_Layer layer = HostLayerOf(assignments, LayerId);
    if (!IsNoLayer(layer)) TranslateOnLayer(list, assignments, layer);
}

void TCsPcbText::TranslateOnLayer(TCsHandleList& list, const TCsAssignments& assignments, TV7_Layer layer) {
    const TCsTextCode* code = assignments.FindTextCode(TextCodeId);
    if (!code || !GetCurrentBoard()) return;
    std::vector<AnsiString> lines;
    GetLines(lines);
    int32_t widest = 0, lineHeight = 0;
    TCsHandleList perLine;  // the last line first
    std::vector<ComPtr<IPCB_Text>> texts;
    // Runs from the last line to the first, so index 0 is the bottom line and the upward stacking
    // below needs no reversal. An empty line gets null entries in both lists and so keeps its slot
    // in the block.
    for (size_t k = lines.size(); k-- > 0;) {
        ComPtr<IPCB_Text> text;
        TPCBHandle handle = nullptr;
        if (!lines[k].empty()) text = CreatePcbObject<IPCB_Text>(eTextObject, handle);
        if (text) {
            OleCheck(text->SetText(AnsiToWide(lines[k])));
            ApplyTextCode(*code, text.get());
            PlaceAtOrigin(text.get(), layer);
            int32_t w = 0;
            Measure(text.get(), w, lineHeight);
            widest = std::max(widest, w);
        } else {
            handle = nullptr;
        }
        perLine.push_back(handle);
        texts.push_back(text);
    }
    // The gap is the pen width plus a percentage of the line height: a height of 600000 and an
    // InterLineGap of 50 give 300000 plus the pen width.
    const int32_t gap = ArchiveUnitsToCoord(code->LineWidth) +
                        static_cast<int32_t>(std::lround(lineHeight * assignments.Technology.InterLineGap / 100.0));
    const int32_t n = static_cast<int32_t>(lines.size());
    const int32_t blockHeight = n * lineHeight + (n - 1) * gap;
    const int32_t x0 = ArchiveUnitsToCoord(Position.X), y0 = ArchiveUnitsToCoord(Position.Y);
    int32_t x = x0, y = y0;
    AdjustForAlignment(widest, blockHeight, lineHeight, x, y);
    const double degrees = ArchiveAngleToDegrees(Orientation);
    for (size_t i = 0; i < texts.size(); ++i) {
        IPCB_Text* text = texts[i].get();
        if (!text) continue;
        OleCheck(text->SetXLocation(x));
        OleCheck(text->SetYLocation(y + static_cast<int32_t>(i) * (lineHeight + gap)));
        // Mirroring comes before rotation, since swapping them would turn a mirrored text the
        // other way. Both use the archive position as pivot, so the lines move as one block.
        if (Mirror) OleCheck(text->MirrorAroundX(x0));
        OleCheck(text->RotateAroundXY(x0, y0, degrees));
        list.push_back(perLine[i]);
    }
}

// A code with a font name gives a TrueType text at full height; without one the host's own font is
// used at 0.7 of it, so a height of 100 becomes 70 archive units.
void ApplyTextCode(const TCsTextCode& code, IPCB_Text* text) {
    if (!code.Font.Name.empty()) {
        OleCheck(text->SetUseTTFonts(true));
        OleCheck(text->SetFontName(AnsiToWide(code.Font.Name)));
        OleCheck(text->SetBold(code.Font.Bold));
        OleCheck(text->SetItalic(code.Font.Italic));
        OleCheck(text->SetSize(ArchiveUnitsToCoord(code.Height)));
    } else {
        OleCheck(text->SetUseTTFonts(false));
        OleCheck(text->SetFontID(1));
        OleCheck(text->SetSize(ArchiveUnitsToCoord(code.Height * 0.7)));
    }
    OleCheck(text->SetWidth(ArchiveUnitsToCoord(code.LineWidth)));
}

bool PlaceTextAtLocation(const TCsTextProp& props, IPCB_Text* text, const TCsAssignments& assignments,
                         IPCB_Board*) {
    const TCsTextCode* code = assignments.FindTextCode(props.TextCodeId);
    const TV7_Layer layer = HostLayerOf(assignments, props.LayerId);
    // Tested before the first change, so a false result leaves the host text as it was.
    if (!code || IsNoLayer(layer) || !text) return false;
    ApplyTextCode(*code, text);
    PlaceAtOrigin(text, layer);
    int32_t w = 0, l = 0;
    Measure(text, w, l);
    const int32_t x0 = ArchiveUnitsToCoord(props.Position.X), y0 = ArchiveUnitsToCoord(props.Position.Y);
    int32_t x = x0, y = y0;
    // A single line is its own block, so the same height serves as block and line height.
    props.AdjustForAlignment(w, l, l, x, y);
    OleCheck(text->SetXLocation(x));
    OleCheck(text->SetYLocation(y));
    if (props.Mirror) OleCheck(text->MirrorAroundX(x0));
    OleCheck(text->RotateAroundXY(x0, y0, ArchiveAngleToDegrees(props.Orientation)));
    return true;
}

void TranslateTextLocation(const TCsTextLoc& location, TCsHandleList& list, const TCsAssignments& assignments) {
    TCsPcbText text;
    text.AssignTextProp(location);
    if (location.AttributeId == "COMP_NAME") {
        text.SetTextValue(".Designator");
    } else if (location.AttributeId.empty() && assignments.CodeDefs) {
        const TCsAttributeName* a = assignments.CodeDefs->FindAttributeName(location.AttrRef);
        if (!a || UpperCase(a->Name) != "VALUE") return;
        text.SetTextValue(".Comment");
    } else {
        return;
    }
    text.Translate(list, assignments);
}
