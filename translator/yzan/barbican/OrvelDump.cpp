/*
 * Turns the model of a read file into indented text for people to read. DumpOrvelModel walks from
 * the file root through its header, library and netlist to the PCB design, and hands the nested
 * parts to the methods of TDump, which append finished lines to one shared string. The depth is
 * passed down as an argument, so a caller picks the indent of its children and no state has to be
 * restored afterwards. The small functions in front of the walk format single values, so that a
 * point or a quoted text looks the same in every record. The model is taken by const reference
 * throughout and stays as it was.
 */
#include "OrvelDump.h"

#include <cstdio>

#include "OrvelDesign.h"

namespace barbican {
namespace {

// Collects the output of one dump. The methods share nothing but Text, so the order of the calls
// is the order of the lines.
class TDump {
public:
    // Grows through Line, which ends each record with a line end, so the text can be cut into
    // records at '\n'.
    std::string Text;

    // Indents by two spaces a level: depth 3 gives six. The depth must not be negative, because
    // the cast to size_t would turn it into a huge count. The string s must hold no raw line end,
    // which is why texts from the file go through Q first.
    void Line(int depth, const std::string& s) {
        Text.append(static_cast<size_t>(depth) * 2, ' ');
        Text += s;
        Text += '\n';
    }
    // Writes the siblings in list order, all at the same depth. The entries are dereferenced as
    // they come, so the list must hold no null.
    void DrawObjects(int depth, const TOrvelObjectList& list) {
        for (const auto& o : list) DrawObject(depth, *o);
    }
    void DrawObject(int depth, const TOrvelObject& o);
    void FieldSet(int depth, const TOrvelFieldSet& set);
    void TitleSheet(int depth, const TOrvelTitleSheet& sheet);
    void Header(int depth, const TOrvelPcbDesignHeader& header);
};

// A text quoted, with its quotes and line ends escaped so that it stays on
// its line.
std::string Q(const std::string& s) {
    // The result has at least its two quotes, so an empty text shows as "" and can be told from a
    // missing value. The lists built further down also count on Q not returning an empty string.
    std::string out = "\"";
    for (char c : s) {
        // The comma joins both appends into the one statement of the if. The backslash is escaped
        // as well, so a text that holds a backslash followed by n reads differently from one that
        // holds a line end.
        if (c == '"' || c == '\\') out += '\\', out += c;
        else if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out + "\"";
}
// Takes int64_t so that int32_t fields, uint8_t codes and sizes all fit. A uint8_t code comes out
// as digits, not as a character.
std::string N(int64_t v) { return std::to_string(v); }
// %g keeps six significant digits and drops trailing zeros: 90.0 prints as 90 and 22.123456 as
// 22.1235. Two values that differ beyond the sixth digit therefore look alike in the dump. The
// longest result, with sign and exponent, stays well inside the 32 bytes.
std::string F(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}
std::string B(bool v) { return v ? "true" : "false"; }
std::string P(const TOrvelPoint& p) { return "(" + N(p.X) + "," + N(p.Y) + ")"; }
// A space goes before each point but the first, so two points give "[(0,0) (100,50)]" and an empty
// list gives "[]".
std::string Points(const std::vector<TOrvelPoint>& points) {
    std::string s = "[";
    for (size_t i = 0; i < points.size(); ++i) s += (i ? " " : "") + P(points[i]);
    return s + "]";
}
// Writes a thermal as its two ends joined by a hyphen, for example "[(0,0)-(10,0)]". A negative
// coordinate brings its own minus sign inside the brackets, so the joining hyphen stays clear.
std::string Thermals(const std::vector<TOrvelThermal>& thermals) {
    std::string s = "[";
    for (size_t i = 0; i < thermals.size(); ++i)
        s += (i ? " " : "") + P(thermals[i].Start) + "-" + P(thermals[i].End);
    return s + "]";
}

// Finds the record's type by trying one cast after another, and the first that succeeds decides
// the label. A type derived from another one in the chain must therefore be tested before its
// base, or told apart inside the base's branch, as the mark points and the polygons do. A new draw
// object type needs a branch here, or it ends in the plain "Object" line.
void TDump::DrawObject(int depth, const TOrvelObject& o) {
    if (auto* a = dynamic_cast<const TOrvelArc*>(&o)) {
        Line(depth, "Arc centre=" + P(a->Centre) + " radius=" + N(a->Radius) + " start=" + F(a->StartAngle) +
                        " sweep=" + F(a->SweepAngle) + " width=" + N(a->Width) + " flipped=" + B(a->IsFlipped) +
                        " net=" + Q(a->NetName));
    } else if (auto* l = dynamic_cast<const TOrvelLine*>(&o)) {
        // The two end styles are one pair, start before end, so "endStyles=0,2" means style 0 at
        // Start and 2 at End.
        Line(depth, "Line start=" + P(l->Start) + " end=" + P(l->End) + " width=" + N(l->Width) +
                        " style=" + N(l->LineStyle) + " endStyles=" + N(l->StartStyle) + "," + N(l->EndStyle) +
                        " flipped=" + B(l->IsFlipped) + " net=" + Q(l->NetName));
    } else if (auto* v = dynamic_cast<const TOrvelVia*>(&o)) {
        Line(depth, "Via style=" + Q(v->StyleName) + " at=" + P(v->Location) + " rotation=" + F(v->Rotation) +
                        " flipped=" + B(v->IsFlipped) + " net=" + Q(v->NetName));
    } else if (auto* p = dynamic_cast<const TOrvelPad*>(&o)) {
        Line(depth, "Pad number=" + Q(p->PadNum) + " style=" + Q(p->StyleName) + " at=" + P(p->Location) +
                        " rotation=" + F(p->Rotation) + " flipped=" + B(p->IsFlipped) + " net=" + Q(p->NetName));
    } else if (auto* t = dynamic_cast<const TOrvelText*>(&o)) {
        Line(depth, "Text at=" + P(t->Location) + " content=" + Q(t->Content) + " style=" + Q(t->StyleName) +
                        " rotation=" + F(t->Rotation) + " flipped=" + B(t->IsFlipped) + " justify=" + N(t->Justify) +
                        " extent=" + P(t->Extent));
    } else if (auto* at = dynamic_cast<const TOrvelAttr*>(&o)) {
        Line(depth, "Attr name=" + Q(at->Name) + " value=" + Q(at->Value) + " at=" + P(at->Location) +
                        " rotation=" + F(at->Rotation) + " flipped=" + B(at->IsFlipped) +
                        " visible=" + B(at->IsVisible) + " justify=" + N(at->Justify) + " style=" + Q(at->StyleName) +
                        " units=" + Q(at->ConstraintUnits));
    } else if (auto* k = dynamic_cast<const TOrvelLineKeepOut*>(&o)) {
        Line(depth, "LineKeepOut start=" + P(k->Start) + " end=" + P(k->End));
    } else if (auto* ft = dynamic_cast<const TOrvelFromTo*>(&o)) {
        Line(depth, "FromTo net=" + Q(ft->NetName) + " points=" + Points(ft->Points));
    } else if (auto* m = dynamic_cast<const TOrvelMarkPoint*>(&o)) {
        // Glue and pick points carry the same fields and differ in type alone. The inner cast
        // picks the label, and a mark point that is not a glue point is written as PickPoint.
        Line(depth, std::string(dynamic_cast<const TOrvelGluePoint*>(m) ? "GluePoint" : "PickPoint") +
                        " at=" + P(m->Location) + " flipped=" + B(m->IsFlipped) + " visible=" + B(m->IsVisible));
    } else if (auto* r = dynamic_cast<const TOrvelRefPoint*>(&o)) {
        Line(depth, "RefPoint at=" + P(r->Location));
    } else if (auto* i = dynamic_cast<const TOrvelInfoPoint*>(&o)) {
        Line(depth, "InfoPoint at=" + P(i->Location) + " clearance=" + N(i->Clearance) + " desc=" + Q(i->Description) +
                        " category=" + Q(i->RuleCategory) + " ruleType=" + Q(i->RuleType) +
                        " violation=" + N(i->ViolationNumber) + " violationType=" + N(i->ViolationType) +
                        " severity=" + N(i->Severity));
    } else if (auto* dv = dynamic_cast<const TOrvelDesignView*>(&o)) {
        std::string layers;
        // The growing string itself tells whether a comma is due. That works because N returns at
        // least one digit.
        for (int32_t n : dv->Layers) layers += (layers.empty() ? "" : ",") + N(n);
        // The region is optional and shows as "none" when the view has not read one. Wrapping that
        // word in std::string gives both arms of the conditional the same type.
        Line(depth, "DesignView at=" + P(dv->Location) + " scale=" + F(dv->ScaleFactor) +
                        " mirrored=" + B(dv->IsMirrored) + " layers=[" + layers + "] region=" +
                        (dv->Region ? P(dv->Region->First) + "-" + P(dv->Region->Second) : std::string("none")) +
                        " title=" + Q(dv->Title) + " subtitle=" + Q(dv->Subtitle) + " style=" + Q(dv->TextStyle));
    } else if (auto* d = dynamic_cast<const TOrvelDetail*>(&o)) {
        Line(depth, "Detail file=" + Q(d->FileName) + " title=" + Q(d->Title) + " subtitle=" + Q(d->Subtitle) +
                        " style=" + Q(d->TextStyle) + " at=" + P(d->Location) + " extent=" + P(d->Extent));
    } else if (auto* tb = dynamic_cast<const TOrvelTable*>(&o)) {
        Line(depth, "Table type=" + N(tb->TableType) + " info=" + N(tb->TableInfo) + " at=" + P(tb->Location) +
                        " extent=" + P(tb->Extent) + " width=" + N(tb->Width) + " rotation=" + F(tb->Rotation) +
                        " title=" + Q(tb->Title) + " style=" + Q(tb->TextStyle));
    } else if (auto* pt = dynamic_cast<const TOrvelPattern*>(&o)) {
        Line(depth, "Pattern name=" + Q(pt->PatternName) + " refDes=" + Q(pt->RefDes) +
                        " graphics=" + Q(pt->GraphicsName) + " at=" + P(pt->Location) + " rotation=" +
                        F(pt->Rotation) + " flipped=" + B(pt->IsFlipped) + " fixed=" + B(pt->IsFixed));
        // The attributes belong to the pattern, so they follow its line one level deeper.
        DrawObjects(depth + 1, pt->Attributes);
    } else if (auto* cp = dynamic_cast<const TOrvelCopperPour*>(&o)) {
        // The outline and the thermals are written point by point, the vertices as a count alone.
        // To compare two pours by their vertices, this line has to be extended.
        Line(depth, "CopperPour type=" + N(cp->PourType) + " net=" + Q(cp->NetName) + " width=" + N(cp->Width) +
                        " spacing=" + N(cp->PourSpacing) + " backoff=" + N(cp->PourBackoff) +
                        " useRules=" + B(cp->UseDesignRules) + " smoothness=" + F(cp->Smoothness) +
                        " thermalType=" + N(cp->ThermalType) + " thermalWidth=" + N(cp->ThermalWidth) +
                        " thermalSpokes=" + N(cp->ThermalSpokes) + " islandRemoval=" + N(cp->IslandRemoval) +
                        " area=" + Q(cp->Area) + " outline=" + Points(cp->Outline) +
                        " vertices=" + N(static_cast<int64_t>(cp->Vertices.size())) +
                        " thermals=" + Thermals(cp->Thermals));
        // The fill polygon is optional and gets a line of its own when present. The islands follow
        // it in list order, each with its own outline, cutout and thermals.
        if (cp->Fill)
            Line(depth + 1, "FillPoly rotation=" + F(cp->Fill->Rotation) + " points=" + Points(cp->Fill->Points));
        for (const auto& island : cp->Islands)
            Line(depth + 1, "Island outline=" + Points(island->Outline) + " cutout=" + Points(island->Cutout) +
                                " thermals=" + Thermals(island->Thermals));
    } else if (auto* pl = dynamic_cast<const TOrvelPlane*>(&o)) {
        Line(depth, "Plane width=" + N(pl->Width) + " net=" + Q(pl->NetName) + " outline=" + Points(pl->Outline));
    } else if (auto* pp = dynamic_cast<const TOrvelPcbPoly*>(&o)) {
        // A cutout is a polygon by inheritance and reaches this branch through its base, so the
        // inner cast gives it its own label while the fields are shared.
        Line(depth, std::string(dynamic_cast<const TOrvelPolyCutOut*>(pp) ? "PolyCutOut" : "PcbPoly") +
                        " flipped=" + B(pp->IsFlipped) + " net=" + Q(pp->NetName) +
                        " copperTie=" + B(pp->IsCopperTie) + " tieNet=" + Q(pp->TieNetValue) +
                        " points=" + Points(pp->Points));
        if (pp->Fillets) {
            std::string fillets;
            // A fillet is a point with its radius behind an r: a radius of 50 at (100,200) gives
            // "(100,200)r50".
            for (const auto& f : pp->Fillets->Fillets)
                fillets += (fillets.empty() ? "" : " ") + P(f.Point) + "r" + N(f.Radius);
            Line(depth + 1, "Fillets chordHeight=" + N(pp->Fillets->ChordHeight) + " fillets=[" + fillets + "]");
        }
    } else if (auto* rm = dynamic_cast<const TOrvelRoom*>(&o)) {
        std::string inclusions;
        // Q returns at least two quotes, so the comma test also holds when the first inclusion is
        // an empty name.
        for (const std::string& d : rm->Inclusions) inclusions += (inclusions.empty() ? "" : ",") + Q(d);
        Line(depth, "Room name=" + Q(rm->Name) + " fill=" + N(rm->FillPattern) + " side=" + N(rm->PlacementSide) +
                        " fixed=" + B(rm->IsFixed) + " inclusions=[" + inclusions + "] outline=" +
                        (rm->Outline ? Points(rm->Outline->Points) : std::string("none")));
        DrawObjects(depth + 1, rm->Attributes);
    } else {
        // A type without a branch above still gets its line, so the number of lines matches the
        // number of objects in the list.
        Line(depth, "Object");
    }
}

// The fields come first, then the notes, then the revision notes, all one level below the set.
void TDump::FieldSet(int depth, const TOrvelFieldSet& set) {
    Line(depth, "FieldSet name=" + Q(set.Name));
    for (const auto& f : set.Fields) Line(depth + 1, "FieldDef name=" + Q(f->Name) + " value=" + Q(f->Value));
    // Runs the same code over both note lists by their addresses. The comparison with &set.Notes
    // then gives the label, so the two lists must keep the same type and the loop must go on using
    // pointers, not copies.
    for (const auto* list : {&set.Notes, &set.RevisionNotes})
        for (const auto& n : *list)
            Line(depth + 1, std::string(list == &set.Notes ? "NoteDef" : "RevisionNoteDef") + " number=" +
                                N(n->Number) + " text=" + Q(n->Text) + " shape=" + N(n->Shape));
}

// Border and zones are optional and leave no line when absent. The sheet's own draw objects come
// last, at the same depth as those two.
void TDump::TitleSheet(int depth, const TOrvelTitleSheet& sheet) {
    Line(depth, "TitleSheet name=" + Q(sheet.Name) + " scale=" + F(sheet.Scale) + " visible=" + B(sheet.IsVisible) +
                    " offset=" + P(sheet.Offset));
    if (const TOrvelBorder* b = sheet.Border.get())
        Line(depth + 1, "Border visible=" + B(b->IsVisible) + " width=" + N(b->Width) + " height=" + N(b->Height) +
                            " offset=" + P(b->Offset));
    if (const TOrvelZones* z = sheet.Zones.get()) {
        // Packs a zone row as count/direction/type, so a row of 4 zones with direction 0 and type
        // 1 reads "4/0/1".
        auto row = [](const TOrvelZones::TZoneRow& r) {
            return N(r.Count) + "/" + N(r.NumDirection) + "/" + N(r.NumType);
        };
        Line(depth + 1, "Zones visible=" + B(z->IsVisible) + " style=" + Q(z->TextStyle) +
                            " horizontal=" + row(z->Horizontal) + " vertical=" + row(z->Vertical));
    }
    DrawObjects(depth + 1, sheet.DrawObjects);
}

// Writes the header's own values on one line, then the grids and the design information below it,
// each when present.
void TDump::Header(int depth, const TOrvelPcbDesignHeader& header) {
    Line(depth, "PcbDesignHeader workspace=" + P(header.WorkspaceSize) + " solderSwell=" + N(header.SolderSwell) +
                    " pasteSwell=" + N(header.PasteSwell) + " planeSwell=" + N(header.PlaneSwell));
    if (const TOrvelGridDfns* g = header.GridDfns.get()) {
        std::string grids;
        for (const std::string& s : g->Grids) grids += (grids.empty() ? "" : ",") + Q(s);
        Line(depth + 1, "GridDfns origin=" + P(g->Origin) + " grids=[" + grids + "]");
    }
    if (const TOrvelDesignInfo* i = header.DesignInfo.get()) {
        Line(depth + 1, "DesignInfo title=" + Q(i->Title) + " author=" + Q(i->Author) + " date=" + Q(i->Date) +
                            " time=" + Q(i->Time) + " revision=" + Q(i->Revision));
        // The field sets hang under the DesignInfo line, which is already one level down, hence
        // two levels here.
        for (const auto& set : i->FieldSets) FieldSet(depth + 2, *set);
    }
}

}  // namespace

// The order of the blocks is fixed and empty parts are mostly left out, so two dumps can be
// compared line by line. Depth 0 is the file, 1 its sections, 2 the parts of the design and 3 the
// contents of a layer.
std::string DumpOrvelModel(const TOrvelAsciiFile& file) {
    TDump d;
    d.Line(0, "File " + Q(file.FileName) + " version=" + Q(file.VersionText) + " units=" + N(file.Units));
    if (const TOrvelAsciiHeader* h = file.Header.get())
        d.Line(1, "AsciiHeader version=" + N(h->VersionMajor) + "." + N(h->VersionMinor) +
                      " program=" + Q(h->ProgramName) + " " + Q(h->ProgramVersion) + " units=" + N(h->FileUnits));
    // A dynamic_cast of a null pointer gives null, so a file without a library passes through here
    // without a test of its own. The library is shown by name alone; its styles and patterns are
    // not listed.
    if (auto* library = dynamic_cast<const TOrvelLibrary*>(file.Library))
        d.Line(1, "Library name=" + Q(library->Name));
    // The netlist is summed up by the sizes of its three lists; the nets themselves are not
    // written.
    if (auto* netlist = dynamic_cast<const TOrvelNetlist*>(file.Netlist))
        d.Line(1, "Netlist name=" + Q(netlist->Name) + " compInsts=" + N(static_cast<int64_t>(netlist->CompInsts.size())) +
                      " nets=" + N(static_cast<int64_t>(netlist->Nets.size())) +
                      " netClasses=" + N(static_cast<int64_t>(netlist->NetClasses.size())));
    auto* design = dynamic_cast<const TOrvelPCBDesign*>(file.Design.get());
    // Without a PCB design the dump ends with the sections written so far.
    if (!design) return d.Text;
    d.Line(1, "PcbDesign name=" + Q(design->Name) + " minClearance=" + N(design->MinClearance));
    if (design->Header) d.Header(2, *design->Header);
    d.DrawObjects(2, design->GlobalAttrs);
    for (const auto& def : design->LayerDefs) {
        d.Line(2, "LayerDef name=" + Q(def->Name) + " number=" + N(def->LayerNumber) + " type=" + N(def->LayerType) +
                      " bias=" + N(def->LayerBias) + " net=" + Q(def->NetName) + " fieldSet=" + Q(def->FieldSetRef));
        d.DrawObjects(3, def->Attributes);
        if (def->TitleSheet) d.TitleSheet(3, *def->TitleSheet);
    }
    // The heading appears when there are objects to put under it. A layer contents record differs:
    // its line is written even when it holds no objects.
    if (!design->MultiLayer.empty()) {
        d.Line(2, "MultiLayer");
        d.DrawObjects(3, design->MultiLayer);
    }
    for (const auto& contents : design->LayerContents) {
        d.Line(2, "LayerContents layer=" + N(contents->LayerNumber));
        d.DrawObjects(3, contents->DrawObjects);
    }
    return d.Text;
}

}  // namespace barbican
