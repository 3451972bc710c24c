/*
 * Turns a placed component into a sheet symbol of the same extent. Build measures the component's
 * current part into BoundingRect, repairs an empty or flat rectangle, adds the symbol with its two
 * texts to the document that holds the component, and then has AddSheetEntries turn pins into
 * entries. BoundingRect and SheetSymbol carry results from step to step, so measuring must come
 * before PinSide, and the symbol must exist before AddSheetEntries.
 */
#include "LintelModule.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

#include "LintelDrawing.h"
#include "LintelGeometry.h"
#include "RT_ClientServerInterface.h"
#include "Rt_Schematic.h"

namespace lintel {

namespace {

// Calls visit for every child of the kinds that belongs to the component's
// current part and display mode.
void ForEachPartChild(ISch_Component* component, const TObjectSet& kinds,
                      const std::function<void(ISch_BasicContainer*)>& visit) {
    int32_t part = 0, mode = 0;
    component->GetState_CurrentPartID(part);
    component->GetState_DisplayMode(mode);
    ComPtr<ISch_Iterator> iterator =
        ComFetch<ISch_Iterator>([&](ISch_Iterator*& it) { return component->SchIterator_Create(it); });
    if (!iterator) return;
    // Hands the iterator back to the component on leaving the function, also when visit throws. It
    // is declared after the iterator's ComPtr and so runs before that reference is released.
    struct TDestroy {
        ISch_Component* c;
        ISch_Iterator* i;
        ~TDestroy() { c->SchIterator_Destroy(i); }
    } destroy{component, iterator.get()};
    iterator->AddObjectKindFilter(kinds);
    iterator->AddPartFilter(part, mode);
    for (ComPtr<ISch_BasicContainer> child =
             ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& p) { return iterator->FirstSchObject(p); });
         child;
         child = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& p) { return iterator->NextSchObject(p); }))
        visit(child.get());
}

// With the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t RoundHalfEven(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

}  // namespace

// Starts from an inside-out rectangle, so that the first merged point sets all four edges; without
// a component it stays that way and the answer is false.
bool TModuleBoundingRect::Compute(ISch_Component* component) {
    Left = Bottom = INT32_MAX;
    Right = Top = -INT32_MAX;
    auto merge = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        Left = std::min({Left, x1, x2});
        Right = std::max({Right, x1, x2});
        Bottom = std::min({Bottom, y1, y2});
        Top = std::max({Top, y1, y2});
    };
    if (!component) return false;
    ForEachPartChild(component, MkSet({eSchLine, eSchArc, eSchPolygon, eSchPolyline, eSchPin}),
                     [&](ISch_BasicContainer* child) {
        if (ComPtr<ISch_Pin> pin = ComPtr<ISch_BasicContainer>(child).as<ISch_Pin>()) {
            // Both ends are merged, so a pin counts with its full length and an outermost hot spot
            // lies exactly on an edge, which PinSide relies on.
            TLocation at, end = PinHotSpot(pin.get());
            pin->GetState_Location(at);
            merge(at.X, at.Y, end.X, end.Y);
        } else if (ComPtr<ISch_Arc> arc = ComPtr<ISch_BasicContainer>(child).as<ISch_Arc>()) {
            TLocation c;
            int32_t r = 0;
            double a = 0, b = 0;
            arc->GetState_Location(c);
            arc->GetState_Radius(r);
            arc->GetState_StartAngle(a);
            arc->GetState_EndAngle(b);
            if (a == b) {
                // A closed arc is a full circle.
                a = 0;
                b = 360;
                // The full-circle angles are also written back, so measuring changes the
                // component's own arc.
                OleCheck(arc->SetState_StartAngle(a));
                OleCheck(arc->SetState_EndAngle(b));
            }
            double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            ArcBounds(c.X, c.Y, r, a, b, x1, y1, x2, y2);
            merge(RoundHalfEven(x1), RoundHalfEven(y1), RoundHalfEven(x2), RoundHalfEven(y2));
        } else if (ComPtr<ISch_Polygon> polygon = ComPtr<ISch_BasicContainer>(child).as<ISch_Polygon>()) {
            int32_t count = 0;
            polygon->GetState_VerticesCount(count);
            // Vertices are numbered from 1. One that can't be read is left out, so that its unset
            // point doesn't stretch the rectangle.
            for (int32_t i = 1; i <= count; ++i) {
                TLocation v;
                if (SUCCEEDED(polygon->GetState_Vertex(i, v))) merge(v.X, v.Y, v.X, v.Y);
            }
        } else if (ComPtr<ISch_Line> line = ComPtr<ISch_BasicContainer>(child).as<ISch_Line>()) {
            TLocation a, b;
            line->GetState_Location(a);
            line->GetState_Corner(b);
            merge(a.X, a.Y, b.X, b.Y);
        }
    });
    return Left <= Right;
}

TModuleBuilder::TModuleBuilder(ISch_Component* component, TOrvelSheet* sheet, const AnsiString& designator,
                               const AnsiString& moduleName)
    : ModuleComponent(component),
      ModuleFileName(CleanDocumentName(moduleName)),
      ModuleDesignator(designator),
      OwnerSheet(sheet) {
    // Read once here, after ModuleComponent is set; turning the component later doesn't change
    // IsTurned.
    IsTurned = ComponentIsTurned();
}

bool TModuleBuilder::ComponentIsTurned() const {
    int32_t orientation = 0;
    if (ModuleComponent) ModuleComponent->GetState_Orientation(orientation);
    // Odd orientations count as turned: 1 and 3 do, 0 and 2 don't. Without a component the 0 stays
    // and the answer is false.
    return (orientation & 1) != 0;
}

// The pin's electrical codes and the entry's IO codes are numbered differently, so the number
// can't be passed on as it is: 2 becomes 1, and codes outside 0 to 2 become 0.
int32_t TModuleBuilder::EntryIOType(int32_t electrical) {
    switch (electrical) {
        case 0: return 2;
        case 1: return 3;
        case 2: return 1;
        default: return 0;
    }
}

// Compares the hot spot with the edges for exact equality, left and right first, so a pin in the
// top left corner gets 0 and not 2. A hot spot on no edge also gets 0.
int32_t TModuleBuilder::PinSide(ISch_Pin* pin) const {
    const TLocation at = PinHotSpot(pin);
    if (at.X == BoundingRect.Left) return 0;
    if (at.X == BoundingRect.Right) return 1;
    if (at.Y == BoundingRect.Top) return 2;
    if (at.Y == BoundingRect.Bottom) return 3;
    return 0;
}

void TModuleBuilder::Build() {
    if (!ModuleComponent) return;
    // A module drawn with nothing to measure gets a 1000 x 500 mil symbol
    // whose top left corner is the component's location; one whose pins
    // and graphics lie on one line is widened (or heightened) to that size
    // from its left (top) edge, so that the symbol is never a line.
    constexpr int32_t minWidth = 10000000, minHeight = 5000000;
    if (!BoundingRect.Compute(ModuleComponent.get())) {
        TLocation at;
        ModuleComponent->GetState_Location(at);
        // Values in the order Left, Bottom, Right, Top: a location of (0, 0) gives 0, -5000000,
        // 10000000, 0.
        BoundingRect = TModuleBoundingRect{at.X, at.Y - minHeight, at.X + minWidth, at.Y};
    }
    if (BoundingRect.Right == BoundingRect.Left) BoundingRect.Right = BoundingRect.Left + minWidth;
    if (BoundingRect.Top == BoundingRect.Bottom) BoundingRect.Bottom = BoundingRect.Top - minHeight;
    ComPtr<ISch_BasicContainer> document = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& c) {
        return ModuleComponent->GetState_Container(c);
    });
    SheetSymbol = NewSchObjectAs<ISch_SheetSymbol>(eSchSheetSymbol);
    if (!SheetSymbol || !document) return;
    OleCheck(document->AddSchObject(SheetSymbol.get()));
    const TLocation at{BoundingRect.Left, BoundingRect.Top};
    OleCheck(SheetSymbol->SetState_Location(at));
    OleCheck(SheetSymbol->SetState_XSize(std::abs(BoundingRect.Right - BoundingRect.Left)));
    OleCheck(SheetSymbol->SetState_YSize(std::abs(BoundingRect.Top - BoundingRect.Bottom)));
    if (ComPtr<ISch_SheetName> name =
            ComFetch<ISch_SheetName>([&](ISch_SheetName*& t) { return SheetSymbol->GetState_SheetName(t); })) {
        OleCheck(name->SetState_Text(AnsiToWide(ModuleDesignator)));
        // 1000000 units are 100 mil, so the designator stands that far above the symbol's top
        // edge.
        OleCheck(name->SetState_Location({at.X, at.Y + 1000000}));
    }
    if (ComPtr<ISch_SheetFileName> file = ComFetch<ISch_SheetFileName>(
            [&](ISch_SheetFileName*& t) { return SheetSymbol->GetState_SheetFileName(t); })) {
        OleCheck(file->SetState_Text(AnsiToWide(ModuleFileName + ".SchDoc")));
        OleCheck(file->SetState_Location(at));
    }
    AddSheetEntries();
}

void TModuleBuilder::AddSheetEntries() {
    // A turned component gets its symbol and texts but no entries.
    if (IsTurned) return;
    ForEachPartChild(ModuleComponent.get(), MkSet({eSchPin}), [&](ISch_BasicContainer* child) {
        ComPtr<ISch_Pin> pin = ComPtr<ISch_BasicContainer>(child).as<ISch_Pin>();
        if (!pin) return;
        ComPtr<ISch_SheetEntry> entry = NewSchObjectAs<ISch_SheetEntry>(eSchSheetEntry);
        if (!entry) return;
        WideString name;
        pin->GetState_Name(name);
        if (name.empty()) pin->GetState_Designator(name);
        int32_t electrical = 0;
        pin->GetState_Electrical(electrical);
        TLocation at;
        pin->GetState_Location(at);
        const int32_t side = PinSide(pin.get());
        OleCheck(entry->SetState_Name(name));
        OleCheck(entry->SetState_IOType(EntryIOType(electrical)));
        // The entry's shape setting of imported modules.
        OleCheck(entry->SetState_Style(2));
        OleCheck(entry->SetState_Side(side));
        // Sides 0 and 1 measure down from the top edge, sides 2 and 3 from the left edge: with Top
        // 5000000 a left pin at Y 3000000 gets 2000000. The distance comes from the pin's
        // location, while the side came from its hot spot.
        OleCheck(entry->SetState_DistanceFromTop(side < 2 ? BoundingRect.Top - at.Y
                                                          : std::abs(BoundingRect.Left - at.X)));
        OleCheck(SheetSymbol->AddSchObject(entry.get()));
    });
}

}  // namespace lintel
