// The wrapper of a host handle in the class of its kind.
#include "RT_PcbBinding.h"
#include "RT_PcbDimensions.h"
#include "RT_PcbGroups.h"
#include "RT_PcbObjects.h"
#include "RT_PcbPolygons.h"
#include "RT_PcbPrimitives.h"
#include "RT_PcbRules.h"

namespace {

// Kinds without a class here give nullptr, which callers must check. A new wrapper class needs its
// case here, or handles of its kind can't be wrapped.
TPCBObject* NewWrapperOfKind(uint8_t kind, PcbHandle h) {
    switch (kind) {
        case eArcObject: return new TPcbArc(h);
        case ePadObject: return new TPcbPad(h);
        case eViaObject: return new TPcbVia(h);
        case eTrackObject: return new TPcbTrack(h);
        case eTextObject: return new TPcbText(h);
        case eFillObject: return new TPcbFill(h);
        case eFromToObject: return new TPcbFromTo(h);
        case eNetObject: return new TPcbNet(h);
        case eComponentObject: return new TPcbComponent(h);
        case ePolygonObject: return new TPcbPolygon(h);
        case eRegionObject: return new TPCBRegion(h);
        case eComponentBodyObject: return new TPcbComponentBody(h);
        // The host gives the dimension's kind with the fetch.
        case eDimensionObject: return new TPcbDimension(h);
        case eCoordinateObject: return new TPcbCoordinate(h);
        case eClassObject: return new TPCBObjectClass(h);
        case eRuleObject: return new TPcbRule(h);
        case eManualFromToObject: return new TPcbManualFromTo(h);
        case eDifferentialPairObject: return new TPcbDifferentialPair(h);
        case eViolationObject: return new TPcbViolation(h);
        case eEmbeddedObject: return new TPcbEmbedded(h);
        case eEmbeddedBoardObject: return new TPcbEmbeddedBoard(h);
        case eSplitPlaneObject: return new TPcbSplitPlane(h);
        case eBoardOutlineObject: return new TPcbBoardOutline(h);
        default: return nullptr;
    }
}

}  // namespace

// Makes the wrapper without a fetch, so its fields still hold their defaults. The caller owns it.
TPCBObject* CreatePCBWrapperOfKind(uint8_t kind, PcbHandle handle) { return NewWrapperOfKind(kind, handle); }

// The caller owns the result. A dimension comes back as the plain TPcbDimension, so records of the
// derived kinds, such as LinearValue, are not read on this path.
TPCBObject* CreatePCBObjectFromHandle(PcbHandle handle) {
    if (!handle) return nullptr;
    TPCBObject* object = NewWrapperOfKind(Pcb_GetObjectIdFromObjectHandle(handle), handle);
    // The call is virtual, so the class of the kind reads its own records. Its result is dropped:
    // a non-null wrapper doesn't tell whether the fetch succeeded.
    if (object) object->Exchange(cPcbFetch);
    return object;
}
