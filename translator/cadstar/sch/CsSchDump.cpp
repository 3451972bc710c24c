/*
 * Writes a schematic archive or design as plain text, one line for most items, with records nested
 * in a symbol indented below it. DumpSchDesign starts with the output of DumpSchArchive, which
 * itself starts with the part common to all archives, and then adds what only a design has:
 * sheets, display colours and the drawing.
 */
#include "CsModelDump.h"
#include "CsSchDesignArchive.h"

// These have to match the definitions; if parameter types change there, the link fails until they
// are changed here too.
AnsiString DumpFigures(const TCsList<TCsFigure>& figures, const char* indent);
AnsiString DumpTexts(const TCsList<TCsText>& texts, const char* indent);
AnsiString DumpSymbolCommon(const TCsSymbol& s);
AnsiString DumpSymbolBody(const TCsSymbol& s);

AnsiString DumpSchArchive(const TCsSchArchive& a) {
    AnsiString out = DumpArchiveCommon(a);
    const TCsSchAssignments& as = a.GetAssignments();
    out += "terminalcodes " + IntToStr(as.SchCodeDefs().TerminalCodes.Count()) + " designarea";
    // The points share the "designarea" line, which ends bare when there are none.
    for (const auto& p : as.Settings.DesignArea.Points) out += " (" + FloatToStr(p->X) + "," + FloatToStr(p->Y) + ")";
    out += "\n";
    for (const auto& [k, t] : as.SchCodeDefs().TerminalCodes)
        out += "terminalcode " + t->Id + " \"" + t->Name + "\" shape=" + IntToStr(t->Shape) + " filled=" +
               IntToStr(t->Filled) + " size=" + FloatToStr(t->Size1) + "," + FloatToStr(t->Size2) + "\n";
    for (const auto& [k, s] : a.Library->Symbols) {
        out += DumpSymbolCommon(*s);
        // The library holds symbols by their base type. One that is not a TCsSchSymbol still gets
        // its common part and body, but no terminals.
        const auto* sym = dynamic_cast<const TCsSchSymbol*>(s.get());
        if (sym) out += " terminals=" + IntToStr(static_cast<int64_t>(sym->Terminals.size()));
        out += "\n";
        // Tested again because the terminal lines may only start once the symbol's own line has
        // been ended.
        if (sym)
            for (const auto& t : sym->Terminals)
                out += "  terminal " + IntToStr(t->Number) + " code=" + t->TerminalCodeId + " at=(" +
                       FloatToStr(t->Position.X) + "," + FloatToStr(t->Position.Y) + ")\n";
        out += DumpSymbolBody(*s);
    }
    return out;
}

AnsiString DumpSchDesign(const TCsSchDesignArchive& a) {
    AnsiString out = DumpSchArchive(a) + DumpComponentDefs(a.PartDefs);
    out += "sheets " + IntToStr(a.Sheets.Count()) + "\n";
    for (const auto& s : a.Sheets.SheetList) out += "sheet " + s->Id + " \"" + s->GetDocumentName() + "\"\n";
    const TCsSchDisplay& d = a.Display;
    out += "display colours " + IntToStr(d.Palette.Colors.Count()) + " background=" + d.BackgroundColorId + "\n";
    // The ref is the packed value in decimal: pure blue, 255 in the third byte, prints as
    // 16711680.
    for (const auto& [k, c] : d.Palette.Colors) out += "colour " + c->Id + " ref=" + IntToStr(c->ColorRef()) + "\n";
    out += "schematic figures=" + IntToStr(static_cast<int64_t>(a.Schematic.Figures.size())) +
           " texts=" + IntToStr(static_cast<int64_t>(a.Schematic.Texts.size()));
    // Each count goes on the still open "schematic" line as key=number.
    for (const auto& [k, n] : a.Schematic.Pending.All()) out += " " + k + "=" + IntToStr(n);
    out += "\n";
    return out + DumpFigures(a.Schematic.Figures, "") + DumpTexts(a.Schematic.Texts, "");
}
