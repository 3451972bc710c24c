// The small PCB translation utilities every CADSTAR PCB unit uses: archive
// lengths to host coordinates, the board being translated, the host PCB
// server, new host objects by kind, and handing lists of new primitives to
// a component or the board.
//
// New host objects travel as the host's object handles in plain lists and
// become interfaces again only when they are placed.
#pragma once

#include <functional>
#include <vector>

#include "PCB_Interfaces.h"
#include "RT_ClientServerInterface.h"

using TCsHandleList = std::vector<TPCBHandle>;

// Archive length to host PCB coordinates (1/10000 mil), rounded.
int32_t ArchiveUnitsToCoord(double length);

void SetCurrentBoard(IPCB_Board* board);
IPCB_Board* GetCurrentBoard();

// One line of the given kind (cLogError, cLogWarning, cLogEvent) in a child
// section of the current log section named section (in the current section
// itself when section is empty), so that the report counts it; nothing
// without a current log section.
void LogPcbLine(uint8_t kind, const AnsiString& section, const AnsiString& text);
// A plain note in the current log section (written whatever kinds the
// report shows, counted as none).
void LogPcbNote(const AnsiString& text);

// The host's "PCB" server; empty without a host or PCB server.
ComPtr<IPCB_ServerInterface> CsPcbServer();

// The interface of the object of a handle; empty when there is none.
void* CsInterfaceOfHandle(TPCBHandle handle, const GUID& iid);
template <class T>
ComPtr<T> CsHostInterface(TPCBHandle handle) {
    return ComPtr<T>::attach(static_cast<T*>(CsInterfaceOfHandle(handle, T::IID)));
}
TPCBHandle HandleOf(IPCB_Primitive* object);

// The host destroys an object made but not placed.
void DestroyPcbObject(IPCB_Primitive* object);

// Each handle's primitive joins the component (or other group), in order.
void AddPrimitivesToComponent(const TCsHandleList& list, IPCB_Group* component);
// Each handle's primitive is added to the board, in order.
void AddPrimitivesToBoard(const TCsHandleList& list, IPCB_Board* board);
// Every object of the list moved by (dx, dy), or put on the layer.
void MoveObjects(const TCsHandleList& list, int32_t dx, int32_t dy);
// Each record of a region (its closing record too, which repeats the first
// vertex) given to change, all read before any is written back.
void ChangeRegionRecords(IPCB_SegmentedRegion* region, const std::function<void(TPolySegment&)>& change);
void SetObjectsLayer(const TCsHandleList& list, TV7_Layer layer);

// A new host object of the kind as interface T, with its handle; empty (and
// the object destroyed) when the host makes none or it does not offer T.
void* CreatePcbObjectAs(uint8_t kind, const GUID& iid, TPCBHandle& handle);
template <class T>
ComPtr<T> CreatePcbObject(uint8_t kind, TPCBHandle& handle) {
    return ComPtr<T>::attach(static_cast<T*>(CreatePcbObjectAs(kind, T::IID, handle)));
}
