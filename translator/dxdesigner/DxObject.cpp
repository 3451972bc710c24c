/*
 * Holds the object tree read from the records of a sheet or symbol: creating objects, filling
 * their fields, attaching them to parents, scaling and writing them. CreateDxObjectForRecord picks
 * a class by the record's letter, Parse reads the fields in record order, and AddChild offers the
 * object to a parent. True from AddChild means that the parent now owns the object; false means
 * that it was left untouched and still belongs to the caller. Objects may be partly filled after a
 * failed Parse, because fields are stored as they are read.
 */
#include "DxObject.h"

#include <cmath>

#include "AsciiWriter.h"
#include "DxSymbol.h"
#include "StringTokenizer.h"
#include "SysUtils.h"

namespace {

// Indexed by the kind number, so the order must follow the dx kind constants. A new kind needs its
// name at the same place, or later names shift and the last entry is null.
const char* const kKindNames[dxKindCount] = {
    "invalid", "sheet",  "component", "net",         "attribute", "pin",   "junction",
    "segment", "label",  "signal pin", "text",       "circle",    "arc",   "box",
    "poly line", "unattached attribute", "symbol",   "symbol pin", "style", "size",
    "extent",  "file header", "doc info", "bus"};

// Trims blanks and control characters at both ends.
AnsiString TrimControls(std::string_view s) {
    // The cast to unsigned char keeps bytes above 127 from comparing as negative and being trimmed
    // as controls. A string of blanks alone gives an empty result.
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return AnsiString(s.substr(b, e - b));
}

// Reads the numbers in the order listed and stops at the first failure; the targets before it keep
// their new values.
bool Reals(TStringTokenizer& tokens, std::initializer_list<double*> out) {
    for (double* v : out)
        if (!tokens.NextReal(*v)) return false;
    return true;
}

bool Integers(TStringTokenizer& tokens, std::initializer_list<int32_t*> out) {
    for (int32_t* v : out)
        if (!tokens.NextInteger(*v)) return false;
    return true;
}

// Takes the object into a typed list when it is of that class.
template <class T>
bool TakeInto(std::vector<std::unique_ptr<T>>& list, TDxObject* object) {
    // The cast is unchecked, so callers must test the kind first. From here on the list owns the
    // object.
    list.emplace_back(static_cast<T*>(object));
    return true;
}

template <class T>
void ScaleAll(const std::vector<std::unique_ptr<T>>& list, const TPoint2D& centre, double factor) {
    for (const auto& o : list) o->Scale(centre, factor);
}

}  // namespace

// Kind numbers outside the table get the name at index 0, "invalid".
const char* DxKindName(uint8_t kind) { return kind < dxKindCount ? kKindNames[kind] : kKindNames[0]; }

// ---------------------------------------------------------------------------
// The base

bool TDxObject::AddChild(TDxObject*) { return false; }
// A class without a Parse of its own refuses its record.
bool TDxObject::Parse(TStringTokenizer&) { return false; }
void TDxObject::Write(TAsciiWriter& writer) const { WriteBase(writer); }
bool TDxObject::Translate(TDxHostObjects&, TViewDrawIniFile&) { return true; }

// Reaches the objects in children_ alone. Overrides call it first and then scale their own
// geometry; objects held in typed lists, such as a box's Styles, are not covered.
void TDxObject::Scale(const TPoint2D& centre, double factor) {
    for (const auto& c : children_) c->Scale(centre, factor);
}

void TDxObject::WriteBase(TAsciiWriter& writer) const {
    writer.WriteLine(AnsiString("<type>") + DxKindName(kind_) + "</type>");
    WriteDxList(writer, "attribute_list", children_);
}

// Appends to the list without clearing it, while the result tells whether this call found
// something. The pointers stay owned by this object.
bool TDxObject::FindAttributes(const AnsiString& name, std::vector<TDxAttribute*>& list) const {
    bool found = false;
    for (const auto& c : children_) {
        // The kind test is what makes the cast below valid, since children_ may hold objects that
        // are not attributes.
        if (c->GetKind() != dxAttribute && c->GetKind() != dxUnattachedAttribute) continue;
        auto* a = static_cast<TDxAttribute*>(c.get());
        if (a->Name == name) {
            list.push_back(a);
            found = true;
        }
    }
    return found;
}

// With several attributes of the same name the first one counts. An attribute without a value
// gives true and an empty string, so the result, not the string, tells whether it exists.
bool TDxObject::GetAttributeValue(const AnsiString& name, AnsiString& value) const {
    std::vector<TDxAttribute*> list;
    value.clear();
    if (!FindAttributes(name, list)) return false;
    value = list.front()->Value;
    return true;
}

bool TDxObject::HasAttribute(const AnsiString& name) const {
    std::vector<TDxAttribute*> list;
    return FindAttributes(name, list);
}

// Appends borrowed pointers; they are valid as long as this object keeps its children.
void TDxObject::CopyChildren(std::vector<TDxObject*>& list) const {
    for (const auto& c : children_) list.push_back(c.get());
}

// The caller owns the new object until a parent's AddChild accepts it. Keys are one character and
// case matters: "A" is an attribute and "a" an arc. Other keys give null.
TDxObject* CreateDxObjectForRecord(const AnsiString& key) {
    if (key.size() != 1) return nullptr;
    switch (key[0]) {
        case 'Y': return new TDxDocInfo;
        case 'Z': return new TDxSize;
        case 'D': return new TDxExtent;
        case 'I': return new TDxComponent;
        case 'A': return new TDxAttribute;
        case 'U': return new TDxUnAttachedAttribute;
        case 'C': return new TDxComponentSignalPin;
        case 'X': return new TDxComponentPin;
        case 'N': return new TDxNet;
        case 'J': return new TDxJunction;
        case 'S': return new TDxSegment;
        case 'B': return new TDxBus;
        case 'L': return new TDxLabel;
        case 'T': return new TDxText;
        case 'c': return new TDxCircle;
        case 'a': return new TDxArc;
        case 'b': return new TDxBox;
        case 'l': return new TDxPolyLine;
        case 'P': return new TDxSymbolPin;
        case 'Q': return new TDxStyle;
        default: return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Leaves

namespace {

// Codes 0 to 15 pass unchanged and others become 2, so 15 stays 15 while 16 and -1 both give 2.
uint8_t MapFirstCode(int32_t v) { return v >= 0 && v <= 15 ? static_cast<uint8_t>(v) : 2; }

// A fixed renumbering: 1 becomes 12 and 25 becomes 14, while a code without a case, such as 3,
// becomes 10.
uint8_t MapFillCode(int32_t v) {
    switch (v) {
        case 1: return 12;
        case 2: return 7;
        case 4: return 6;
        case 6: return 5;
        case 7: return 4;
        case 8: return 1;
        case 11: return 0;
        case 13: return 3;
        case 16: return 2;
        case 19: return 11;
        case 21: return 13;
        case 22: return 9;
        case 23: return 8;
        case 24: return 15;
        case 25: return 14;
        default: return 10;
    }
}

// Codes 1 to 7 are renumbered, so 1 and 2 change places, and everything else becomes 7.
uint8_t MapThirdCode(int32_t v) {
    switch (v) {
        case 1: return 2;
        case 2: return 1;
        case 3: return 6;
        case 4: return 0;
        case 5: return 4;
        case 6: return 3;
        case 7: return 5;
        default: return 7;
    }
}

}  // namespace

bool TDxStyle::Parse(TStringTokenizer& tokens) {
    // A bad code keeps its default; the others are still read.
    bool ok = true;
    int32_t v = 0;
    if (tokens.NextInteger(v)) FirstCode = MapFirstCode(v);
    else ok = false;
    if (tokens.NextInteger(v)) FillCode = MapFillCode(v);
    else ok = false;
    if (tokens.NextInteger(v)) ThirdCode = MapThirdCode(v);
    else ok = false;
    // False reports that at least one code was bad, yet the codes that could be read are already
    // stored.
    return ok;
}

// The first value is required and must be an integer. The other two may be absent and then keep
// their defaults.
bool TDxSize::Parse(TStringTokenizer& tokens) {
    if (!tokens.NextInteger(Values[0])) return false;
    for (int i = 1; i < 3; ++i) {
        int code = 0;
        const double v = tokens.NextNumber(code);
        // Code -1 ends the values without an error; another nonzero code, or a number that does
        // not fit 32 bits, fails the record.
        if (code == -1) break;
        if (code != 0 || !RoundToInt32(v, Values[i])) return false;
    }
    return true;
}

bool TDxDocInfo::Parse(TStringTokenizer& tokens) { return tokens.NextInteger(DocumentKind); }

bool TDxAttribute::AddChild(TDxObject* object) {
    if (object->GetKind() != dxStyle) return false;
    SetOwnedChild(object);
    return true;
}

// The order is position, size, rotation, origin and visibility, followed by the name and value as
// free text.
bool TDxAttribute::Parse(TStringTokenizer& tokens) {
    int32_t visibility = 0;
    if (!Reals(tokens, {&Position.X, &Position.Y}) || !tokens.NextInteger(Size) || !tokens.NextReal(Rotation) ||
        !Integers(tokens, {&Origin, &visibility}))
        return false;
    // Visibility 1 shows both name and value, 2 the name alone, 3 the value alone, and other codes
    // show neither.
    ShowName = visibility == 1 || visibility == 2;
    ShowValue = visibility == 1 || visibility == 3;
    // The rest of the record is name=value; a second "=" ends the value.
    const std::string_view rest = tokens.Rest();
    // "PART=A=B" gives the name PART and the value A. Without "=" the whole rest is the name and
    // Value is not touched; "=A" has no name and fails the record.
    const size_t eq = rest.find('=');
    Name = TrimControls(rest.substr(0, eq));
    if (eq != std::string_view::npos) {
        const std::string_view after = rest.substr(eq + 1);
        Value = TrimControls(after.substr(0, after.find('=')));
    }
    return !Name.empty();
}

// Replaces the base output altogether: neither the type line nor the attribute list is written.
void TDxAttribute::Write(TAsciiWriter& writer) const {
    writer.WriteLine("<name>" + Name + "</name>");
    writer.WriteLine("<value>" + Value + "</value>");
}

void TDxAttribute::Scale(const TPoint2D& centre, double factor) {
    TDxObject::Scale(centre, factor);
    Position = ScalePoint(Position, centre, factor);
}

// Text runs to the end of the record, blanks inside included, and may be empty.
bool TDxText::Parse(TStringTokenizer& tokens) {
    if (!Reals(tokens, {&Position.X, &Position.Y}) || !tokens.NextInteger(Size) || !tokens.NextReal(Rotation) ||
        !tokens.NextInteger(Origin))
        return false;
    Text = TrimControls(tokens.Rest());
    return true;
}

void TDxText::Write(TAsciiWriter& writer) const {
    WriteBase(writer);
    writer.WriteLine("<string>" + Text + "</string>");
}

void TDxText::Scale(const TPoint2D& centre, double factor) {
    TDxObject::Scale(centre, factor);
    Position = ScalePoint(Position, centre, factor);
}

// Unlike a text, a label has an integer rotation and takes a single token as its Text, which must
// not be empty. Visible and Inverted are set by the value 1 and no other.
bool TDxLabel::Parse(TStringTokenizer& tokens) {
    int32_t rotation = 0, visible = 0, inverted = 0;
    if (!Reals(tokens, {&Position.X, &Position.Y}) ||
        !Integers(tokens, {&Size, &rotation, &Origin, &Further, &visible, &inverted}))
        return false;
    Rotation = rotation;
    Visible = visible == 1;
    Inverted = inverted == 1;
    Text = tokens.NextToken();
    return !Text.empty();
}

// An inverted label gets a backslash after each character, so AB becomes A\B\.
void TDxLabel::GetDisplayText(AnsiString& text) const {
    if (!Inverted) {
        text = Text;
        return;
    }
    text.clear();
    for (char c : Text) {
        text += c;
        text += '\\';
    }
}

// With both brackets present every colon becomes two dots: D[0:7] gives D[0..7]. A name without
// brackets, such as A:B, keeps its colon.
void TDxLabel::GetNetName(AnsiString& text) const {
    GetDisplayText(text);
    if (text.find('[') != AnsiString::npos && text.find(']') != AnsiString::npos)
        text = StringReplace(text, ":", "..", rfReplaceAll);
}

bool TDxLabel::IsValidNetName() const { return !Text.empty() && Text.find(',') == AnsiString::npos; }

bool TDxCircle::Parse(TStringTokenizer& tokens) { return Reals(tokens, {&Centre.X, &Centre.Y, &Radius}); }

void TDxCircle::Scale(const TPoint2D& centre, double factor) {
    TDxObject::Scale(centre, factor);
    Centre = ScalePoint(Centre, centre, factor);
    Radius *= factor;
}

// The record gives start, middle and end points. The middle one serves just to fix the circle: (1,
// 0), (0, 1), (-1, 0) give centre (0, 0) and radius 1, with the angles taken towards the first and
// last points.
bool TDxArc::Parse(TStringTokenizer& tokens) {
    TPoint2D a, m, b;
    if (!Reals(tokens, {&a.X, &a.Y, &m.X, &m.Y, &b.X, &b.Y})) return false;
    auto same = [](const TPoint2D& p, const TPoint2D& q) { return p.X == q.X && p.Y == q.Y; };
    // Coinciding points leave the arc at its defaults but still count as a parsed record.
    if (same(a, m) || same(a, b) || same(m, b)) return true;
    TRealCircle circle;
    // Three points on one line have no circle: the arc stays without radius
    // and makes nothing, like coinciding points.
    if (!CircleFromThreePoints(a, m, b, circle)) return true;
    Centre = {circle.X, circle.Y};
    Radius = circle.Radius;
    StartAngle = AngleOfVector(a.X - Centre.X, a.Y - Centre.Y);
    EndAngle = AngleOfVector(b.X - Centre.X, b.Y - Centre.Y);
    return true;
}

// StartAngle and EndAngle stay as they are, since scaling both axes by one positive factor keeps
// directions.
void TDxArc::Scale(const TPoint2D& centre, double factor) {
    TDxObject::Scale(centre, factor);
    Centre = ScalePoint(Centre, centre, factor);
    Radius *= factor;
}

// Styles are the one kind a box takes; an attribute offered to it is refused.
bool TDxBox::AddChild(TDxObject* object) {
    if (object->GetKind() != dxStyle) return false;
    return TakeInto(Styles, object);
}

bool TDxBox::Parse(TStringTokenizer& tokens) { return Reals(tokens, {&First.X, &First.Y, &Second.X, &Second.Y}); }

void TDxBox::Scale(const TPoint2D& centre, double factor) {
    TDxObject::Scale(centre, factor);
    First = ScalePoint(First, centre, factor);
    Second = ScalePoint(Second, centre, factor);
}

// The count comes first and must be at least 1. A count of 3 needs six numbers after it; if one is
// missing the record fails, with the points read so far still in Points.
bool TDxPolyLine::Parse(TStringTokenizer& tokens) {
    int32_t count = 0;
    if (!tokens.NextInteger(count) || count < 1) return false;
    // A count no record can hold is not believed for the array's size.
    Points.reserve(static_cast<size_t>(std::min<int32_t>(count, 4096)));
    for (int32_t i = 0; i < count; ++i) {
        TPoint2D p;
        if (!Reals(tokens, {&p.X, &p.Y})) return false;
        Points.push_back(p);
    }
    return true;
}

void TDxPolyLine::Scale(const TPoint2D& centre, double factor) {
    TDxObject::Scale(centre, factor);
    for (TPoint2D& p : Points) p = ScalePoint(p, centre, factor);
}

// ---------------------------------------------------------------------------
// Nets

bool TDxJunction::Parse(TStringTokenizer& tokens) {
    // JunctionKind decides later which end of a named segment gets a port or connector.
    return Reals(tokens, {&Position.X, &Position.Y}) && tokens.NextInteger(JunctionKind);
}

// Labels go to their own list, in order of arrival, while attributes go through AddAttribute.
bool TDxSegment::AddChild(TDxObject* object) {
    switch (object->GetKind()) {
        case dxAttribute: AddAttribute(object); return true;
        case dxLabel: return TakeInto(Labels, object);
        default: return false;
    }
}

// The two values are junction numbers of the same net, counted from 1 as TDxNet::FindJunction
// expects.
bool TDxSegment::Parse(TStringTokenizer& tokens) { return Integers(tokens, {&First, &Second}); }

bool TDxNet::AddChild(TDxObject* object) {
    switch (object->GetKind()) {
        // A junction's number is its place in this list, so junctions must arrive in file order
        // with none dropped; a gap would shift the numbers that segments refer to.
        case dxJunction: return TakeInto(Junctions, object);
        case dxSegment:
        // Wires and buses share one list, which keeps their file order; code that needs one kind
        // has to test GetKind.
        case dxBus: return TakeInto(Segments, object);
        case dxLabel: return TakeInto(Labels, object);
        case dxStyle: return TakeInto(Styles, object);
        default: return false;
    }
}

bool TDxNet::Parse(TStringTokenizer& tokens) { return tokens.NextInteger(NetId); }

// ---------------------------------------------------------------------------
// Components and roots

bool TDxComponentPin::AddChild(TDxObject* object) {
    if (object->GetKind() != dxAttribute) return false;
    AddAttribute(object);
    return true;
}

bool TDxComponentPin::Parse(TStringTokenizer& tokens) { return tokens.NextInteger(PinId); }

bool TDxComponentSignalPin::Parse(TStringTokenizer& tokens) { return Integers(tokens, {&NetId, &JunctionId, &PinId}); }

bool TDxFileHeader::AddChild(TDxObject* object) {
    switch (object->GetKind()) {
        // A repeated size, extent or doc info record replaces the earlier one and destroys it.
        case dxSize: size_.reset(static_cast<TDxSize*>(object)); return true;
        case dxExtent: extent_.reset(static_cast<TDxExtent*>(object)); return true;
        case dxDocInfo: docInfo_.reset(static_cast<TDxDocInfo*>(object)); return true;
        default: return false;
    }
}

bool TDxComponent::AddChild(TDxObject* object) {
    switch (object->GetKind()) {
        case dxAttribute: AddAttribute(object); return true;
        case dxPin:
        // Both pin kinds are stored as TDxComponentPin, so FindPin finds signal pins too.
        case dxSignalPin: return TakeInto(Pins, object);
        case dxLabel: return TakeInto(Labels, object);
        default: return false;
    }
}

bool TDxComponent::Parse(TStringTokenizer& tokens) {
    if (!tokens.NextInteger(InstanceId)) return false;
    const AnsiString reference = tokens.NextToken();
    // The reference splits at the first colon: LIB:GATE gives the alias LIB and the symbol GATE,
    // and plain GATE clears the alias. LIB: alone has no symbol name and fails.
    const size_t colon = reference.find(':');
    if (colon == AnsiString::npos) {
        LibraryAlias.clear();
        SymbolName = reference;
    } else {
        LibraryAlias = reference.substr(0, colon);
        SymbolName = reference.substr(colon + 1);
    }
    if (SymbolName.empty()) return false;
    // File number, position, rotation and scale are all required.
    return tokens.NextInteger(SymbolFileNumber) && Reals(tokens, {&Position.X, &Position.Y, &Rotation, &ScaleFactor});
}

// Returns the first pin with the id, or null; the component keeps ownership.
TDxComponentPin* TDxComponent::FindPin(int32_t pinId) const {
    for (const auto& p : Pins)
        if (p->PinId == pinId) return p.get();
    return nullptr;
}

// Accepts whatever it is offered: the header takes its three kinds first, and kinds without a list
// of their own land in Others. The result is true on every path, so the sheet always becomes the
// owner.
bool TDxSheet::AddChild(TDxObject* object) {
    if (TDxFileHeader::AddChild(object)) return true;
    switch (object->GetKind()) {
        case dxComponent: return TakeInto(Components, object);
        case dxNet: return TakeInto(Nets, object);
        default: Others.emplace_back(object); return true;
    }
}

// Writes the three object lists; size, extent and doc info are not part of the output.
void TDxSheet::Write(TAsciiWriter& writer) const {
    WriteDxList(writer, "component_list", Components);
    WriteDxList(writer, "net_list", Nets);
    WriteDxList(writer, "other_list", Others);
}

// Destroys the objects, so pointers taken from these lists become invalid. Size, extent and doc
// info stay.
void TDxSheet::ClearObjects() {
    Components.clear();
    Nets.clear();
    Others.clear();
}
