#include "CsSchDesignArchive.h"

#include <algorithm>

bool TCsSheet::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    Id = t.NextToken();
    if (Id.empty()) return false;
    t.SetDelimiters("\"");
    Name = t.NextQuoted();
    return true;
}

AnsiString TCsSheet::GetDocumentName() const {
    AnsiString name = Name;
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
}

int TCsSheetMgr::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword != "SHEET") return 0;
    auto sheet = std::make_unique<TCsSheet>();
    if (!sheet->ParseNode(&child)) return 0;
    // A repeated id is still listed (it gets its document) but not indexed.
    SheetIndex.try_emplace(sheet->Id, sheet.get());
    SheetList.push_back(std::move(sheet));
    return 0;
}

TCsSheet* TCsSheetMgr::Sheet(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return SheetList[static_cast<size_t>(index)].get();
}

TCsSheet* TCsSheetMgr::FindSheet(const AnsiString& id) const {
    auto it = SheetIndex.find(id);
    return it == SheetIndex.end() ? nullptr : it->second;
}

int TCsSchematic::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "FIGURE") return AddParsedTo<TCsFigure>(Figures, child);
    if (keyword == "TEXT") return AddParsedTo<TCsText>(Texts, child);
    if (keyword == "SYMBOL" || keyword == "BUS" || keyword == "BLOCK") {
        Pending.AddKeyed(keyword, child);
        return 1;
    }
    if (keyword == "NET" || keyword == "DOCSYMBOL") {
        Pending.Add(keyword);
        return 1;
    }
    return 0;
}

int TCsSchDesignArchive::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "PARTS") return PartDefs.ParseNode(&child);
    if (keyword == "SHEETS") return Sheets.ParseNode(&child);
    if (keyword == "SCHEMATIC") return Schematic.ParseNode(&child);
    if (keyword == "DISPLAY") return Display.ParseNode(&child);
    return TCsSchArchive::HandleChild(keyword, child);
}
