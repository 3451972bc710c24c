// Module components: a placed symbol of a Module component becomes a host
// sheet symbol as large as the component's graphics, with the module's
// designator, the file name of the module's sheet document and one sheet
// entry per pin of the placed part.
#pragma once

#include "LintelObjects.h"

namespace lintel {

class TOrvelSheet;

struct TModuleBoundingRect {
    int32_t Left = 0, Bottom = 0, Right = 0, Top = 0;
    // The bounds of the component's lines, arcs, polygons, polylines and pins
    // (from a pin's location to its hot spot) of its current part and mode.
    // Answers false when it has none of them (the rectangle is then empty:
    // Left > Right).
    bool Compute(ISch_Component* component);
};

class TModuleBuilder {
public:
    TModuleBuilder(ISch_Component* component, TOrvelSheet* sheet, const AnsiString& designator,
                   const AnsiString& moduleName);
    // Builds the sheet symbol into the document holding the component.
    void Build();
    bool ComponentIsTurned() const;
    int32_t PinSide(ISch_Pin* pin) const;
    static int32_t EntryIOType(int32_t electrical);

    TModuleBoundingRect BoundingRect;
    ComPtr<ISch_SheetSymbol> SheetSymbol;
    ComPtr<ISch_Component> ModuleComponent;
    AnsiString ModuleFileName;
    AnsiString ModuleDesignator;
    bool IsTurned = false;
    TOrvelSheet* OwnerSheet = nullptr;

private:
    void AddSheetEntries();
};

}  // namespace lintel
