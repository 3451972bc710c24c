/*
 * Turns a loaded model into plain text, one "topic: values" line at a time, so that two models can
 * be compared by comparing strings. SummarizePadsModel writes the header line, then passes a logic
 * file to SummarizeLogic, or a board file to SummarizeBoard and after it SummarizeFileData. These
 * functions append to one shared TSummary, so the order of the calls is the order of the lines.
 * The model is read through const references. Board, Rules and CamSection are dereferenced without
 * a test and must exist before a board file is summarized.
 */
#include "PadsModelSummary.h"

#include "PadsLogicModel.h"
#include "PadsPadStacks.h"
#include "PadsParts.h"
#include "PadsRules.h"
#include "PadsShapes.h"

namespace {

const char* YesNo(bool v) { return v ? "yes" : "no"; }
AnsiString Num(double v) { return FloatToStr(v); }
// The int64_t parameter widens whatever integer type a field has, so an 8-bit value of 2 prints as
// the number 2 and not as a character.
AnsiString IntText(int64_t v) { return IntToStr(v); }
// The quotes keep empty values and outer blanks visible: an empty name prints as "" instead of
// vanishing between two labels.
AnsiString Quote(const AnsiString& s) { return "\"" + s + "\""; }

// Collects the lines in call order. Topics are not checked for duplicates, which lets "sheet"
// appear once for each sheet.
class TSummary {
public:
    void Line(const AnsiString& topic, const AnsiString& text) { out_ += topic + ": " + text + "\n"; }
    const AnsiString& Text() const { return out_; }

private:
    AnsiString out_;
};

// Totals come from walking whole lists, while details are given for the first item or the first
// few, which keeps the text short on large boards. A change deep inside a later item therefore
// shows up only if it moves one of the totals. Labels and their order are part of the compared
// text, so renaming or moving one changes the result for every board.
void SummarizeBoard(const TPadsFileStructure& s, TSummary& out) {
    const TPADSPCBBoard& b = *s.Board;
    const TPADSParameters& p = s.Parameters;
    out.Line("pcb", "displayunits=" + IntText(p.DisplayUnits) + " origin=" + Num(p.OriginX) + "," + Num(p.OriginY) +
                        " linewidth=" + Num(p.DefaultLineWidth) + " textsize=" + Num(p.TextSize) + "," +
                        Num(p.TextLineWidth) + " viamode=" + p.ViaMode + " hatchgrid=" + Num(p.HatchGrid) +
                        " thermalwidth=" + Num(p.ThermalLineWidth) + " thermalflags=" + IntText(p.ThermalFlags) +
                        " maxlayer=" + IntText(b.MaxRoutingLayer));

    // Item 0 is requested without looking at the count, so the null test is what handles an empty
    // list. The same pattern serves lines, decals, part types, parts, signals and pours below.
    AnsiString texts = IntText(b.Texts->Count());
    if (const TPadsText* t = b.GetText(0))
        texts += " first=" + Quote(t->Text) + " at=" + Num(t->X) + "," + Num(t->Y) + " layer=" + IntText(t->Layer) +
                 " just=" + IntText(t->Justification) + " font=" + Quote(t->FontName);
    out.Line("texts", texts);

    int kinds[7] = {};
    int pieces = 0, corners = 0, arcs = 0;
    for (int i = 0; i < b.Lines->Count(); ++i) {
        const TPADSLine* l = b.GetLine(i);
        // Kinds of 7 and above get no slot, and the test keeps them from indexing past the array.
        // Such lines still count in the total, so the seven numbers can add up to less than it.
        if (l->LineKind < 7) ++kinds[l->LineKind];
        for (int k = 0; k < l->PieceListCount(); ++k) {
            const TPadsAbstractPolygon* piece = l->GetPiece(k);
            ++pieces;
            for (int c = 0; c < piece->CornerListCount(); ++c) {
                ++corners;
                if (piece->GetCorner(c)->IsArc) ++arcs;
            }
        }
    }
    AnsiString lines = IntText(b.Lines->Count()) + " kinds=";
    // Prints all seven slots, zeros included, so that a position always means the same kind: two
    // lines of kind 0 and one of kind 2 give "2,0,1,0,0,0,0".
    for (int k = 0; k < 7; ++k) lines += (k ? "," : "") + IntText(kinds[k]);
    lines += " pieces=" + IntText(pieces) + " corners=" + IntText(corners) + " arcs=" + IntText(arcs);
    if (const TPADSLine* l = b.GetLine(0))
        lines += " first=" + Quote(l->Name) + " kind=" + IntText(l->LineKind) + " net=" + Quote(l->NetName);
    out.Line("lines", lines);

    AnsiString vias = IntText(b.Vias->Count());
    // At most three vias are spelled out. With five vias the line starts with 5 and then has three
    // bracketed entries. The diameter is worked out by GetViaDiameter from pads and layer span, so
    // this line also reacts to changes in that calculation.
    for (int i = 0; i < b.Vias->Count() && i < 3; ++i) {
        const TPadsVia* v = b.Vias->ItemAs<TPadsVia>(i);
        vias += " [" + v->Name + " drill=" + Num(v->Drill) + " pads=" + IntText(v->PadCount()) +
                " diameter=" + Num(v->GetViaDiameter()) + " span=" + IntText(v->StartLayer) + ".." + IntText(v->EndLayer) + "]";
    }
    out.Line("vias", vias);

    int pins = 0, stacks = 0, decalPieces = 0, decalTexts = 0, decalLabels = 0;
    for (int i = 0; i < b.Footprints->Count(); ++i) {
        // Every footprint adds to these sums, so they describe the library of decals and not the
        // placed parts: a decal used by ten parts is counted once.
        const TPADSFootPrint* f = b.Footprints->ItemAs<TPADSFootPrint>(i);
        pins += f->Pins->Count();
        stacks += f->PadStacks->Count();
        decalPieces += f->PieceListCount();
        decalTexts += f->TextListCount();
        decalLabels += f->Labels->Count();
    }
    AnsiString decals = IntText(b.Footprints->Count()) + " pins=" + IntText(pins) + " stacks=" + IntText(stacks) +
                        " pieces=" + IntText(decalPieces) + " texts=" + IntText(decalTexts) + " labels=" + IntText(decalLabels);
    if (const TPADSFootPrint* f = b.Footprints->ItemAs<TPADSFootPrint>(0)) {
        decals += " first=" + Quote(f->Name) + " units=" + IntText(f->LocalUnits) + " pins=" + IntText(f->Pins->Count());
        // The drill shown is the one stored in Hole, not the result of GetHoleSize, which reads
        // the top pad instead; the two may differ. Hole needs no null test because the pad stack
        // creates it in its constructor.
        if (const TPadStack* st = f->GetPadStack(0))
            decals += " stack0=pin" + IntText(st->PinNumber) + "/" + IntText(st->PadCount()) + "pads/drill" +
                      Num(st->Hole->Drill);
    }
    out.Line("decals", decals);

    AnsiString types = IntText(b.PartTypes->Count());
    if (const TPADSPartType* t = b.PartTypes->ItemAs<TPADSPartType>(0))
        types += " first=" + Quote(t->Name) + " decals=" + Quote(t->DecalNames) + " family=" + t->LogicFamily +
                 " gates=" + IntText(t->GateCount) + " pinmap=" + IntText(t->PinMap->Count());
    out.Line("parttypes", types);

    int labels = 0, withFootprint = 0;
    for (int i = 0; i < b.Parts->Count(); ++i) {
        const TPadsPart* part = b.GetPart(i);
        labels += part->Labels->Count();
        // Counts the parts for which the board finds a footprint. A "withdecal" below the number
        // of parts means that some lookups failed.
        if (b.GetPartFootprint(part)) ++withFootprint;
    }
    AnsiString parts = IntText(b.Parts->Count()) + " labels=" + IntText(labels) + " withdecal=" + IntText(withFootprint);
    // The refdes position goes through getters because its source depends on the file version: a
    // label from version 14 on, the part's own fields before that.
    if (const TPadsPart* part = b.GetPart(0))
        parts += " first=" + Quote(part->Name) + " type=" + Quote(part->PartTypeText) + " at=" + Num(part->X) + "," +
                 Num(part->Y) + " rot=" + Num(part->Rotation) + " mirrored=" + YesNo(part->Mirrored) +
                 " refdes=" + Num(part->GetRefDesX()) + "," + Num(part->GetRefDesY());
    out.Line("parts", parts);

    out.Line("jumpers", IntText(b.Jumpers->Count()));
    out.Line("clusters", IntText(b.Clusters->Count()));

    int connections = 0, segments = 0, viaCorners = 0, arcCorners = 0;
    for (int i = 0; i < b.Signals->Count(); ++i) {
        const TPadsSignal* sig = b.GetSignal(i);
        connections += sig->ConnectionCount();
        for (int c = 0; c < sig->ConnectionCount(); ++c) {
            const TPadsPinPairConnection* con = sig->GetConnection(c);
            segments += con->SegmentCount();
            for (int k = 0; k < con->SegmentCount(); ++k) {
                // Counts uses, not distinct vias: three segments naming the same via add 3. One
                // segment can add to both the via and the arc count.
                if (!con->GetSegment(k)->ViaName.empty()) ++viaCorners;
                if (!con->GetSegment(k)->ArcDirection.empty()) ++arcCorners;
            }
        }
    }
    AnsiString signals = IntText(b.Signals->Count()) + " connections=" + IntText(connections) + " corners=" +
                         IntText(segments) + " vias=" + IntText(viaCorners) + " arcs=" + IntText(arcCorners);
    if (const TPadsSignal* sig = b.GetSignal(0)) {
        signals += " first=" + Quote(sig->Name);
        // A signal may have no connections, so the pin pair needs its own null test even when the
        // signal exists.
        if (const TPadsPinPairConnection* con = sig->GetConnection(0))
            signals += " pins=" + con->PinA + "-" + con->PinB + " corners=" + IntText(con->SegmentCount());
    }
    out.Line("signals", signals);

    int pourPieces = 0;
    for (int i = 0; i < b.Pours->Count(); ++i) pourPieces += b.GetPour(i)->PieceListCount();
    AnsiString pours = IntText(b.Pours->Count()) + " pieces=" + IntText(pourPieces);
    if (const TPadsPour* pour = b.GetPour(0))
        pours += " first=" + Quote(pour->Name) + " type=" + pour->PourType + " net=" + Quote(pour->NetName);
    out.Line("pours", pours);
}

// Covers what the file structure holds outside the board object: layers, rules, CAM documents and
// the flags for sections. It is called for board files only.
void SummarizeFileData(const TPadsFileStructure& s, TSummary& out) {
    AnsiString layers = IntText(s.Layers->Count()) + " loaded=" + YesNo(s.LayersLoaded);
    // Lists up to four layers in stored order; later ones show only in the count.
    for (int i = 0; i < s.Layers->Count() && i < 4; ++i) {
        const TPadsLayer* l = s.GetLayer(i);
        layers += " [" + IntText(l->Number) + " " + Quote(l->LayerName) + " " + l->LayerType + "]";
    }
    layers += " planenets=" + IntText(s.PlaneNetCount());
    out.Line("layers", layers);

    const TPadsRulesCollection& r = *s.Rules;
    // The slots follow the rule's Kind: 0 clearance, 1 route, 2 highspeed, 3 diffpair. A rule of
    // kind 4 or more is in the total but in none of the four counts.
    int kinds[4] = {};
    for (int i = 0; i < r.RuleList->Count(); ++i)
        if (r.RuleList->Rule(i)->Kind < 4) ++kinds[r.RuleList->Rule(i)->Kind];
    AnsiString rules = IntText(r.RuleList->Count()) + " clearance=" + IntText(kinds[0]) + " route=" + IntText(kinds[1]) +
                       " highspeed=" + IntText(kinds[2]) + " diffpair=" + IntText(kinds[3]) + " netclasses=" +
                       IntText(r.NetClasses->Count()) + " groups=" + IntText(r.PinPairGroups->Count()) + " viatypes=" +
                       IntText(r.ViaTypes->Count()) + " units=" + IntText(s.RulesUnits);
    if (const TPadsRule* rule = r.RuleList->Rule(0))
        rules += " first=" + Quote(rule->RuleName) + " code=" + IntText(rule->ScopeCode) +
                 " main=" + Num(rule->MainClearance);
    out.Line("rules", rules);

    const TPADSCamDocumentList& docs = *s.CamSection->Documents;
    AnsiString cam = IntText(docs.Count()) + " directory=" + Quote(docs.Directory);
    if (const TPADSCamDocument* d = docs.Document(0))
        cam += " first=" + Quote(d->Name) + " plot=" + IntText(d->PlotType) + " device=" + IntText(d->DeviceType);
    out.Line("cam", cam);

    // The first YesNo result is wrapped in AnsiString because two character pointers cannot be
    // added; from there on the left side is already a string.
    AnsiString marks = "teardrops=" + AnsiString(YesNo(s.HasTeardrops)) + " thermals=" + YesNo(s.HasThermals) +
                       " midlayerpads=" + YesNo(s.HasMidLayerPads) + " routing=" + YesNo(s.HasRoutingRules) +
                       " highspeed=" + YesNo(s.HasHighSpeedRules) + " clearance=" + YesNo(s.HasClearanceRules) +
                       " placementko=" + YesNo(s.HasPlacementKeepOuts) + " routeko=" + YesNo(s.HasRouteKeepOuts) +
                       " copperko=" + YesNo(s.HasCopperKeepOuts) + " nonascii=";
    AnsiString sections;
    // Lists the sections flagged for non-ASCII text by position, counted from 1. Flags of true,
    // false, true give "1,3", and the comma is put in only once something has been written.
    for (size_t i = 0; i < s.NonAsciiInSection.size(); ++i)
        if (s.NonAsciiInSection[i]) sections += (sections.empty() ? "" : ",") + IntText(static_cast<int64_t>(i) + 1);
    // The dash marks an empty list, so the value after "nonascii=" is never blank.
    marks += sections.empty() ? AnsiString("-") : sections;
    out.Line("marks", marks);
}

void SummarizeLogic(const TPadsFileStructure& s, TSummary& out) {
    const TPadsLogicParameters& p = s.LogicParameters;
    out.Line("sch", "grid=" + IntText(p.UserGridX) + "," + IntText(p.UserGridY) + " sheetsize=" + IntText(p.SheetSize) +
                        " linewidth=" + IntText(p.LogicLineWidth) + " textsize=" + IntText(p.TextHeight) + "," +
                        IntText(p.TextWidth) + " font=" + Quote(p.DefaultFontName) + " border=" + Quote(p.BorderName));
    AnsiString fields = IntText(s.GetLogicFieldCount());
    // Here the count is tested first, because the field is dereferenced directly and an empty list
    // has no field 0.
    if (s.GetLogicFieldCount() > 0)
        fields += " first=" + Quote(s.GetLogicField(0)->Name) + "=" + Quote(s.GetLogicField(0)->Value);
    out.Line("fields", fields);
    out.Line("sheets", IntText(s.GetSheetCount()));
    // Every sheet gets its own line, unlike the board lists, where only the first items are shown.
    // The count line before it tells how many to expect.
    for (int i = 0; i < s.GetSheetCount(); ++i) {
        const TPadsLogicSheet& sh = *s.GetSheet(i);
        int terminals = 0;
        // The totals go behind a slash after the item count: 3 decals with 12 terminals together
        // print as "decals=3/12terminals".
        for (const TPadsLogicDecal* d : sh.Decals) terminals += d->TerminalCount();
        int pins = 0;
        for (const TPadsLogicPartInstance* part : sh.Parts) pins += static_cast<int>(part->Pins.size());
        AnsiString text = IntText(sh.SheetNumber) + " " + Quote(sh.SheetName) + " texts=" + IntText(sh.Texts.size()) +
                          " lines=" + IntText(sh.Lines.size()) + " decals=" + IntText(sh.Decals.size()) + "/" +
                          IntText(terminals) + "terminals parttypes=" + IntText(sh.PartTypes.size()) + " parts=" +
                          IntText(sh.Parts.size()) + "/" + IntText(pins) + "pins buses=" + IntText(sh.Buses.size()) +
                          " offpage=" + IntText(sh.OffPageReferences.size()) + " tiedots=" + IntText(sh.TieDots.size()) +
                          " connections=" + IntText(sh.ConnectionCount()) + " netnames=" + IntText(sh.NetNames.size());
        out.Line("sheet", text);
    }
}

}  // namespace

// The header line comes first for both kinds of file. The rest depends on IsLogicFile, so a logic
// file has no board lines and a board file no sheet lines.
AnsiString SummarizePadsModel(const TPadsFileStructure& s) {
    TSummary out;
    out.Line("header", "version=" + IntText(s.FileVersion) + " units=" + IntText(s.FileUnits) + " factor=" +
                           Num(s.CoordinateFactor) + " layercount=" + IntText(s.LayerCount) + " limit=" +
                           IntText(s.MaxRoutingLayerLimit) + " 250L=" + YesNo(s.Is250LayerFile) +
                           " incomplete=" + YesNo(s.Incomplete));
    if (s.IsLogicFile()) {
        SummarizeLogic(s, out);
    } else {
        SummarizeBoard(s, out);
        SummarizeFileData(s, out);
    }
    // Text gives a reference into the local TSummary; returning by value copies the string before
    // that object is destroyed.
    return out.Text();
}
