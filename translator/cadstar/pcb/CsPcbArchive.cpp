#include "CsPcbArchive.h"

#include "RT_PCBCoordinates.h"
#include "TranslateUtils.h"

int TCsLayerDefs::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "LAYER") return Layers.AddNew(child);
    if (keyword == "LAYERSTACK") {
        StackOrder.clear();
        SplitString(child.Value, cArchiveBlanks, StackOrder);
        return 1;
    }
    return 0;
}

int TCsPcbAssignments::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "LAYERDEFS") return LayerDefs.ParseNode(&child);
    return TCsAssignments::HandleChild(keyword, child);
}

int TCsPcbSymbol::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "FIGURE") return AddParsedTo<TCsFigure>(Figures, child);
    if (keyword == "TEXT") return AddParsedTo<TCsText>(Texts, child);
    if (keyword == "TEXTLOC") return AddParsedTo<TCsTextLoc>(TextLocs, child);
    if (keyword == "SYMHEIGHT") return ReadNodeDouble(child, Height);
    if (keyword == "PAD" || keyword == "COMPCOPPER") {
        Pending.Add(keyword);
        return 1;
    }
    return TCsSymbol::HandleChild(keyword, child);
}

int TCsPcbLibrary::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "SYMDEF") return Symbols.AddParsed(std::make_unique<TCsPcbSymbol>(), child);
    return TCsLibrary::HandleChild(keyword, child);
}

TCsPcbArchive::TCsPcbArchive() {
    Assignments = std::make_unique<TCsPcbAssignments>();
    Library = std::make_unique<TCsPcbLibrary>();
}

int TCsPcbArchive::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "ASSIGNMENTS") return Assignments->ParseNode(&child);
    if (keyword == "LIBRARY") return Library->ParseNode(&child);
    return TCsArchive::HandleChild(keyword, child);
}

int32_t ArchiveUnitsToCoord(double length) { return MilsToCoordRounded(ArchiveUnitsToMils(length)); }
