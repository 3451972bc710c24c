/*
 * Writes a parsed board archive as plain text for the model dump. The design dump starts with the
 * general archive dump, which lists layers and then library symbols, and adds component
 * definitions and the layout's figures and texts. Everything is only read, and the output follows
 * the order of the collections.
 */
#include "CsModelDump.h"
#include "CsPcbDesignArchive.h"

AnsiString DumpFigures(const TCsList<TCsFigure>& figures, const char* indent);
AnsiString DumpTexts(const TCsList<TCsText>& texts, const char* indent);
AnsiString DumpSymbolCommon(const TCsSymbol& s);
AnsiString DumpSymbolBody(const TCsSymbol& s);

namespace {
// Each entry starts with a blank so that it can follow other text on a line: a count of 2 for TEXT
// gives " TEXT=2". No counts give an empty string.
AnsiString DumpPending(const TCsRecordCounts& counts) {
    AnsiString out;
    for (const auto& [k, n] : counts.All()) out += " " + k + "=" + IntToStr(n);
    return out;
}
}  // namespace

AnsiString DumpPcbArchive(const TCsPcbArchive& a) {
    AnsiString out = DumpArchiveCommon(a);
    const TCsLayerDefs& defs = a.PcbAssignments().LayerDefs;
    out += "layers " + IntToStr(defs.Layers.Count()) + " stack";
    for (const AnsiString& id : defs.StackOrder) out += " " + id;
    out += "\n";
    for (const auto& [k, l] : defs.Layers)
        out += "layer " + l->Id + " \"" + l->Name + "\" type=" + IntToStr(l->LayerType) + " \"" + l->LayerTypeText() +
               "\" number=" + IntToStr(l->Number) + " bias=" + l->Bias + " material=" + l->Material +
               " thickness=" + FloatToStr(l->Thickness) + " description=\"" + l->Description + "\"\n";
    // The archive's Library must be set, as it is used without a check.
    for (const auto& [k, s] : a.Library->Symbols) {
        out += DumpSymbolCommon(*s);
        // The library holds symbols by their base type; height and record counts exist only on
        // board symbols, and zero counts are left out.
        if (const auto* p = dynamic_cast<const TCsPcbSymbol*>(s.get()))
        {
            out += " height=" + FloatToStr(p->Height);
            if (!p->CompCoppers.empty()) out += " COMPCOPPER=" + IntToStr(static_cast<int64_t>(p->CompCoppers.size()));
            if (!p->Pads.empty()) out += " PAD=" + IntToStr(static_cast<int64_t>(p->Pads.size()));
        }
        out += "\n" + DumpSymbolBody(*s);
    }
    return out;
}

AnsiString DumpPcbDesign(const TCsPcbDesignArchive& a) {
    AnsiString out = DumpPcbArchive(a) + DumpComponentDefs(a.ComponentDefs);
    out += "layout figures=" + IntToStr(static_cast<int64_t>(a.Layout.Figures.size())) +
           " texts=" + IntToStr(static_cast<int64_t>(a.Layout.Texts.size())) + DumpPending(a.Layout.Pending) + "\n";
    return out + DumpFigures(a.Layout.Figures, "") + DumpTexts(a.Layout.Texts, "");
}
