// Turns the shapes of a device symbol into host graphics: lines, ellipses,
// rectangles, rounded rectangles, polygons, polylines and arcs. A polygon
// or polyline takes the continuation records that follow it, so the user
// sets the current index before each creation and goes on from the index
// the factory leaves.
#pragma once

#include <cstdint>
#include <vector>

#include "ComBase.h"
#include "PW_LibraryComponent.h"
#include "SchInterfaces.h"

// Symbol units to host units.
constexpr int32_t cPWUnit = 100000;

class TSchObjectFactory {
public:
    explicit TSchObjectFactory(TPWLibraryComponent* device) : Device(device) {}

    // The host graphic of the current shape, nullptr for a kind not drawn.
    ComPtr<ISch_GraphicalObject> CreateObject();

    TPWLibraryComponent* Device;
    const TShapeNode* CurrentShape = nullptr;
    int32_t CurrentIndex = -1;
    const std::vector<TShapeNode>* ShapeList = nullptr;
};

// A new free object of the server's factory that reports that kind; nil
// without a server or for another kind (the object is destroyed then).
ComPtr<ISch_BasicContainer> NewSchObjectOfKind(int32_t kind);
template <class T>
ComPtr<T> NewSchObjectAs(int32_t kind) {
    ComPtr<ISch_BasicContainer> object = NewSchObjectOfKind(kind);
    return object ? object.as<T>() : nullptr;
}

// Rounding of halves to even, as the symbols were drawn.
int32_t RoundHalfEven(double value);
// Symbol units times cPWUnit, held inside the host's range: a file's
// coordinates may be anything.
int32_t ToHostUnits(int64_t units);
// A location moved by dx and dy host units, held inside the host's range.
TLocation OffsetLocation(const TLocation& at, int64_t dx, int64_t dy);
