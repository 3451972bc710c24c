/*
 * Reads a symbol pin from its record and turns it into host objects: pins, a plain line, or an
 * entry on a sheet symbol. The geometry rests on two points: the host pin is placed at SecondPoint
 * and points towards FirstPoint, and orientation, length, side and distance are worked out from
 * them at call time, so a scaled pin needs no further update. Translate expands the "#" attribute
 * into numbers with their parts and makes the host pins from one shared geometry, label and
 * attribute set.
 */
#include <algorithm>
#include <cmath>

#include "AsciiWriter.h"
#include "DxSymbol.h"
#include "DxTranslateUtils.h"
#include "StringTokenizer.h"
#include "SysUtils.h"
#include "ViewDrawIniFile.h"

namespace {

// More numbers than any part has pins: a range beyond it is a damaged value.
constexpr int32_t kMaxRangeNumbers = 100000;

}  // namespace

bool TDxSymbolPin::AddChild(TDxObject* object) {
    // An accepted label or style belongs to this pin from here on. The casts rely on GetKind
    // agreeing with the object's real class; false tells the caller that the object was not taken.
    switch (object->GetKind()) {
        case dxAttribute: AddAttribute(object); return true;
        case dxLabel: Labels.emplace_back(static_cast<TDxLabel*>(object)); return true;
        case dxStyle: Styles.emplace_back(static_cast<TDxStyle*>(object)); return true;
        default: return false;
    }
}

bool TDxSymbolPin::Parse(TStringTokenizer& tokens) {
    int32_t bubble = 0;
    // The fields are read in record order, FirstPoint ahead of SecondPoint. Reading stops at the
    // first field that fails, so after false the earlier members may already hold new values.
    if (!tokens.NextInteger(PinId) || !tokens.NextReal(FirstPoint.X) || !tokens.NextReal(FirstPoint.Y) ||
        !tokens.NextReal(SecondPoint.X) || !tokens.NextReal(SecondPoint.Y) || !tokens.NextReal(FurtherReal) ||
        !tokens.NextInteger(FurtherInteger) || !tokens.NextInteger(bubble))
        return false;
    Bubble = bubble == 1;
    return true;
}

void TDxSymbolPin::Write(TAsciiWriter& writer) const {
    WriteBase(writer);
    WriteDxList(writer, "label_list", Labels);
}

void TDxSymbolPin::Scale(const TPoint2D& centre, double factor) {
    TDxObject::Scale(centre, factor);
    FirstPoint = ScalePoint(FirstPoint, centre, factor);
    SecondPoint = ScalePoint(SecondPoint, centre, factor);
}

// Quarter turns of the direction from SecondPoint to FirstPoint. FirstPoint (0, 10) with
// SecondPoint (20, 10) gives 2, and the two swapped give 0. Coinciding points give 2, and a
// difference in Y makes the pin vertical whatever its X values are.
int32_t TDxSymbolPin::GetOrientation() const {
    if (FirstPoint.Y == SecondPoint.Y) return FirstPoint.X <= SecondPoint.X ? 2 : 0;
    return FirstPoint.Y < SecondPoint.Y ? 3 : 1;
}

TLocation TDxSymbolPin::GetLocation(const TViewDrawIniFile& ini) const { return ini.ToCoordPoint(SecondPoint); }

int32_t TDxSymbolPin::GetLength(const TViewDrawIniFile& ini) const {
    return std::max(ini.ToCoord(std::fabs(SecondPoint.X - FirstPoint.X)),
                    ini.ToCoord(std::fabs(SecondPoint.Y - FirstPoint.Y)));
}

// The caller has to make sure that there is a label. GetPortName, and through it MakeSheetEntry,
// has the same precondition, while Translate tests for labels itself.
AnsiString TDxSymbolPin::GetLabelText() const {
    Assert(!Labels.empty(), "a symbol pin without labels has no label text");
    return Labels.front()->Text;
}

// Bus ranges change to the host's notation: "D[7:0]" becomes "D[7..0]". A colon in a text without
// both brackets stays.
AnsiString TDxSymbolPin::GetPortName() const {
    AnsiString text = GetLabelText();
    if (text.find('[') != AnsiString::npos && text.find(']') != AnsiString::npos)
        text = StringReplace(text, ":", "..", rfReplaceAll);
    return text;
}

// These are the I/O types of sheet entries, numbered differently from the electrical types of
// PinTypeToElectrical: "IN" is 2 here and 0 there.
int32_t TDxSymbolPin::GetPortDirection() const {
    AnsiString type;
    if (!GetAttributeValue("PINTYPE", type)) return 0;
    if (type == "BI") return 3;
    if (type == "IN") return 2;
    if (type == "OUT") return 1;
    return 0;
}

int32_t TDxSymbolPin::GetSide() const {
    // Indexed by orientation, so GetOrientation must stay within 0 to 3. A pin pointing left (2)
    // lies on side 0, one pointing right (0) on side 1.
    static const int32_t kSide[4] = {1, 2, 0, 3};
    return kSide[GetOrientation()];
}

double TDxSymbolPin::GetDistanceAlongSide(const TDxBox& extent) const {
    const int32_t side = GetSide();
    if (side == 0 || side == 1) return std::fabs(extent.Second.Y - FirstPoint.Y);
    return std::fabs(extent.First.X - FirstPoint.X);
}

AnsiString TDxSymbolPin::GetPinNumberText() const {
    AnsiString text;
    GetAttributeValue("#", text);
    return text;
}

// The text is cut at commas first and ranges are expanded afterwards: "A[1:3],7" gives A1, A2, A3
// and 7. A third bound is the step, so "[1:7:3]" gives 1, 4 and 7. Text behind the closing bracket
// is not used, and a piece without a complete bracket pair is added as it stands.
void TDxSymbolPin::GetPinNumbers(TStrings& list) const {
    TStringList pieces;
    SplitString(GetPinNumberText(), ",", pieces);
    for (int i = 0; i < pieces.Count(); ++i) {
        const AnsiString piece = pieces.Strings(i);
        const size_t open = piece.find('[');
        const size_t close = open == AnsiString::npos ? AnsiString::npos : piece.find(']', open + 1);
        if (close == AnsiString::npos) {
            list.Add(piece);
            continue;
        }
        const AnsiString prefix = piece.substr(0, open);
        TStringList bounds;
        SplitString(std::string_view(piece).substr(open + 1, close - open - 1), ":", bounds);
        if (bounds.Count() == 1) {
            list.Add(prefix + bounds.Strings(0));
        } else if (bounds.Count() >= 2) {
            const int32_t from = StrToIntDef(bounds.Strings(0), 0);
            const int32_t to = StrToIntDef(bounds.Strings(1), 0);
            int32_t step = bounds.Count() > 2 ? StrToIntDef(bounds.Strings(2), 1) : 1;
            if (step < 1) step = 1;
            int32_t made = 0;
            // The 64-bit counter can step past the largest 32-bit bound without overflowing. A
            // range whose end lies below its start adds nothing.
            for (int64_t n = from; n <= to && made < kMaxRangeNumbers; n += step, ++made) list.Add(prefix + IntToStr(n));
        }
    }
}

std::vector<TDxPinNumber> TDxSymbolPin::GetPinNumbersByPart() const {
    TStringList numbers;
    GetPinNumbers(numbers);
    if (numbers.Count() == 0 && !NumberIfNone.empty()) numbers.Add(NumberIfNone);
    std::vector<TDxPinNumber> list;
    // The position in the list decides the part, so parts are assigned before sorting changes the
    // order.
    for (int i = 0; i < numbers.Count(); ++i) list.push_back({numbers.Strings(i), i + 1});
    std::stable_sort(list.begin(), list.end(),
                     [](const TDxPinNumber& a, const TDxPinNumber& b) { return CompareText(a.Number, b.Number) < 0; });
    std::vector<TDxPinNumber> merged;
    // Sorting has put equal numbers side by side, so comparing with the last merged entry is
    // enough. For "1,14,2,14" the result is 1 in part 1, 14 in part 0 and 2 in part 3.
    for (const TDxPinNumber& n : list) {
        if (!merged.empty() && SameText(merged.back().Number, n.Number)) merged.back().Part = 0;
        else merged.push_back(n);
    }
    return merged;
}

bool TDxSymbolPin::Translate(TDxHostObjects& hostObjects, TViewDrawIniFile& ini) {
    IniFile = &ini;
    const TDxAttributeList attributes = AttributesOf(children_);
    for (const TDxPinNumber& number : GetPinNumbersByPart()) {
        ComPtr<ISch_Pin> pin = NewSchObject<ISch_Pin>(eSchPin);
        if (!pin) continue;
        // This must come before the designator is set: the "#" attribute writes its whole text,
        // such as "1,14", as designator, and the single number below replaces it.
        AddPinAttributes(pin.get(), attributes, ini);
        OleCheck(pin->SetState_Location(GetLocation(ini)));
        OleCheck(pin->SetState_OwnerPartId(number.Part));
        OleCheck(pin->SetState_Designator(AnsiToWide(number.Number)));
        if (!Labels.empty()) {
            AnsiString name;
            Labels.front()->GetDisplayText(name);
            OleCheck(pin->SetState_Name(AnsiToWide(name)));
            OleCheck(pin->SetState_ShowName(Labels.front()->Visible));
        }
        OleCheck(pin->SetState_PinLength(GetLength(ini)));
        OleCheck(pin->SetState_Orientation(GetOrientation()));
        OleCheck(pin->SetState_PinUnitLength(ini.ToCoord(1)));
        if (Bubble) OleCheck(pin->SetState_Symbol_OuterEdge(1));
        hostObjects.push_back(pin.as<ISch_BasicContainer>());
    }
    return true;
}

ComPtr<ISch_Line> TDxSymbolPin::MakeLine(TViewDrawIniFile& ini) const {
    ComPtr<ISch_Line> line = NewSchObject<ISch_Line>(eSchLine);
    if (!line) return line;
    OleCheck(line->SetState_Corner(ini.ToCoordPoint(FirstPoint)));
    OleCheck(line->SetState_Location(ini.ToCoordPoint(SecondPoint)));
    OleCheck(line->SetState_LineWidth(1));
    OleCheck(line->SetState_LineStyle(0));
    return line;
}

ComPtr<ISch_SheetEntry> TDxSymbolPin::MakeSheetEntry(const TDxBox& extent, TViewDrawIniFile& ini,
                                                     bool mirrored) const {
    ComPtr<ISch_SheetEntry> entry = NewSchObject<ISch_SheetEntry>(eSchSheetEntry);
    if (!entry) return entry;
    int32_t side = GetSide();
    double distance = GetDistanceAlongSide(extent);
    if (mirrored) {
        // Left and right change places; along the top and bottom the
        // distance runs from the mirrored box's left edge, the right one.
        if (side == 0 || side == 1) side = 1 - side;
        else distance = std::fabs(extent.Second.X - FirstPoint.X);
    }
    OleCheck(entry->SetState_DistanceFromTop(ini.ToCoord(distance)));
    OleCheck(entry->SetState_Side(side));
    OleCheck(entry->SetState_IOType(GetPortDirection()));
    OleCheck(entry->SetState_Name(AnsiToWide(GetPortName())));
    return entry;
}
