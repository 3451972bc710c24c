/*
 * Turns the text fields of an extract into typed records in host units and files them in the lists
 * of the model. A length is split into number and unit, parsed and scaled; a position also gets
 * the offsets of the read. Unit and offsets sit in one shared context, so the board's units must
 * be set before its extents, and both before other records are converted. Records are handed over
 * by unique_ptr and grouped under text keys such as tag, subclass or position with net: the first
 * record of a key makes the entry, later ones join it or are dropped.
 */
#include "AllegroFile.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <string_view>
#include <unordered_set>

namespace {

// Shared by all conversions in the process, so two reads must not overlap: the second would change
// the unit and offsets under the first.
TAllegroReadContext gContext;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The leading number and the word after it, split at the first letter.
void SplitUnit(const AnsiString& text, AnsiString& number, AnsiString& unit) {
    // "12.5 mm" splits into "12.5 " and "mm"; the blank left on the number is stripped by
    // AllegroFloat. In "1E3 mil" the first scan stops at the E, the loop below takes it into the
    // number, and the unit is "mil".
    size_t i = 0;
    while (i < text.size() && !std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
    // An exponent belongs to the number ("1E3"): a letter E followed by a
    // digit or a sign.
    while (i < text.size() && (text[i] == 'E' || text[i] == 'e') && i + 1 < text.size() &&
           (std::isdigit(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '-' || text[i + 1] == '+')) {
        ++i;
        while (i < text.size() && !std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
    }
    number = text.substr(0, i);
    unit = Trim(text.substr(i));
}

// The unit a whole word names; -1 for none.
int UnitOfWord(const AnsiString& word) {
    // Only a complete match counts, so a word with anything attached to it names no unit. The
    // result is an int so that -1 stays distinct from the unit values.
    static const struct {
        const char* word;
        uint8_t unit;
    } words[] = {{"MIL", cAllegroMils},        {"MILS", cAllegroMils},         {"MM", cAllegroMM},
                 {"MILLIMETER", cAllegroMM},   {"MILLIMETERS", cAllegroMM},    {"MILLIMETRE", cAllegroMM},
                 {"MILLIMETRES", cAllegroMM},  {"INCH", cAllegroInch},         {"INCHES", cAllegroInch},
                 {"MICRON", cAllegroMicron},   {"MICRONS", cAllegroMicron},    {"CM", cAllegroCM},
                 {"CENTIMETER", cAllegroCM},   {"CENTIMETERS", cAllegroCM},    {"CENTIMETRE", cAllegroCM},
                 {"CENTIMETRES", cAllegroCM}};
    const AnsiString upper = UpperCase(word);
    for (const auto& w : words)
        if (upper == w.word) return w.unit;
    return -1;
}

}  // namespace

TAllegroReadContext& AllegroReadContext() { return gContext; }
void ResetAllegroReadContext() { gContext = TAllegroReadContext(); }

// Never fails: empty or unreadable text gives 0, which callers cannot tell from a real zero.
double AllegroFloat(const AnsiString& text) {
    std::string_view s(text);
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    // from_chars accepts a leading minus but no plus, so "+2.5" would otherwise be read as 0.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return 0;
    double value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole text must be used up, so "12abc" gives 0 and not 12. from_chars also reads "inf"
    // and "nan"; the finite test keeps them out of the scaling.
    if (error != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return 0;
    return value;
}

bool AllegroBool(const AnsiString& text) {
    const AnsiString t = Trim(text);
    return SameText(t, "Yes") || SameText(t, "True");
}

// A host unit is 1/10000 mil, so 1 mil is 10000 and 1 inch, 1000 mils, is 10000000; the metric
// factors divide the inch. 1 mm is 393700.787 and is stored as 393701.
int32_t AllegroScaleToCoord(uint8_t unit, double number) {
    double factor = 0;
    switch (unit) {
        case cAllegroMils: factor = 10000.0; break;
        case cAllegroInch: factor = 10000000.0; break;
        case cAllegroMicron: factor = 10000000.0 / 25400.0; break;
        case cAllegroMM: factor = 10000000.0 / 25.4; break;
        case cAllegroCM: factor = 10000000.0 / 2.54; break;
        default: return 0;
    }
    // nearbyint rounds halves to even in the default rounding mode; values
    // outside the host's range are held at its ends.
    const double scaled = std::nearbyint(number * factor);
    // The limits are tested while the value is still a double, because casting one that does not
    // fit into int32_t is undefined. The upper end lies near 214748 mils.
    if (scaled >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (scaled <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(scaled);
}

// "5 mm" gives 1968504 whatever the default unit; a plain "5" gives 50000 while the default is
// mils. A word that names no unit makes the length 0 and does not fall back to the default.
int32_t AllegroValueToCoord(const AnsiString& text) {
    AnsiString number, word;
    SplitUnit(Trim(text), number, word);
    if (word.empty()) return AllegroScaleToCoord(gContext.DefaultUnit, AllegroFloat(number));
    const int unit = UnitOfWord(word);
    return unit < 0 ? 0 : AllegroScaleToCoord(static_cast<uint8_t>(unit), AllegroFloat(number));
}

// ---------------------------------------------------------------------------

void TAllegroObj::SetRecordTag(const AnsiString& text) {
    // The search starts at the second character, so a blank in front does not leave the first
    // number empty. For "12 3 0" the blanks at 2 and 4 give the tag 12 and the second number 3;
    // the rest is ignored.
    const size_t blank = text.find(' ', 1);
    const AnsiString first = blank == AnsiString::npos ? text : text.substr(0, blank);
    int32_t value = 0;
    RecordTag = TryStrToInt(first, value) ? value : 0;
    // The second number tells the outlines of one shape apart (its voids).
    RecordTag2 = 0;
    if (blank != AnsiString::npos) {
        const size_t next = text.find(' ', blank + 1);
        const AnsiString second = text.substr(blank + 1, next == AnsiString::npos ? AnsiString::npos : next - blank - 1);
        RecordTag2 = TryStrToInt(second, value) ? value : 0;
    }
}

void TAllegroObj::SetObjectType(const AnsiString& word) {
    // The index of a word is stored as the object type, so the order must match the enum from
    // cAllegroConnect to cAllegroPinObject; "Void" is at 3, the value of cAllegroVoid.
    static const char* const words[] = {"Connect", "NotConnect", "Shape", "Void", "Polygon", "Other", "Pin"};
    const AnsiString w = Trim(word);
    for (uint8_t i = 0; i < 7; ++i)
        if (SameText(w, words[i])) {
            ObjectType = i;
            return;
        }
    throw EAllegroError("Unknown object type " + QuotedStr(w) + ".");
}

// For positions only; sizes and widths go through AllegroValueToCoord, as an offset would falsify
// them. With the board's left edge at -100 mils the offset is 1000000, and a position of -100 mils
// becomes 0.
int32_t TAllegroObj::PositionX(const AnsiString& text) {
    // Added in 64 bits, since a length held at the end of the range plus an offset would overflow
    // 32.
    return static_cast<int32_t>(static_cast<int64_t>(AllegroValueToCoord(text)) + gContext.OffsetX);
}
int32_t TAllegroObj::PositionY(const AnsiString& text) {
    return static_cast<int32_t>(static_cast<int64_t>(AllegroValueToCoord(text)) + gContext.OffsetY);
}

void TAllegroPinViaLayer::SetThermalStyle(const AnsiString& word) {
    if (SameText(word, "DIRECT")) ThermalStyle = cThermalDirect;
    else if (SameText(word, "THERMAL")) ThermalStyle = cThermalThermal;
    else if (SameText(word, "ANTI")) ThermalStyle = cThermalAnti;
    else ThermalStyle = cThermalRegular;
}

// The net is part of the key, so records of different nets at one position stay separate.
// AddFreePin builds the same text by hand, and the two must stay alike.
AnsiString TAllegroPinViaLayer::ViaKey() const { return Format("%d,%d,%s", X, Y, NetName); }

void TAllegroLine::SetWidth(const AnsiString& text) {
    Width = AllegroValueToCoord(text);
    // Unreadable text also converts to 0 and ends up here. The unit is written out, so the result
    // is 10000 whatever the default unit.
    if (Width == 0) Width = AllegroValueToCoord("1mil");
}

void TAllegroObjShape::SetPoints(const AnsiString& x1, const AnsiString& y1, const AnsiString& x2,
                                 const AnsiString& y2) {
    X1 = PositionX(x1);
    Y1 = PositionY(y1);
    // ShapeName has to be set before this call, as it decides how the second point is read. The
    // comparison is case-sensitive.
    if (ShapeName == "RECTANGLE") {
        X2 = PositionX(x2);
        Y2 = PositionY(y2);
    } else {
        X2 = AllegroValueToCoord(x2);
        Y2 = AllegroValueToCoord(y2);
    }
}

void TAllegroText::SetJustification(const AnsiString& word) {
    const AnsiString w = Trim(word);
    Justification = SameText(w, "CENTER") ? 1 : SameText(w, "RIGHT") ? 2 : 0;
}

// Each single blank is a cut, so two blanks in a row yield an empty value that counts, and a blank
// at the end adds one more.
void TAllegroText::SetTextBlock(const AnsiString& text) {
    std::vector<AnsiString> values;
    size_t start = 0;
    for (;;) {
        const size_t blank = text.find(' ', start);
        values.push_back(text.substr(start, blank == AnsiString::npos ? AnsiString::npos : blank - start));
        if (blank == AnsiString::npos) break;
        start = blank + 1;
    }
    if (values.size() != 8)
        throw EAllegroError("The text block " + QuotedStr(text) + " does not hold eight values.");
    TextBlock.Value0 = AllegroValueToCoord(values[0]);
    TextBlock.Value1 = values[1];
    TextBlock.Height = AllegroValueToCoord(values[2]);
    // An integer division, although the field is a double: 10 mils are 100000 units and give
    // 10000, while 12345 units would give 1234.
    TextBlock.LineWidth = AllegroValueToCoord(values[3]) / 10;
    TextBlock.Value4 = AllegroFloat(values[4]);
    TextBlock.Value5 = AllegroFloat(values[5]);
    TextBlock.Value6 = AllegroFloat(values[6]);
    TextBlock.Value7 = AllegroFloat(values[7]);
}

// ---------------------------------------------------------------------------

void TAllegroContainer::Add(std::unique_ptr<TAllegroObj> object) {
    // The type picks the list, so one outside the seven is filed under cAllegroOther and cannot
    // index past the array.
    const uint8_t type = object->ObjectType < 7 ? object->ObjectType : static_cast<uint8_t>(cAllegroOther);
    Lists[type].push_back(std::move(object));
}

// Names already in the vector count as known, so calls for several containers can gather into one
// vector without repeats. Case is ignored, and the first spelling stays.
void TAllegroContainer::CollectSubclasses(std::vector<AnsiString>& names) const {
    for (const auto& list : Lists)
        for (const auto& object : list) {
            bool known = false;
            for (const AnsiString& name : names) known = known || SameText(name, object->Subclass);
            if (!known) names.push_back(object->Subclass);
        }
}

// Compares the shape lists entry by entry in their order, so the same outline begun at another
// segment counts as different. A container is not the same as itself, and two without shapes are
// not the same either.
bool TAllegroContainer::SameShapes(const TAllegroContainer& other) const {
    if (&other == this || !HasShapes() || !other.HasShapes()) return false;
    const auto& mine = Lists[cAllegroShape];
    const auto& theirs = other.Lists[cAllegroShape];
    if (mine.size() != theirs.size()) return false;
    for (size_t i = 0; i < mine.size(); ++i) {
        const TAllegroObj& a = *mine[i];
        const TAllegroObj& b = *theirs[i];
        if (a.GetKind() != b.GetKind() || a.Subclass != b.Subclass || a.NetName != b.NetName) return false;
        const auto* la = dynamic_cast<const TAllegroLine*>(&a);
        const auto* lb = dynamic_cast<const TAllegroLine*>(&b);
        // Records that are not lines are compared by kind, subclass and net alone. Arcs derive
        // from lines, so they pass the end point and width test before their own.
        if (!la || !lb) continue;
        if (la->StartX != lb->StartX || la->StartY != lb->StartY || la->EndX != lb->EndX || la->EndY != lb->EndY ||
            la->Width != lb->Width)
            return false;
        const auto* aa = dynamic_cast<const TAllegroArc*>(&a);
        const auto* ab = dynamic_cast<const TAllegroArc*>(&b);
        if (aa && ab &&
            (aa->CenterX != ab->CenterX || aa->CenterY != ab->CenterY || aa->Direction != ab->Direction ||
             aa->Radius != ab->Radius))
            return false;
    }
    return true;
}

bool TAllegroContainer::IsBoardGeometry() const {
    for (const auto& list : Lists)
        for (const auto& object : list)
            if (SameText(object->AllegroClass, "Board Geometry")) return true;
    return false;
}

void TAllegroPin::AddPad(std::unique_ptr<TAllegroObj> figure) {
    TAllegroContainer* container = Pads.Find(figure->Subclass);
    // The container is made with the tag of the first figure; later figures of that subclass join
    // it whatever their tag.
    if (!container) container = &Pads.Add(figure->Subclass, std::make_unique<TAllegroContainer>(figure->RecordTag));
    container->Add(std::move(figure));
}

// ---------------------------------------------------------------------------

void TAllegroBoardView::SetUnits(const AnsiString& text) {
    // A word that matches none leaves Units unchanged, and the context then gets that earlier
    // value.
    const AnsiString t = Trim(text);
    if (SameText(t, "mils")) Units = cAllegroMils;
    else if (SameText(t, "cm") || SameText(t, "centimeters")) Units = cAllegroCM;
    else if (SameText(t, "mm") || SameText(t, "millimeters")) Units = cAllegroMM;
    else if (SameText(t, "inch") || SameText(t, "inches")) Units = cAllegroInch;
    else if (SameText(t, "micron") || SameText(t, "microns")) Units = cAllegroMicron;
    gContext.DefaultUnit = Units;
}

void TAllegroBoardView::SetExtents(const AnsiString& x1, const AnsiString& y1, const AnsiString& x2,
                                   const AnsiString& y2) {
    // Converted without offsets, because the offsets are only derived from these values.
    ExtentX1 = AllegroValueToCoord(x1);
    ExtentY1 = AllegroValueToCoord(y1);
    ExtentX2 = AllegroValueToCoord(x2);
    ExtentY2 = AllegroValueToCoord(y2);
    // A board whose lower left lies at negative coordinates is moved into
    // the positive quadrant.
    gContext.OffsetX = ExtentX1 < 0 && ExtentX1 != std::numeric_limits<int32_t>::min() ? -ExtentX1 : 0;
    // A lower edge of -500 mils is -5000000 and gives an offset of 5000000. The smallest int32_t
    // has no positive counterpart, so an extent held at that end gives no offset.
    gContext.OffsetY = ExtentY1 < 0 && ExtentY1 != std::numeric_limits<int32_t>::min() ? -ExtentY1 : 0;
}

void TAllegroLayer::SetArtwork(const AnsiString& text) {
    const AnsiString t = Trim(text);
    Artwork = SameText(t, "Positive") ? 0 : SameText(t, "Negative") ? 1 : 2;
}

// When a name occurs twice the first rule counts. A rule with an empty value looks the same as a
// missing one.
AnsiString TAllegroNet::GetRuleValue(const AnsiString& name) const {
    for (const TAllegroRule& rule : Rules)
        if (SameText(rule.Name, name)) return rule.Value;
    return AnsiString();
}

TAllegroPadStack& TAllegroPadStackView::FindOrAddPadStack(const AnsiString& name) {
    // The list holds its entries through unique_ptr, so the reference given back stays valid while
    // further stacks are added.
    if (TAllegroPadStack* found = PadStacks.Find(name)) return *found;
    auto stack = std::make_unique<TAllegroPadStack>();
    stack->Name = name;
    return PadStacks.Add(name, std::move(stack));
}

namespace {

void AddFigureTo(TAllegroList<TAllegroContainer>& figures, std::unique_ptr<TAllegroObj> object) {
    // Records are grouped by the tag as decimal text. Those whose tag was unreadable carry 0 and
    // so end up in one group together.
    const AnsiString key = IntToStr(object->RecordTag);
    TAllegroContainer* container = figures.Find(key);
    if (!container) container = &figures.Add(key, std::make_unique<TAllegroContainer>(object->RecordTag));
    container->Add(std::move(object));
}

void AddViaTo(TAllegroList<TAllegroVia>& vias, std::unique_ptr<TAllegroPinViaLayer> layer) {
    const AnsiString key = layer->ViaKey();
    TAllegroVia* via = vias.Find(key);
    if (!via) {
        auto made = std::make_unique<TAllegroVia>();
        made->X = layer->X;
        made->Y = layer->Y;
        made->NetName = layer->NetName;
        via = &vias.Add(key, std::move(made));
    }
    // One record for each subclass of a via: a second one is not stored and is freed when the
    // function ends.
    if (!via->Layers.Find(layer->Subclass)) {
        // Copied first, because the order in which arguments are evaluated is not fixed: the move
        // could empty layer before its subclass is read.
        const AnsiString subclass = layer->Subclass;
        via->Layers.Add(subclass, std::move(layer));
    }
}

// The shape outline of a container as one text, equal for two containers
// exactly when SameShapes holds between them.
AnsiString ShapeSignature(const TAllegroContainer& container) {
    AnsiString s;
    for (const auto& object : container.List(cAllegroShape)) {
        // The control characters keep fields and records apart, so subclass "AB" with net "C" does
        // not read like "A" with "BC". A field added to SameShapes must be added here as well.
        s += IntToStr(object->GetKind()) + '\x1f' + object->Subclass + '\x1f' + object->NetName + '\x1f';
        if (const auto* line = dynamic_cast<const TAllegroLine*>(object.get()))
            s += Format("%d,%d,%d,%d,%d", line->StartX, line->StartY, line->EndX, line->EndY, line->Width);
        // Follows the line part and does not replace it, since an arc is also a line and has both
        // sets of values.
        if (const auto* arc = dynamic_cast<const TAllegroArc*>(object.get()))
            s += Format(",%d,%d,%d,%d", arc->CenterX, arc->CenterY, static_cast<int>(arc->Direction), arc->Radius);
        s += '\x1e';
    }
    return s;
}

}  // namespace

void TAllegroGeometryView::AddFigure(std::unique_ptr<TAllegroObj> object) { AddFigureTo(Figures, std::move(object)); }
void TAllegroGeometryView::AddVia(std::unique_ptr<TAllegroPinViaLayer> layer) { AddViaTo(Vias, std::move(layer)); }

void TAllegroGeometryView::RemoveDuplicateShapes() {
    // Equal outlines are found through their signatures, so that a board of
    // many poured shapes is not compared pair by pair.
    std::unordered_set<AnsiString> seen;
    Figures.RemoveIf([&](const TAllegroContainer& container) {
        // Containers without shapes all have the empty signature and would be taken for duplicates
        // of each other, hence the test in front. insert reports false for a signature seen
        // before, and the whole container then goes, including its voids and other lists.
        return container.HasShapes() && !seen.insert(ShapeSignature(container)).second;
    });
}

TAllegroPin& TAllegroSymbolDef::AddPin(const AnsiString& pinNumber, const AnsiString& pinName,
                                       std::unique_ptr<TAllegroObj> figure, const AnsiString& pinType,
                                       const AnsiString& padShapeName, const AnsiString& padStackName,
                                       const AnsiString& pinY, const AnsiString& pinX) {
    // Built from the texts as they came, not from converted values: pin 3 at "100" and "200" has
    // the key "(100,200,3)", and "100.0" would make another pin. pinY comes before pinX in the
    // parameters.
    const AnsiString key = "(" + pinX + "," + pinY + "," + pinNumber + ")";
    TAllegroPin* pin = Pins.Find(key);
    if (!pin) {
        auto made = std::make_unique<TAllegroPin>();
        made->PinNumber = pinNumber;
        made->PinName = pinName;
        made->X = TAllegroObj::PositionX(pinX);
        made->Y = TAllegroObj::PositionY(pinY);
        made->PinType = pinType;
        made->PadStackName = padStackName;
        made->PadShapeName = padShapeName;
        pin = &Pins.Add(key, std::move(made));
    }
    // The figure may be null; the pin is then made or found without a pad. For a pin that exists
    // the other arguments are ignored.
    if (figure) pin->AddPad(std::move(figure));
    return *pin;
}

void TAllegroSymbolDef::AddFigure(std::unique_ptr<TAllegroObj> object) { AddFigureTo(Figures, std::move(object)); }
void TAllegroSymbolDef::AddVia(std::unique_ptr<TAllegroPinViaLayer> layer) { AddViaTo(Vias, std::move(layer)); }

void TAllegroSymbolsView::AddFreeObject(std::unique_ptr<TAllegroObj> object) {
    // A plain view of the object that owns nothing; it stays usable until the object is moved into
    // a pad at the end.
    auto* layer = dynamic_cast<TAllegroPinViaLayer*>(object.get());
    // Only pad layer records of class PIN become pins; everything else, vias included, is grouped
    // by tag as a figure.
    if (!layer || !SameText(object->AllegroClass, "PIN")) {
        AddFigureTo(FreeFigures, std::move(object));
        return;
    }
    const AnsiString key = layer->ViaKey();
    TAllegroPin* pin = FreePins.Find(key);
    if (!pin) {
        auto made = std::make_unique<TAllegroPin>();
        made->X = layer->X;
        made->Y = layer->Y;
        made->PinNumber = layer->PinNumber;
        made->PinName = layer->PinName;
        made->NetName = layer->NetName;
        made->PadShapeName = layer->PadShapeName;
        made->PinType = layer->PinType;
        made->PadStackName = layer->PadStackName;
        pin = &FreePins.Add(key, std::move(made));
    }
    pin->AddPad(std::move(object));
}

void TAllegroSymbolsView::AddFreePin(std::unique_ptr<TAllegroPin> pin) {
    const AnsiString key = Format("%d,%d,%s", pin->X, pin->Y, pin->NetName);
    // A pin already known at this position and net stays and the new one is freed. If this pin
    // comes first, AddFreeObject later finds it under the same key and adds its pads to it.
    if (!FreePins.Find(key)) FreePins.Add(key, std::move(pin));
}

// Finds the definition by refDes without regard to case, so records that name the same one in any
// order build up a single definition.
TAllegroSymbolDef& TAllegroSymbolsView::FindOrAddDefinition(const AnsiString& refDes) {
    if (TAllegroSymbolDef* found = Definitions.Find(refDes)) return *found;
    auto made = std::make_unique<TAllegroSymbolDef>();
    made->RefDes = refDes;
    return Definitions.Add(refDes, std::move(made));
}
