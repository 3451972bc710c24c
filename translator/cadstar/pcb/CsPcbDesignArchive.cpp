#include "CsPcbDesignArchive.h"

int TCsLayout::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "FIGURE") return AddParsedTo<TCsFigure>(Figures, child);
    if (keyword == "TEXT") return AddParsedTo<TCsText>(Texts, child);
    if (keyword == "COMP") {
        Pending.AddKeyed(keyword, child);
        return 1;
    }
    static const char* const counted[] = {"BOARD", "NET", "TEMPLATE", "COPPER", "DOCSYMBOL", "DIMENSIONS"};
    for (const char* k : counted)
        if (keyword == k) {
            Pending.Add(keyword);
            return 1;
        }
    return 0;
}

int TCsPcbDesignArchive::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "PARTS") return ComponentDefs.ParseNode(&child);
    if (keyword == "LAYOUT") return Layout.ParseNode(&child);
    return TCsPcbArchive::HandleChild(keyword, child);
}
