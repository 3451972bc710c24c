/*
 * Reads the drawn objects of a Y-ZAN file and builds host primitives from them. ReadDrawObject
 * picks the class for a token, and that object's Parse fills its fields from the bracketed groups.
 * The Commit methods of arcs, lines, vias, pads and texts then create a primitive, fetch its
 * record, overwrite the known fields and store it before TOrvelObject::Commit runs. Attributes
 * change texts their component already has. Styles, fonts and layer numbers are looked up by name
 * or number in the library at commit, so the library must be filled by then.
 */
#include "OrvelDraw.h"

#include <climits>
#include <cmath>

#include "BarbicanPcbApi.h"
#include "OrvelDesign.h"
#include "OrvelTokens.h"

namespace barbican {

// Answers true once the token's object has been read into the list. Tokens it doesn't know go on
// to ReadAreaObject, whose false tells the caller that the group is no drawn object and is still
// unread. Only that fallback uses inLayerContents.
bool ReadDrawObject(TOrvelObject& owner, int32_t t, TOrvelObjectList& list, bool inLayerContents) {
    switch (t) {
        case kw::arc: owner.ReadChild<TOrvelArc>(list); return true;
        case kw::attr: owner.ReadChild<TOrvelAttr>(list); return true;
        case kw::line_: owner.ReadChild<TOrvelLine>(list); return true;
        case kw::pad: owner.ReadChild<TOrvelPad>(list); return true;
        case kw::text: owner.ReadChild<TOrvelText>(list); return true;
        case kw::via: owner.ReadChild<TOrvelVia>(list); return true;
        case kw::lineKeepOut: owner.ReadChild<TOrvelLineKeepOut>(list); return true;
        case kw::fromTo: owner.ReadChild<TOrvelFromTo>(list); return true;
        case kw::gluePoint: owner.ReadChild<TOrvelGluePoint>(list); return true;
        case kw::pickPoint: owner.ReadChild<TOrvelPickPoint>(list); return true;
        case kw::refPoint: owner.ReadChild<TOrvelRefPoint>(list); return true;
        case kw::infoPoint: owner.ReadChild<TOrvelInfoPoint>(list); return true;
        case kw::designView: owner.ReadChild<TOrvelDesignView>(list); return true;
        case kw::detail: owner.ReadChild<TOrvelDetail>(list); return true;
        case kw::table: owner.ReadChild<TOrvelTable>(list); return true;
        default: return ReadAreaObject(owner, t, list, inLayerContents);
    }
}

// Answers nullptr when there is no library, no style of that name or no font in the style, so
// callers must test it. The font stays owned by the style definition and must not be freed or
// outlive it.
const TOrvelFont* FindFont(const TOrvelObject& object, const std::string& style) {
    TOrvelLibrary* library = object.Lib();
    const TOrvelTextStyleDef* def = library ? library->FindTextStyle(style) : nullptr;
    return def ? def->Font.get() : nullptr;
}

namespace {

// The host font of a font family: 3 Serif, 2 Sanserif, 1 any other.
int32_t HostFontId(const TOrvelFont& font) { return font.FontFamily == 0 ? 3 : font.FontFamily == 1 ? 2 : 1; }
// The host size is 80 percent of the file's height, rounded to a whole unit: 1000 gives 800, and 8
// gives 6.4 and so 6.
int32_t TextSize(const TOrvelFont& font) { return static_cast<int32_t>(std::nearbyint(font.Height * 0.8)); }

// The order of the words is the code, row by row from the upper left. JustifyText takes the column
// from the remainder by 3 and the row from the ranges 0 to 2, 3 to 5 and 6 to 8, so the words
// can't be reordered alone.
uint8_t JustifyCode(TOrvelObject& o) {
    return static_cast<uint8_t>(o.WordCode({"UpperLeft", "UpperCenter", "UpperRight", "Left", "Center", "Right",
                                            "LowerLeft", "LowerCenter", "LowerRight"},
                                           0, 0));
}

}  // namespace

// ---------------------------------------------------------------------------

void TOrvelArc::Parse() {
    // The handler answers true for a group it has read and false to leave the group to ParseLoop.
    // The other Parse methods here follow the same contract.
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::pt: ReadPoint(Centre.X, Centre.Y); return true;
            case kw::radius: Radius = ReadCoord(); return true;
            case kw::startAngle: StartAngle = ReadFloat(); return true;
            case kw::sweepAngle: SweepAngle = ReadFloat(); return true;
            case kw::width: Width = ReadCoord(); return true;
            case kw::isFlipped: IsFlipped = ReadBoolean(); return true;
            case kw::netNameRef: NetName = ReadString(); return true;
            default: return false;
        }
    });
}

// Layer 0 means the object has no host layer, and nothing is built. The same test guards lines and
// texts, but not vias and pads, which take their layers from their style.
void TOrvelArc::Commit() {
    if (Layer == 0) return;
    Primitive = PcbApi_CreateObject(okArc);
    if (!Primitive) return;
    TPcbArc arc(Primitive);
    // The fetch comes before the changes so that fields not set here keep the host's values when
    // the whole record is stored.
    arc.Exchange(cPcbFetch);
    arc.SetLayer(Layer);
    arc.X = Centre.X, arc.Y = Centre.Y;
    arc.Radius = Radius;
    arc.StartAngle = StartAngle;
    // The file gives a sweep where the host wants an end angle: a start of 30 and a sweep of 60
    // end at 90.
    arc.EndAngle = StartAngle + SweepAngle;
    arc.LineWidth = Width;
    // Set before TOrvelObject::Commit, the last step. An arc without a net name leaves
    // NetContainer as it is.
    if (!NetName.empty()) NetContainer = FindHostNet(NetName);
    arc.Exchange(cPcbStore);
    TOrvelObject::Commit();
}

void TOrvelLine::Parse() {
    // Both flags live for one parse only, because points and end styles are told apart by their
    // order and not by their tokens.
    bool first = true, firstStyle = true;
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::pt:
                // The first point is the start and a later one the end; a third point would
                // overwrite the end.
                if (first)
                    ReadPoint(Start.X, Start.Y);
                else
                    ReadPoint(End.X, End.Y);
                first = false;
                return true;
            case kw::width: Width = ReadCoord(); return true;
            case kw::style: LineStyle = static_cast<uint8_t>(WordCode({"SolidLine", "DottedLine", "DashedLine"}, 0, 0)); return true;
            case kw::endStyle: {
                // The codes start at 1 here, which keeps 0 free to mean that no style was read.
                const auto code = static_cast<uint8_t>(WordCode(
                    {"LeftLeadEndStyle", "RightLeadEndStyle", "RoundedEndStyle", "TwoLeadsEndStyle"}, 1, 0));
                (firstStyle ? StartStyle : EndStyle) = code;
                firstStyle = false;
                return true;
            }
            case kw::isFlipped: IsFlipped = ReadBoolean(); return true;
            case kw::netNameRef: NetName = ReadString(); return true;
            default: return false;
        }
    });
    // An end still at 0 becomes 3, RoundedEndStyle. A line with a single endStyle group sets only
    // its start from the file, so its end falls to this default.
    if (StartStyle == 0) StartStyle = 3;
    if (EndStyle == 0) EndStyle = 3;
}

// The track takes the line's two ends, width, layer and net. LineStyle and the end styles are kept
// on the object but don't reach the host.
void TOrvelLine::Commit() {
    if (Layer == 0) return;
    Primitive = PcbApi_CreateObject(okTrack);
    if (!Primitive) return;
    TPcbTrack track(Primitive);
    track.Exchange(cPcbFetch);
    track.SetLayer(Layer);
    track.X = Start.X, track.Y = Start.Y;
    track.X2 = End.X, track.Y2 = End.Y;
    track.Width = Width;
    if (!NetName.empty()) NetContainer = FindHostNet(NetName);
    track.Exchange(cPcbStore);
    TOrvelObject::Commit();
}

void TOrvelVia::Parse() {
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::viaStyleRef: StyleName = ReadString(); return true;
            case kw::pt: ReadPoint(Location.X, Location.Y); return true;
            case kw::rotation: Rotation = ReadFloat(); return true;
            case kw::isFlipped: IsFlipped = ReadBoolean(); return true;
            case kw::netNameRef: NetName = ReadString(); return true;
            default: return false;
        }
    });
}

// Unlike a pad, a via is built even when its style isn't found: it then keeps the host's fetched
// layers, hole and size, and no warning is given.
void TOrvelVia::Commit() {
    Primitive = PcbApi_CreateObject(okVia);
    if (!Primitive) return;
    TPcbVia via(Primitive);
    via.Exchange(cPcbFetch);
    via.X = Location.X, via.Y = Location.Y;
    TOrvelLibrary* library = Lib();
    if (const TOrvelViaStyleDef* style = library ? library->FindViaStyle(StyleName) : nullptr) {
        // A range of 0 names no layer, so that end of the via keeps the host's fetched layer.
        if (style->StartRange != 0) via.StartLayer = library->GetHostLayer(style->StartRange);
        if (style->EndRange != 0) via.EndLayer = library->GetHostLayer(style->EndRange);
        // The style may name its layers in either order; the host record gets the lower layer
        // number as its start.
        if (via.EndLayer < via.StartLayer) std::swap(via.StartLayer, via.EndLayer);
        via.HoleSize = style->HoleDiam;
        for (const auto& shape : style->Shapes) {
            // One diameter has to stand for a shape's width and height, so their mean is taken:
            // 600 by 500 gives 550. The sum is formed in 64 bits because two large int32 sizes
            // could overflow.
            const int32_t c = static_cast<int32_t>((static_cast<int64_t>(shape->ShapeWidth) + shape->ShapeHeight) / 2);
            // A Size of 0 counts as not yet set, and a shape of size 0 never replaces a real one.
            // Otherwise the smaller value holds: starting from 0, shapes of 600, 0 and 500 leave
            // 500.
            if (via.Size == 0)
                via.Size = c;
            else if (c != 0 && c < via.Size)
                via.Size = c;
        }
    }
    if (!NetName.empty()) NetContainer = FindHostNet(NetName);
    via.Exchange(cPcbStore);
    TOrvelObject::Commit();
}

void TOrvelPad::Parse() {
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::padNum: PadNum = ReadString(); return true;
            case kw::padStyleRef: StyleName = ReadString(); return true;
            case kw::pt: ReadPoint(Location.X, Location.Y); return true;
            case kw::rotation: Rotation = ReadFloat(); return true;
            case kw::isFlipped: IsFlipped = ReadBoolean(); return true;
            case kw::netNameRef: NetName = ReadString(); return true;
            default: return false;
        }
    });
}

void TOrvelPad::Commit() {
    TOrvelLibrary* library = Lib();
    const TOrvelPadStyleDef* style = library ? library->FindPadStyle(StyleName) : nullptr;
    if (!style) {
        // Its hole and shapes come from the style: without it there is no pad.
        Warn("Pad " + PadNum + " Skipped: Pad Style " + StyleName + " Not Found");
        return;
    }
    Primitive = PcbApi_CreateObject(okPad);
    if (!Primitive) return;
    TPcbPad pad(Primitive);
    pad.Exchange(cPcbFetch);
    if (PadNum.size() > 20) Warn("Pad Number " + PadNum + " Cut To 20 Characters");
    pad.SetName(PadNum);
    // This stays when both outer sides or neither of them have copper; the one-sided cases further
    // down replace it with a surface layer.
    pad.SetLayer(eMultiLayer);
    pad.HoleSize = style->HoleDiam;
    // The copper of every layer comes from the style alone: a layer it
    // gives no shape has none (so a one-sided style makes a surface pad).
    pad.TopXSize = pad.TopYSize = pad.MidXSize = pad.MidYSize = pad.BotXSize = pad.BotYSize = 0;
    pad.TopShape = pad.MidShape = pad.BotShape = 0;
    // A shape of the top or bottom layer is more specific than the default
    // of all signal layers (a Signal shape of no layer of its own): it holds
    // whatever the order, and the default fills the sides no shape names.
    bool topNamed = false, bottomNamed = false;
    // A pass of its own, because the next loop must know about every named side before it lets a
    // default shape fill one.
    for (const auto& shape : style->Shapes) {
        const TLayer l = library->GetHostLayer(shape->LayerNumber);
        topNamed = topNamed || l == eTopLayer;
        bottomNamed = bottomNamed || l == eBottomLayer;
    }
    for (const auto& shape : style->Shapes) {
        const TLayer l = library->GetHostLayer(shape->LayerNumber);
        // The default is a Signal shape whose layer is neither top nor bottom. With a top shape of
        // 60 and a default of 50, the top stays 60 and the bottom becomes 50.
        const bool fallback = shape->LayerType == 1 && l != eTopLayer && l != eBottomLayer;
        // The members x, y and s are references into the pad record, so writing to a slot writes
        // the pad's own top, bottom or middle fields. One shape can set several slots.
        struct Slot {
            bool set;
            int32_t& x;
            int32_t& y;
            uint8_t& s;
            bool quiet;  // the default filling a side: its conversion is said for the middle layers
        } slots[] = {{l == eTopLayer || (fallback && !topNamed), pad.TopXSize, pad.TopYSize, pad.TopShape, l != eTopLayer},
                     {l == eBottomLayer || (fallback && !bottomNamed), pad.BotXSize, pad.BotYSize, pad.BotShape,
                      l != eBottomLayer},
                     {shape->LayerType == 1, pad.MidXSize, pad.MidYSize, pad.MidShape, false}};
        for (Slot& slot : slots) {
            if (!slot.set) continue;
            // Code 11 is a polygon. The host pad has no outline here, so the outline's overall
            // width and height become its size.
            if (shape->ShapeCode == 11) {
                slot.x = shape->OutlineWidth();
                slot.y = shape->OutlineHeight();
                // An outline of exactly eight points takes host shape 3 and gives no warning. Any
                // other count takes 1, the rounded pad.
                slot.s = shape->Outline.size() == 8 ? 3 : 1;
                if (slot.s == 1 && !slot.quiet) Warn("Polygon Pad Converted To Rounded Pad");
            } else {
                slot.x = shape->ShapeWidth;
                slot.y = shape->ShapeHeight;
                slot.s = HostPadShape(shape->ShapeCode);
                const uint8_t c = shape->ShapeCode;
                // These codes end up as rounded pads. A default shape that fills all three slots
                // is quiet for top and bottom, so the user gets one warning and not three.
                if (((c >= 4 && c <= 10) || c == 12 || c == 13) && !slot.quiet)
                    Warn(std::string(PadShapeName(c)) + " Pad Converted To Rounded Pad");
            }
        }
    }
    // This only warns: the pad is still built, so its number, hole and net are not lost.
    if (pad.TopXSize <= 0 && pad.BotXSize <= 0 && pad.MidXSize <= 0)
        Warn("Pad " + PadNum + " Has No Copper: Pad Style " + StyleName + " Gives Every Copper Layer A Size Of 0");
    // Surface-mount pads take their one side's values on every layer.
    if (pad.TopXSize > 0 && pad.BotXSize == 0) {
        // The comparison with 0 works because all sizes were cleared before the shapes were read;
        // a host default left in place would look like copper. A flipped pad lands on the opposite
        // side, so a top-only style goes to the bottom layer.
        pad.SetLayer(IsFlipped ? eBottomLayer : eTopLayer);
        pad.BotXSize = pad.MidXSize = pad.TopXSize;
        pad.BotYSize = pad.MidYSize = pad.TopYSize;
        pad.BotShape = pad.MidShape = pad.TopShape;
    } else if (pad.BotXSize > 0 && pad.TopXSize == 0) {
        pad.SetLayer(IsFlipped ? eTopLayer : eBottomLayer);
        pad.TopXSize = pad.MidXSize = pad.BotXSize;
        pad.TopYSize = pad.MidYSize = pad.BotYSize;
        pad.TopShape = pad.MidShape = pad.BotShape;
    }
    pad.X = Location.X, pad.Y = Location.Y;
    pad.Rotation = Rotation;
    if (!NetName.empty()) NetContainer = FindHostNet(NetName);
    pad.Exchange(cPcbStore);
    TOrvelObject::Commit();
}

void TOrvelText::Parse() {
    ParseLoop([&](int32_t t) {
        switch (t) {
            case tkString:
                // Only a string directly inside the text group is its content. Strings at a
                // greater depth belong to nested groups and are left to the loop.
                if (Depth == 1) {
                    Content = Parser->LastText.substr(0, 255);
                    return true;
                }
                return false;
            case kw::pt: ReadPoint(Location.X, Location.Y); return true;
            case kw::textStyleRef: StyleName = ReadString(); return true;
            case kw::rotation: Rotation = ReadFloat(); return true;
            case kw::isFlipped: IsFlipped = ReadBoolean(); return true;
            case kw::justify: Justify = JustifyCode(*this); return true;
            case kw::extent: ReadPoint(Extent.X, Extent.Y); return true;
            default: return false;
        }
    });
}

// Committing uses the object up: CommitLine takes lines off the front of Content and may lower
// Location, so a second Commit would not build the same texts.
void TOrvelText::Commit() {
    if (Layer == 0) return;
    // Every line becomes a host text of its own.
    do {
        const size_t before = Content.size();
        CommitLine();
        // Stops when no primitive could be made or when Content didn't shrink, so the loop must
        // end. An empty Content still makes one empty text and then stops here.
        if (!Primitive || Content.size() >= before) break;
    } while (!Content.empty());
}

void TOrvelText::CommitLine() {
    Primitive = PcbApi_CreateObject(okText);
    if (!Primitive) return;
    TPcbText text(Primitive);
    text.Exchange(cPcbFetch);
    text.SetLayer(Layer);
    std::string line;
    // Lines end at a carriage return, and a line feed right after it is dropped too: "A\r\nB"
    // gives "A" and leaves "B". A line feed alone doesn't split. A return at the very end leaves
    // Content empty, so no blank text follows.
    const size_t cr = Content.find('\r');
    if (cr != std::string::npos) {
        line = Content.substr(0, cr);
        size_t rest = cr + 1;
        if (rest < Content.size() && Content[rest] == '\n') ++rest;
        Content.erase(0, rest);
    } else {
        // The last line takes all that is left, and the swap empties Content, which ends the loop
        // in Commit.
        line.swap(Content);
    }
    if (line.size() > 254) Warn("Text " + line.substr(0, 40) + "... Cut To 254 Characters");
    text.SetText(line);
    text.X = Location.X, text.Y = Location.Y;
    text.Rotation = Rotation;
    if (const TOrvelFont* font = FindFont(*this, StyleName)) {
        text.FontId = HostFontId(*font);
        text.Size = TextSize(*font);
        text.LineWidth = font->StrokeWidth;
        // Moves the next line down by one font height; this line's position was already copied to
        // the record. With Y 5000 and a height of 1000 the lines stand at 5000 and 4000. The
        // 64-bit value is clamped so that it can't wrap around.
        const int64_t lowered = static_cast<int64_t>(Location.Y) - font->Height;
        Location.Y = static_cast<int32_t>(lowered < INT32_MIN ? INT32_MIN : lowered > INT32_MAX ? INT32_MAX : lowered);
    }
    text.Exchange(cPcbStore);
    // The text is measured on the board, then placed in its container.
    PcbApi_AddObjectToContainer(Board, Primitive);
    TPcbText placed(Primitive);
    JustifyText(placed, Justify, IsFlipped, jvText);
    // Taken off the board again because TOrvelObject::Commit places the text in its own container
    // afterwards.
    PcbApi_DeleteObjectFromContainer(Board, Primitive);
    TOrvelObject::Commit();
}

// Moves a text whose host position is its lower left corner so that its justification point falls
// there instead. The text must already be measurable, and its record is fetched and stored here,
// so changes not yet stored in the wrapper are lost. A box 400 wide and 100 high at 1000, 1000
// moves to 800, 900 for UpperCenter.
void JustifyText(TPcbText& text, uint8_t justification, bool mirrored, TJustifyVariant variant) {
    text.Exchange(cPcbFetch);
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    text.GetBoundingRectangle(x1, y1, x2, y2);
    const int64_t width = static_cast<int64_t>(x2) - x1, height = static_cast<int64_t>(y2) - y1;
    // Each coordinate is halved before subtracting, so the int32 difference can't overflow even
    // for corners at opposite ends of the range. Odd coordinates may make the half differ by one
    // unit from half the width.
    const int64_t halfWidth = x2 / 2 - x1 / 2, halfHeight = y2 / 2 - y1 / 2;
    int64_t x = text.X, y = text.Y;
    // The remainder is the column: 0 left, 1 centre, 2 right. Left needs no shift.
    switch (justification % 3) {
        case 1: x -= halfWidth; break;
        case 2: x -= width; break;
        default: break;
    }
    // Codes 0 to 2 are the upper row and 3 to 5 the middle one. The lower row, 6 to 8, already
    // stands on its point.
    if (justification <= 2)
        y -= height;
    else if (justification <= 5)
        y -= halfHeight;
    if (mirrored) {
        // For jvText the host mirrors the text itself, and the angle is turned the other way: 90
        // becomes 270. Other variants only shift by the width, which for a right-justified text
        // cancels the shift made above.
        if (variant == jvText) {
            text.Mirrored = 1;
            text.Rotation = 360 - text.Rotation;
        } else {
            x += width;
        }
    }
    auto clamp = [](int64_t v) { return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v); };
    text.X = clamp(x), text.Y = clamp(y);
    text.Exchange(cPcbStore);
}

// ---------------------------------------------------------------------------

void TOrvelAttr::Parse() {
    // An attribute made without a parser keeps the fields it has.
    if (!Parser) return;
    // Name and value stand bare at the head of the group, in this order, and must be read before
    // the loop takes the nested groups.
    Name = ReadString();
    Value = ReadString();
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::pt: ReadPoint(Location.X, Location.Y); return true;
            case kw::rotation: Rotation = ReadFloat(); return true;
            case kw::isFlipped: IsFlipped = ReadBoolean(); return true;
            case kw::isVisible: IsVisible = ReadBoolean(); return true;
            case kw::justify: Justify = JustifyCode(*this); return true;
            case kw::textStyleRef: StyleName = ReadString(); return true;
            case kw::constraintFormula: ConstraintFormula = ReadString(); return true;
            case kw::constraintComment: ConstraintComment = ReadString(); return true;
            case kw::constraintUnits: ConstraintUnits = ReadString(); return true;
            default: return false;
        }
    });
}

// Creates nothing: it restyles and moves the designator or comment text that the component already
// owns. Other attribute names, and containers that aren't components, are left alone, and
// TOrvelObject::Commit isn't called since there is no new primitive to place.
void TOrvelAttr::Commit() {
    const bool refDes = Name == "RefDes", value = Name == "Value";
    if (!(refDes || value) || HandleGetObjectId(Container) != okComponent) return;
    TPcbComponent component(Container);
    component.Exchange(cPcbFetch);
    PcbHandle handle = refDes ? component.NameText : component.CommentText;
    if (!handle) return;
    TPcbText text(handle);
    text.Exchange(cPcbFetch);
    // Without a font the text keeps its present font, size and line width, but position, rotation,
    // layer and mirroring are still set.
    if (const TOrvelFont* font = FindFont(*this, StyleName)) {
        text.FontId = HostFontId(*font);
        text.Size = TextSize(*font);
        text.LineWidth = font->StrokeWidth;
    }
    text.X = Location.X, text.Y = Location.Y;
    text.Rotation = Rotation;
    text.SetLayer(Layer);
    text.Mirrored = IsFlipped ? 1 : 0;
    text.Exchange(cPcbStore);
    (refDes ? component.NameByte : component.CommentByte) = IsVisible ? 1 : 0;
    // Visibility is a field of the component and not of its text, so the component needs a store
    // of its own.
    component.Exchange(cPcbStore);
}

// Units other than mil and inch, an empty name included, count as millimetres: "8" with no units
// is 8 mm. Use AttributeLength where a bare number should follow the file's units.
int32_t GetValueAsCoord(const TOrvelAttr& attribute) {
    const std::string& u = attribute.ConstraintUnits;
    const uint8_t units = SameText(u, "mil") ? cUnitsMil : SameText(u, "inch") ? cUnitsInch : cUnitsMm;
    return ConvertNumber(attribute.Value, units);
}

// ---------------------------------------------------------------------------

bool ValueFollows(const TOrvelObject& object) {
    // Only peeks, so the next read still finds the value. An opening or closing bracket, or the 0
    // character, means that the group has no further bare value.
    if (!object.Parser || !object.Reading()) return false;
    const char c = object.Parser->PeekNonBlank();
    return c != '(' && c != ')' && c != 0;
}

void TOrvelLineKeepOut::Parse() {
    bool first = true;
    // Two points make the keep-out, told apart by order as for a line; groups other than points
    // are left to the loop.
    ParseLoop([&](int32_t t) {
        if (t != kw::pt) return false;
        TOrvelPoint& p = first ? Start : End;
        ReadPoint(p.X, p.Y);
        first = false;
        return true;
    });
}

void TOrvelFromTo::Parse() {
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::netNameRef: NetName = ReadString(); return true;
            case kw::pt: {
                TOrvelPoint p;
                ReadPoint(p.X, p.Y);
                // Points are kept in file order, with no limit on their number.
                Points.push_back(p);
                return true;
            }
            default: return false;
        }
    });
}

void TOrvelMarkPoint::Parse() {
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::pt: ReadPoint(Location.X, Location.Y); return true;
            case kw::isFlipped: IsFlipped = ReadBoolean(); return true;
            case kw::isVisible: IsVisible = ReadBoolean(); return true;
            default: return false;
        }
    });
}

void TOrvelRefPoint::Parse() {
    ParseLoop([&](int32_t t) {
        if (t != kw::pt) return false;
        ReadPoint(Location.X, Location.Y);
        return true;
    });
}

void TOrvelInfoPoint::Parse() {
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::pt: ReadPoint(Location.X, Location.Y); return true;
            case kw::clearance: Clearance = ReadCoord(); return true;
            case kw::desc: Description = ReadString(); return true;
            case kw::infoPointRuleCategory: RuleCategory = ReadString(); return true;
            case kw::infoPointRuleType: RuleType = ReadString(); return true;
            case kw::infoPointViolationNumber: ViolationNumber = ReadInteger(); return true;
            case kw::severity: Severity = ReadInteger(); return true;
            case kw::infoPointViolationType:
                // The position of the word is the stored code, from 0 for an error to 3 for an
                // overridden violation.
                ViolationType = static_cast<uint8_t>(WordCode({"InfoPointErrorViolation", "InfoPointWarningViolation",
                                                               "InfoPointIgnoredViolation",
                                                               "InfoPointOverriddenViolation"},
                                                              0, 2));
                return true;
            default: return false;
        }
    });
}

// Reads up to four bare numbers as X, Y, X, Y and stops at the first one missing, so a short group
// leaves the remaining coordinates unchanged. It doesn't take the closing bracket, which the
// design view's loop counts.
void TOrvelDesignViewRegion::Parse() {
    for (TOrvelPoint* p : {&First, &Second}) {
        if (!ValueFollows(*this)) return;
        p->X = ReadCoord();
        if (!ValueFollows(*this)) return;
        p->Y = ReadCoord();
    }
}

void TOrvelDesignView::Parse() {
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::pt: ReadPoint(Location.X, Location.Y); return true;
            case kw::scaleFactor: ScaleFactor = ReadFloat(); return true;
            case kw::isMirrored: IsMirrored = ReadBoolean(); return true;
            case kw::layerList:
                // An inner loop for the list's own groups. Layer numbers are appended as the file
                // gives them, not mapped to host layers, and a second list adds to the first.
                GroupLoop([&](int32_t d) {
                    if (d != kw::layerNumRef) return false;
                    Layers.push_back(ReadInteger());
                    return true;
                });
                return true;
            case kw::designViewRegion:
                // Its closing bracket is counted by this loop.
                Region = std::make_unique<TOrvelDesignViewRegion>(this);
                Region->Parse();
                return true;
            case kw::title: Title = ReadString(); return true;
            case kw::subtitle: Subtitle = ReadString(); return true;
            case kw::textStyleRef: TextStyle = ReadString(); return true;
            default: return false;
        }
    });
}

void TOrvelDetail::Parse() {
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::filename: FileName = ReadString(); return true;
            case kw::title: Title = ReadString(); return true;
            case kw::subtitle: Subtitle = ReadString(); return true;
            case kw::textStyleRef: TextStyle = ReadString(); return true;
            case kw::pt: ReadPoint(Location.X, Location.Y); return true;
            case kw::extent: ReadPoint(Extent.X, Extent.Y); return true;
            default: return false;
        }
    });
}

void TOrvelTable::Parse() {
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::pt: ReadPoint(Location.X, Location.Y); return true;
            case kw::extent: ReadPoint(Extent.X, Extent.Y); return true;
            case kw::width: Width = ReadCoord(); return true;
            case kw::rotation: Rotation = ReadFloat(); return true;
            case kw::title: Title = ReadString(); return true;
            case kw::textStyleRef: TextStyle = ReadString(); return true;
            case kw::tableType:
                // The codes run in word order from 0 for noteTable to 5 for NetIndexTable, so a
                // new word belongs at the end.
                TableType = static_cast<uint8_t>(WordCode(
                    {"noteTable", "RevisionNoteTable", "drillTable", "SpareGateTable", "PowerTable", "NetIndexTable"}, 0,
                    0));
                return true;
            case kw::tableInfo:
                TableInfo =
                    static_cast<uint8_t>(WordCode({"DrillTableInfo", "PowerTableInfo", "NoteTableInfo"}, 0, 2));
                return true;
            default: return false;
        }
    });
}

}  // namespace barbican
