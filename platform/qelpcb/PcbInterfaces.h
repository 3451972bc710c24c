// The interface side of the store: the host PCB interfaces over the same
// objects that the entry points reach by handle.
#pragma once

#include "PCB_Interfaces.h"
#include "PcbStore.h"

namespace qelpcb {

// The one interface object of a store object (made on the first request,
// shared by every later one), asked for iid. nullptr when the object does
// not offer that interface.
HRESULT QueryObjectInterface(PcbObject* object, REFIID iid, void** out);

template <class T>
ComPtr<T> InterfaceOf(PcbObject* object) {
    ComPtr<T> out;
    if (object) QueryObjectInterface(object, T::IID, out.put_void());
    return out;
}

// The store object behind any of our object interfaces (through its handle);
// nullptr for nil, foreign or gone objects.
PcbObject* ObjectOf(IPCB_Primitive* primitive);

// Interfaces over parts of a board.
ComPtr<IPCB_LayerStack> NewLayerStack(PcbBoard& board);
ComPtr<IPCB_LayerObject> NewLayerObject(PcbBoard& board, int legacyLayer);
ComPtr<IPCB_MechanicalLayerPairs> NewMechanicalPairs(PcbBoard& board);
ComPtr<IPCB_LayerSetsCollection> NewLayerSets(PcbBoard& board);
ComPtr<IPCB_LayerIterator> NewBoardLayerIterator(PcbBoard& board);
// An iterator over a container (board or group), with the host's filters.
ComPtr<IPCB_BoardIterator> NewBoardIterator(PcbObject& container);
ComPtr<IPCB_Library> NewLibrary(PcbBoard& library);

// Shapes.
ComPtr<IPCB_PointList> NewPointList(int32_t count);
ComPtr<IPCB_Contour> NewContour();
ComPtr<IPCB_GeometricPolygon> NewGeometricPolygon();
// The points of a contour or point list of ours; false for foreign ones.
bool ContourPoints(IUnknown* contourOrList, std::vector<std::pair<TCoord, TCoord>>& points);
// The outline of a primitive on a legacy layer, grown by expansion.
ComPtr<IPCB_GeometricPolygon> OutlineOf(PcbObject& object, int legacyLayer, TCoord expansion);

// Segments of an outline as the interfaces see them.
TPolySegment SegmentOf(const SegmentRecord& record);
SegmentRecord RecordOf(const TPolySegment& segment);

// Throws the failure of a call on an object that is gone.
[[noreturn]] void ObjectGone();

}  // namespace qelpcb
