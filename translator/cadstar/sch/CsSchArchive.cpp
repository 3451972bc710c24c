/*
 * Routes the child records of a schematic archive to the objects that hold them. Each HandleChild
 * takes the keywords special to schematics and leaves others to its base class or returns 0.
 */
#include "CsSchArchive.h"

#include "CsSchFigure.h"

int TCsSchCodeDefs::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "TERMINALCODE") return TerminalCodes.AddNew(child);
    return TCsCodeDefs::HandleChild(keyword, child);
}

int TCsDesignArea::HandleChild(const AnsiString& keyword, TNode& child) {
    return keyword == "PT" ? AddParsedTo<TCsPoint>(Points, child) : 0;
}

// Null for an index outside the list; the point stays owned by Points.
TCsPoint* TCsDesignArea::Point(int index) const {
    if (index < 0 || index >= PointCount()) return nullptr;
    return Points[static_cast<size_t>(index)].get();
}

int TCsSettings::HandleChild(const AnsiString& keyword, TNode& child) {
    return keyword == "DESIGNAREA" ? DesignArea.ParseNode(&child) : 0;
}

int TCsSchAssignments::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "SETTINGS") return Settings.ParseNode(&child);
    return TCsAssignments::HandleChild(keyword, child);
}

int TCsSchSymbol::HandleChild(const AnsiString& keyword, TNode& child) {
    // These keywords are tested before the base class sees them, so figures are built as
    // TCsSchFigure.
    if (keyword == "FIGURE") return AddParsedTo<TCsSchFigure>(Figures, child);
    if (keyword == "TEXT") return AddParsedTo<TCsText>(Texts, child);
    if (keyword == "TERMINAL") return AddParsedTo<TCsTerminal>(Terminals, child);
    if (keyword == "TEXTLOC") return AddParsedTo<TCsTextLoc>(TextLocs, child);
    if (keyword == "PINLABELLOC") {
        // Only counted in Pending; the record's content is not kept.
        Pending.Add(keyword);
        return 1;
    }
    return TCsSymbol::HandleChild(keyword, child);
}

int TCsSchLibrary::HandleChild(const AnsiString& keyword, TNode& child) {
    // Creates the schematic symbol type, which the component translator later checks for with a
    // dynamic_cast.
    if (keyword == "SYMDEF") return Symbols.AddParsed(std::make_unique<TCsSchSymbol>(), child);
    return TCsLibrary::HandleChild(keyword, child);
}

// The schematic types must be in place before parsing, because HandleChild parses straight into
// them and GetAssignments casts without a check.
TCsSchArchive::TCsSchArchive() {
    Assignments = std::make_unique<TCsSchAssignments>();
    Library = std::make_unique<TCsSchLibrary>();
}

int TCsSchArchive::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "ASSIGNMENTS") return Assignments->ParseNode(&child);
    if (keyword == "LIBRARY") return Library->ParseNode(&child);
    return TCsArchive::HandleChild(keyword, child);
}
