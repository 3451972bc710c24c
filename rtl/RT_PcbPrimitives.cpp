/*
 * Passes the values of vias, tracks, arcs, fills, regions, texts and embedded boards between their
 * fields and the host. Each Exchange calls ExchangeBitFields first and then hands the host
 * pointers to the fields, with the direction telling whether they are fetched or stored. Getters
 * and setters work on the fields alone, so changes reach the host only with a later store; the
 * via's per-layer questions are the exception and ask the host directly.
 */
#include "RT_PcbPrimitives.h"

#include "RT_PcbBinding.h"

// --- via -------------------------------------------------------------------

TPcbVia::TPcbVia(PcbHandle handle) : TPCBObject(handle) { ObjectKind = eViaObject; }

int32_t TPcbVia::Exchange(uint8_t d) {
    ExchangeBitFields(d);
    uint8_t legacy = LayerToLegacy(Layer);
    int32_t result = Pcb_QueryVia(d, Handle, &StateFlags, &ObjectWord, &legacy, &Net, &Moveable, &ObjectLink, &X, &Y,
                                  &Size, &HoleSize, &ViaByte1, &ViaByte2, &ViaFlagA, &ViaFlagB);
    // The host works on the local legacy number, so it is turned back into a layer after the call.
    // This happens in both directions and also when the call failed.
    Layer = LegacyLayerToLayer(legacy);
    return result;
}

// Any nonzero byte reads as true, while the setter writes only 1 or 0; the other flag works the
// same way.
bool TPcbVia::GetFlagA() { return ViaFlagA != 0; }
void TPcbVia::SetFlagA(bool on) { ViaFlagA = on; }
bool TPcbVia::GetFlagB() { return ViaFlagB != 0; }
void TPcbVia::SetFlagB(bool on) { ViaFlagB = on; }
int32_t TPcbVia::GetHoleSize() { return HoleSize; }
int32_t TPcbVia::GetSize() { return Size; }
uint8_t TPcbVia::GetViaByte1() { return ViaByte1; }
uint8_t TPcbVia::GetViaByte2() { return ViaByte2; }
void TPcbVia::SetHoleSize(int32_t v) { HoleSize = v; }
void TPcbVia::SetSize(int32_t v) { Size = v; }
void TPcbVia::SetViaByte1(uint8_t v) { ViaByte1 = v; }
void TPcbVia::SetViaByte2(uint8_t v) { ViaByte2 = v; }

// The host answers from its own via, so a new Size that has not been stored does not show here. A
// 0 may be a failure or a real size; the Y size is read but not used.
int32_t TPcbVia::GetSizeOnLayer(uint8_t legacyLayer) {
    int32_t x = 0, y = 0;
    return Pcb_QueryPadOrViaSizeOnLayer(Handle, legacyLayer, &x, &y) == 0 ? x : 0;
}

int32_t TPcbVia::GetShapeOnLayer(uint8_t legacyLayer) {
    uint8_t shape = 0;
    return Pcb_QueryPadOrViaShapeOnLayer(Handle, legacyLayer, &shape) == 0 ? shape : 0;
}

// --- track -----------------------------------------------------------------

TPcbTrack::TPcbTrack(PcbHandle handle) : TPCBObject(handle) { ObjectKind = eTrackObject; }

int32_t TPcbTrack::Exchange(uint8_t d) {
    ExchangeBitFields(d);
    return Pcb_QueryTrack(d, Handle, &StateFlags, &ObjectWord, &Layer.Value, &Net, &Moveable, &ObjectLink, &X, &Y, &X2,
                          &Y2, &Width, &TrackValue1, &TrackValue2, &TrackValue3);
}

// The base deals with the common place and this override shifts the second end by the same
// amounts. With dx = -200 an X2 of 500 becomes 300. Without it the track would change its length
// or direction.
void TPcbTrack::MoveBy(int32_t dx, int32_t dy) {
    TPCBObject::MoveBy(dx, dy);
    X2 += dx;
    Y2 += dy;
}

int32_t TPcbTrack::GetX2() { return X2; }
int32_t TPcbTrack::GetY2() { return Y2; }
int32_t TPcbTrack::GetValue1() { return TrackValue1; }
int32_t TPcbTrack::GetValue2() { return TrackValue2; }
int32_t TPcbTrack::GetValue3() { return TrackValue3; }
int32_t TPcbTrack::GetWidth() { return Width; }
void TPcbTrack::SetX2(int32_t x) { X2 = x; }
void TPcbTrack::SetY2(int32_t y) { Y2 = y; }
void TPcbTrack::SetValue1(int32_t v) { TrackValue1 = v; }
void TPcbTrack::SetValue2(int32_t v) { TrackValue2 = v; }
void TPcbTrack::SetValue3(int32_t v) { TrackValue3 = v; }
void TPcbTrack::SetWidth(int32_t v) { Width = v; }

// --- arc -------------------------------------------------------------------

TPcbArc::TPcbArc(PcbHandle handle) : TPCBObject(handle) { ObjectKind = eArcObject; }

// The centre travels as the common X, Y. There is no second point to shift, so the arc needs no
// MoveBy of its own, unlike the track and the fill.
int32_t TPcbArc::Exchange(uint8_t d) {
    ExchangeBitFields(d);
    return Pcb_QueryArc(d, Handle, &StateFlags, &ObjectWord, &Layer.Value, &Net, &Moveable, &ObjectLink, &X, &Y, &Radius,
                        &StartAngle, &EndAngle, &LineWidth, &ArcValue);
}

int32_t TPcbArc::GetValue1() { return ArcValue; }
int32_t TPcbArc::GetRadius() { return Radius; }
double TPcbArc::GetStartAngle() { return StartAngle; }
double TPcbArc::GetEndAngle() { return EndAngle; }
int32_t TPcbArc::GetLineWidth() { return LineWidth; }
void TPcbArc::SetValue1(int32_t v) { ArcValue = v; }
void TPcbArc::SetRadius(int32_t v) { Radius = v; }
void TPcbArc::SetStartAngle(double degrees) { StartAngle = degrees; }
void TPcbArc::SetEndAngle(double degrees) { EndAngle = degrees; }
void TPcbArc::SetLineWidth(int32_t v) { LineWidth = v; }

// --- fill ------------------------------------------------------------------

TPcbFill::TPcbFill(PcbHandle handle) : TPCBObject(handle) { ObjectKind = eFillObject; }

int32_t TPcbFill::Exchange(uint8_t d) {
    ExchangeBitFields(d);
    return Pcb_QueryFill(d, Handle, &StateFlags, &ObjectWord, &Layer.Value, &Net, &Moveable, &ObjectLink, &X, &Y, &X2,
                         &Y2, &FillValue, &Rotation);
}

// The second point has to follow the first or the fill would change its size; Rotation is
// unaffected by a move.
void TPcbFill::MoveBy(int32_t dx, int32_t dy) {
    TPCBObject::MoveBy(dx, dy);
    X2 += dx;
    Y2 += dy;
}

int32_t TPcbFill::GetX2() { return X2; }
int32_t TPcbFill::GetY2() { return Y2; }
int32_t TPcbFill::GetValue1() { return FillValue; }
double TPcbFill::GetRotation() { return Rotation; }
void TPcbFill::SetX2(int32_t x) { X2 = x; }
void TPcbFill::SetY2(int32_t y) { Y2 = y; }
void TPcbFill::SetValue1(int32_t v) { FillValue = v; }
void TPcbFill::SetRotation(double degrees) { Rotation = degrees; }

// --- region ----------------------------------------------------------------

TPCBRegion::TPCBRegion(PcbHandle handle) : TPCBObject(handle) { ObjectKind = eRegionObject; }

// RegionValue6 and RegionValue5 go before values 1 to 4. All six have the same type, so the
// compiler would not notice a swapped pair; keep the order.
int32_t TPCBRegion::Exchange(uint8_t d) {
    ExchangeBitFields(d);
    return Pcb_QueryRegion(d, Handle, &RegionByte, &StateFlags, &ObjectWord, &Layer.Value, &Net, &Moveable, &ObjectLink,
                           &RegionValue6, &RegionValue5, &RegionValue1, &RegionValue2, &RegionValue3, &RegionValue4);
}

// --- text ------------------------------------------------------------------

TPcbText::TPcbText(PcbHandle handle) : TPCBObject(handle), FontName("Arial") {
    ObjectKind = eTextObject;
    // This and the font name are starting values for a new text; a fetch passes both fields to the
    // host to be filled.
    TrueTypeValue = 200000;  // 20 mil
}

void TPcbText::SetFontName(const ShortString& name) { FontName = name; }
void TPcbText::SetBold(uint8_t bold) { Bold = bold; }
void TPcbText::SetItalic(uint8_t italic) { Italic = italic; }
// The kind travels with the bar-code record, not with the TrueType one, so the last call in
// Exchange is what carries a change to the host.
void TPcbText::SetTextKind(uint8_t kind) { TextKind = kind; }

int32_t TPcbText::Exchange(uint8_t d) {
    ExchangeBitFields(d);
    Pcb_QueryText(d, Handle, &StateFlags, &ObjectWord, &Layer.Value, &Net, &Moveable, &ObjectLink, &X, &Y, &Size,
                  &StrokeFont, &Rotation, &Mirrored, PcbText(Text, TextLength), &Width, &TextValue1, &TextValue2);
    int32_t result = Pcb_QueryTrueTypeTextInfo(d, Handle, &TrueTypeByte, PcbText(FontName), &Bold, &Italic,
                                               &TrueTypeByte2, &TrueTypeValue);
    Pcb_GetDesignatorDisplayString(Handle, DisplayString);
    // Only an answer of exactly 1 replaces the TrueType result. If that was 0, a bar-code answer
    // of 1 makes the whole exchange 1, while any other answer leaves it 0.
    if (Pcb_QueryBarCodeTextInfo(d, Handle, &TextKind, &BarCodeByte1, &BarCodeByte2, &BarCodeByte3) == 1) result = 1;
    return result;
}

// The slot numbers run one ahead of the fields: value 2 is TextValue1 and value 3 is TextValue2,
// for the setters as well.
int32_t TPcbText::GetValue2() { return TextValue1; }
int32_t TPcbText::GetValue3() { return TextValue2; }
double TPcbText::GetRotation() { return Rotation; }
int32_t TPcbText::GetWidth() { return Width; }
int32_t TPcbText::GetSize() { return Size; }
// Width answers both GetWidth and GetLineWidth, but only SetLineWidth is overridden here to change
// it.
int32_t TPcbText::GetLineWidth() { return Width; }
int32_t TPcbText::GetStrokeFont() { return StrokeFont; }
bool TPcbText::GetMirrored() { return Mirrored != 0; }
ShortString TPcbText::GetText() { return Text; }
void TPcbText::SetValue2(int32_t v) { TextValue1 = v; }
void TPcbText::SetValue3(int32_t v) { TextValue2 = v; }
void TPcbText::SetRotation(double degrees) { Rotation = degrees; }
void TPcbText::SetSize(int32_t v) { Size = v; }
void TPcbText::SetLineWidth(int32_t v) { Width = v; }
void TPcbText::SetStrokeFont(int32_t v) { StrokeFont = v; }
void TPcbText::SetMirrored(bool mirrored) { Mirrored = mirrored; }
// The cut uses the same TextLength that Exchange gives for this field, so the two limits have to
// stay equal.
void TPcbText::SetText(const ShortString& text) { Text = CutShortString(text, TextLength); }

// --- embedded board --------------------------------------------------------

TPcbEmbeddedBoard::TPcbEmbeddedBoard(PcbHandle handle) : TPCBObject(handle) {
    ObjectKind = eEmbeddedBoardObject;
    // The exchange does not carry the layer, so a fetch does not replace this value.
    Layer = TopLayer;
}

int32_t TPcbEmbeddedBoard::Exchange(uint8_t d) {
    ExchangeBitFields(d);
    return Pcb_QueryEmbeddedBoard(d, Handle, &StateFlags, &ObjectWord, &Moveable, &X, &Y, PcbText(BoardDocument),
                                  &EmbeddedValue1, &EmbeddedValue2, &EmbeddedValue3, &EmbeddedValue4, &EmbeddedValue5,
                                  &EmbeddedFlag, &EmbeddedByte);
}

// The mirror state is kept in EmbeddedFlag and travels with the record; any nonzero value counts
// as mirrored.
bool TPcbEmbeddedBoard::GetMirrored() { return EmbeddedFlag != 0; }
void TPcbEmbeddedBoard::SetMirrored(bool on) { EmbeddedFlag = on; }
