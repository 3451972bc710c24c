#include "CsPcbDesignArchive.h"

#include <functional>

#include "RT_Importer.h"
#include "RT_PcbObjects.h"
#include "TranslateUtils.h"

namespace {

// Main status texts clear the detail text with them, except in the first
// two steps, which set the main text only.
void MainText(IHandler_Status* status, const char* text, bool clearDetail = true) {
    if (!status) return;
    OleCheck(status->SetText1(AnsiToWide(text)));
    if (clearDetail) OleCheck(status->SetText2(WideString()));
}

}  // namespace

int TCsLayout::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "FIGURE") return AddParsedTo<TCsPcbFigure>(Figures, child);
    if (keyword == "TEXT") return AddParsedTo<TCsPcbText>(Texts, child);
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

void TCsLayout::TranslateRules(IPCB_Board* board, const TCsPcbAssignments& assignments) {
    const TCsPcbCodeDefs* codes = assignments.PcbCodeDefs();
    if (!codes) return;
    std::vector<AnsiString> names;
    for (const auto& code : codes->SpacingCodes)
        if (ComPtr<IPCB_Rule> rule = CreateClearanceRule(*code, names)) OleCheck(board->AddPCBObject(rule.get()));
}

void TCsLayout::Translate(IPCB_Board* board, TCsPcbAssignments& assignments, IHandler_Status* status,
                          TCsPcbLibrary&, TCsComponentDefs&) {
    MainText(status, "Create board outline...", false);
    MainText(status, "Create nets...", false);
    MainText(status, "Translate rules...");
    TranslateRules(board, assignments);
    if (!Texts.empty()) {
        MainText(status, "Translate text...");
        TCsHandleList list;
        for (auto& t : Texts)
            if (auto* text = dynamic_cast<TCsPcbText*>(t.get())) text->Translate(list, assignments);
        AddPrimitivesToBoard(list, board);
    }
    if (!Figures.empty()) {
        MainText(status, "Translate figures...");
        TCsHandleList list;
        for (auto& f : Figures) f->Translate(list, assignments);
        AddPrimitivesToBoard(list, board);
    }
    RebuildPours(board, status);
}

void TCsLayout::RebuildPours(IPCB_Board* board, IHandler_Status* status) {
    ComPtr<IPCB_BoardIterator> iterator =
        ComFetch<IPCB_BoardIterator>([&](IPCB_BoardIterator*& i) { return board->BoardIterator_Create(i); });
    if (!iterator) return;
    TLegacyLayerSet layers;
    for (uint8_t l = 1; l <= 75; ++l) layers.Set(l);
    OleCheck(iterator->AddFilter_LayerSet(layers));
    OleCheck(iterator->AddFilter_ObjectSet(1u << ePolygonObject));
    auto walk = [&](const std::function<void(IPCB_Polygon&)>& each) {
        IPCB_Primitive* raw = nullptr;
        OleCheck(iterator->FirstPCBObject(raw));
        while (raw) {
            ComPtr<IPCB_Primitive> object = ComPtr<IPCB_Primitive>::attach(raw);
            if (ComPtr<IPCB_Polygon> polygon = object.as<IPCB_Polygon>()) each(*polygon);
            raw = nullptr;
            OleCheck(iterator->NextPCBObject(raw));
        }
    };
    int32_t count = 0;
    walk([&](IPCB_Polygon&) { ++count; });
    if (count > 0) {
        MainText(status, "Rebuilding Copper Pour Polygons...");
        if (status) OleCheck(status->StartProgress(count));
        walk([&](IPCB_Polygon& polygon) {
            if (status) {
                WideString name;
                OleCheck(polygon.GetName(name));
                OleCheck(status->SetText2(name));
                OleCheck(status->StepProgress(1));
            }
            OleCheck(polygon.BeginModify());
            OleCheck(polygon.SetRepour(true));
            OleCheck(polygon.Rebuild());
        });
        if (status) {
            OleCheck(status->SetText1(WideString()));
            OleCheck(status->SetText2(WideString()));
            OleCheck(status->FinishProgress());
        }
    }
    OleCheck(board->BoardIterator_Destroy(iterator.get()));
}

int TCsPcbDesignArchive::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "PARTS") return ComponentDefs.ParseNode(&child);
    if (keyword == "LAYOUT") return Layout.ParseNode(&child);
    return TCsPcbArchive::HandleChild(keyword, child);
}

void TCsPcbDesignArchive::Translate(IPCB_Board* board, IHandler_Status* status) {
    ComPtr<ILogSection> remembered(GetLogSection());
    SetCurrentResolution(&Header.Resolution);
    SetCurrentHeader(&Header);
    SetCurrentBoard(board);
    MainText(status, "Setup layer stack...");
    PcbAssignments().LayerDefs.SetupLayerStack(board);
    Layout.Translate(board, PcbAssignments(), status, static_cast<TCsPcbLibrary&>(*Library), ComponentDefs);
    SetLogSection(remembered.get());
}
