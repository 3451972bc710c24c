/*
 * Loads an archive file into a root record and turns parsed records into plain text.
 * ParseArchiveFile reads the file into a temporary node tree and lets the given record object
 * parse the branch with the wanted name. The dump functions only read the records and return
 * strings, with small helpers giving numbers, quoted texts and text properties one common form.
 * Larger dumps are joined from smaller ones, so whether a helper ends its line matters to its
 * callers.
 */
#include "CsModelDump.h"

#include "CsComponentDef.h"
#include "CsPart.h"
#include "CsReader.h"
#include "TranslateUtils.h"

bool ParseArchiveFile(const AnsiString& fileName, const char* rootName, TCsObject& archive,
                      std::vector<AnsiString>* messages) {
    TCsReader reader;
    const bool loaded = reader.LoadFromFile(fileName);
    // The tree lives only during this call, so archive must not keep pointers to its nodes.
    TNode root;
    if (loaded) reader.Parse(root);
    // Copied before the test for loaded, so the caller gets the messages of a failed load too. The
    // old content of the list is replaced.
    if (messages) *messages = reader.Messages;
    if (!loaded) return false;
    TNode* node = root.FindChild(rootName);
    // Success means that the root was found and its own value parsed. ParseNode does not report
    // children that were dropped, so true does not prove that all records were read.
    return node && archive.ParseNode(node);
}

namespace {
AnsiString Num(double v) { return FloatToStr(v); }
// Line feeds and vertical tabs are shown escaped so that a record stays on
// one dump line.
AnsiString Quoted(const AnsiString& s) {
    AnsiString out = "\"";
    for (char c : s) {
        if (c == '\n') out += "\\n";
        else if (c == '\x0B') out += "\\v";
        else out += c;
    }
    return out + "\"";
}

// Starts with a blank and has no line end, so it can be put directly behind the caller's own
// fields.
AnsiString DumpTextProp(const TCsTextProp& t) {
    return " code=" + t.TextCodeId + " layer=" + t.LayerId + " at=(" + Num(t.Position.X) + "," + Num(t.Position.Y) +
           ") align=" + IntToStr(t.Alignment) + " just=" + IntToStr(t.Justification) +
           " orient=" + Num(t.Orientation) + " mirror=" + IntToStr(t.Mirror);
}

AnsiString DumpAttributes(const TCsList<TCsAttribute>& list) {
    AnsiString out;
    // Of the location only the text code is shown; a change in its position or layer does not
    // appear in the dump.
    for (const auto& a : list) out += "  attr " + a->Id + "=" + Quoted(a->Value) + " loc=" + a->Location.TextCodeId + "\n";
    return out;
}

}  // namespace

AnsiString DumpLength(double length) { return Num(length) + " (" + Num(ArchiveUnitsToMils(length)) + " mil)"; }

// Line codes and layers are printed as the Ids stored in the figure and are not looked up, so an
// Id without a matching record still shows.
AnsiString DumpFigures(const TCsList<TCsFigure>& figures, const char* indent) {
    AnsiString out;
    for (const auto& f : figures)
        out += AnsiString(indent) + "figure " + f->Id + " code=" + f->LineCodeId + " layer=" + f->LayerId + "\n";
    return out;
}

AnsiString DumpTexts(const TCsList<TCsText>& texts, const char* indent) {
    AnsiString out;
    for (const auto& t : texts) out += AnsiString(indent) + "text " + t->Id + " " + Quoted(t->Text) + DumpTextProp(*t) + "\n";
    return out;
}

// Gives the head of a symbol line without a line end, which lets the caller add fields; the caller
// must also end the line. Figures, texts and text locations appear only as counts, and
// DumpSymbolBody lists them.
AnsiString DumpSymbolCommon(const TCsSymbol& s) {
    AnsiString out = "symbol " + s.Id + " " + Quoted(s.DisplayName()) + " origin=(" + Num(s.Origin.X) + "," +
                     Num(s.Origin.Y) + ") figures=" + IntToStr(static_cast<int64_t>(s.Figures.size())) +
                     " texts=" + IntToStr(static_cast<int64_t>(s.Texts.size())) +
                     " textlocs=" + IntToStr(static_cast<int64_t>(s.TextLocs.size()));
    return out;
}

// Gives complete lines, indented by two blanks, in a fixed order: figures, texts, text locations.
// A symbol with none of these gives an empty string.
AnsiString DumpSymbolBody(const TCsSymbol& s) {
    AnsiString out = DumpFigures(s.Figures, "  ") + DumpTexts(s.Texts, "  ");
    for (const auto& l : s.TextLocs)
        out += "  textloc " + l->AttributeId + " ref=" + l->AttrRef + DumpTextProp(*l) + "\n";
    return out;
}

AnsiString DumpArchiveCommon(const TCsArchive& a) {
    const TCsFormat& f = a.Header.Format;
    const TCsResolution& r = a.Header.Resolution;
    AnsiString out = "header kind=" + f.Kind + " version=" + Num(f.Version) + " subversion=" + Num(f.SubVersion) +
                     " units=" + r.UnitsName + " " + r.UnitsValue + " divisor=" + Num(r.Divisor) + "\n";
    // Assignments, their code table and the library may each be null. Their lines are then left
    // out, so a missing table differs in the dump from an empty one, which prints counts of 0.
    if (a.Assignments) {
        out += "technology interlinegap=" + Num(a.Assignments->Technology.InterLineGap) + "\n";
        if (const TCsCodeDefs* c = a.Assignments->CodeDefs.get()) {
            out += "linecodes " + IntToStr(c->LineCodes.Count()) + " textcodes " + IntToStr(c->TextCodes.Count()) +
                   " attrnames " + IntToStr(c->AttributeNames.Count()) + "\n";
            // The keyed sets are sorted by Id, so the lines follow that order and not the order of
            // the file. The key is not needed, as each record carries its Id.
            for (const auto& [k, l] : c->LineCodes)
                out += "linecode " + l->Id + " " + Quoted(l->Name) + " width=" + DumpLength(l->Width) +
                       " style=" + l->Style + " schwidth=" + IntToStr(l->SchLineWidth()) + "\n";
            for (const auto& [k, t] : c->TextCodes)
                out += "textcode " + t->Id + " " + Quoted(t->Name) + " linewidth=" + Num(t->LineWidth) +
                       " height=" + Num(t->Height) + " width=" + Num(t->Width) + " font=" + Quoted(t->Font.Name) +
                       (t->Font.Bold ? " bold" : "") + (t->Font.Italic ? " italic" : "") + "\n";
            for (const auto& [k, n] : c->AttributeNames)
                out += "attrname " + n->Id + " " + Quoted(n->Name) + " owner=" + n->Owner + "\n";
        }
    }
    if (a.Library) {
        out += "library symbols " + IntToStr(a.Library->Symbols.Count()) + " folders " +
               IntToStr(a.Library->Hierarchy.Folders.Count()) + "\n";
        // Inside this loop f is the folder and hides the header's format of the same name.
        for (const auto& [k, f] : a.Library->Hierarchy.Folders) {
            out += "folder " + f->Id + " parent=" + f->ParentId + " " + Quoted(f->Name) + " symbols=";
            // The comma goes before every Id but the first, so the Ids A, B and C give "A,B,C" and
            // an empty folder gives nothing after the equals sign.
            for (size_t i = 0; i < f->SymbolIds.size(); ++i) out += (i ? "," : "") + f->SymbolIds[i];
            out += "\n";
        }
    }
    return out;
}

// Parts come sorted by Id, while the gates and pins of each part keep the order in which they were
// read. That order is significant, as GateIndex depends on it.
AnsiString DumpComponentDefs(const TCsComponentDefs& parts) {
    AnsiString out = "parts " + IntToStr(parts.Components.Count()) + "\n";
    for (const auto& [k, p] : parts.Components) {
        const TCsComponentDef& d = p->Definition;
        out += "part " + p->Id + " " + Quoted(p->Name) + " def=" + Quoted(d.Name) +
               " gates=" + IntToStr(d.GateCount()) + " pins=" + IntToStr(static_cast<int64_t>(d.Pins.size())) +
               " maxpin=" + IntToStr(d.MaxPin) + " equivalences=" + IntToStr(static_cast<int64_t>(d.PinEquivalences.size())) +
               " swapgroups=" + IntToStr(static_cast<int64_t>(d.SwapGroups.size())) +
               (p->HidePinNames ? " hidepinnames" : "") + "\n";
        for (const auto& g : d.Gates)
            out += "  gate " + g->Id + " symbol=" + Quoted(g->SymbolRef.Name) + " alt=" + Quoted(g->SymbolRef.Value) +
                   " pins=" + IntToStr(g->PinCount) + "\n";
        for (const auto& pin : d.Pins)
            out += "  pin " + IntToStr(pin->PinId) + " gate=" + pin->GateId + " term=" + IntToStr(pin->TerminalNumber) +
                   " name=" + Quoted(pin->PinDisplayName()) + " label=" + Quoted(pin->PinLabel) +
                   " signal=" + Quoted(pin->PinSignal) + " position=" + IntToStr(pin->PinPosition) + "\n";
        // The definition's attributes come first, then the part's own. Both have the same line
        // form, so only the order tells them apart.
        out += DumpAttributes(d.Attributes) + DumpAttributes(p->Attributes);
    }
    return out;
}

// Prints each library part as a head line followed by its pin names, pin labels, attributes and
// gates. Labels and attribute values are quoted, but pin names are not.
AnsiString DumpPartLib(const TCsPartLib& library) {
    AnsiString out = "partlib parts " + IntToStr(library.PartCount()) + "\n";
    for (const auto& p : library.Parts) {
        out += "part " + Quoted(p->PartName()) + " pcb=" + Quoted(p->Header.Value) + " number=" + Num(p->PartNumber) +
               " description=" + Quoted(p->Description) + " stem=" + p->GetStem() + " maxpin=" + IntToStr(p->MaxPin) +
               " footprint=" + Quoted(p->PcbSymbolRef.Name) + "/" + Quoted(p->PcbSymbolRef.Value) + "\n";
        for (const auto& n : p->PinNames) out += "  pinname " + n->Name + "=" + n->Value + "\n";
        for (const auto& l : p->PinLabels) out += "  pinlabel " + l->Name + "=" + Quoted(l->Value) + "\n";
        for (const auto& a : p->Attributes)
            out += "  attr kind=" + IntToStr(a->AttrKind) + " " + a->Name + "=" + Quoted(a->Value) + "\n";
        for (const auto& s : p->SchSymbolRefs) {
            out += "  gate " + Quoted(s->Name) + "/" + Quoted(s->Value) + " pinmap";
            // Writes the form that TPinPadMap reads: First 1, Second 2 and Rest A give "1.2!A".
            // The exclamation mark is printed even when Rest is empty.
            for (const auto& m : s->PinMaps) out += " " + IntToStr(m->First) + "." + IntToStr(m->Second) + "!" + m->Rest;
            out += "\n";
        }
    }
    return out;
}
