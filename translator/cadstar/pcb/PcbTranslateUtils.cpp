/*
 * Links the PCB translators to the host: it converts lengths, remembers the current board, writes
 * log lines and creates, finds and places host objects. New objects travel as handles, and
 * CsInterfaceOfHandle turns a handle back into an interface when it is needed. The server is
 * looked up anew on each call, so a missing host shows as an empty result. Failures on the way to
 * an object give null, while failed calls on an object mostly raise through OleCheck.
 */
#include "PcbTranslateUtils.h"

#include <vector>

#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_PCBCoordinates.h"
#include "SysUtils.h"
#include "TranslateUtils.h"

namespace {
// The one slot shared by SetCurrentBoard and GetCurrentBoard; the board stays in it until another,
// or null, is set.
ComPtr<IPCB_Board>& CurrentBoard() {
    static ComPtr<IPCB_Board> board;
    return board;
}

// A list handed over by a caller holds only handles of primitives it made.
ComPtr<IPCB_Primitive> PrimitiveOf(TPCBHandle handle, const char* where) {
    ComPtr<IPCB_Primitive> p = CsHostInterface<IPCB_Primitive>(handle);
    if (!p) throw Exception(AnsiString(where) + ": a handle of the list names no primitive");
    return p;
}
}  // namespace

// Goes through mils: a length that comes to 10 mils gives 100000.
int32_t ArchiveUnitsToCoord(double length) { return MilsToCoordRounded(ArchiveUnitsToMils(length)); }

void LogPcbLine(uint8_t kind, const AnsiString& section, const AnsiString& text) {
    ILogSection* current = GetLogSection();
    if (!current) return;
    ComPtr<ILogSection> target(current);
    if (!section.empty()) {
        ILogSection* child = nullptr;
        // If the child section can't be made the line is dropped, not written to the parent
        // section.
        if (current->AddSection(AnsiToWide(section), child) != S_OK || !child) return;
        target = ComPtr<ILogSection>::attach(child);
    }
    OleCheck(target->AddText(kind, AnsiToWide(text)));
}

void LogPcbNote(const AnsiString& text) {
    if (ILogSection* current = GetLogSection()) OleCheck(current->AddNote(AnsiToWide(text)));
}

void SetCurrentBoard(IPCB_Board* board) { CurrentBoard() = board; }
IPCB_Board* GetCurrentBoard() { return CurrentBoard().get(); }

ComPtr<IPCB_ServerInterface> CsPcbServer() {
    ComPtr<IClient> client = GetClient();
    if (!client) return nullptr;
    IServerModule* raw = nullptr;
    if (FAILED(client->GetServerModuleByName(u"PCB", raw)) || !raw) return nullptr;
    ComPtr<IServerModule> module = ComPtr<IServerModule>::attach(raw);
    return module.as<IPCB_ServerInterface>();
}

// The pointer returned carries a reference that the caller must take over, as CsHostInterface does
// with attach. The iid must belong to the type the caller casts to, because void* hides a
// mismatch.
void* CsInterfaceOfHandle(TPCBHandle handle, const GUID& iid) {
    if (!handle) return nullptr;
    ComPtr<IPCB_ServerInterface> server = CsPcbServer();
    if (!server) return nullptr;
    void* object = nullptr;
    bool found = false;
    if (FAILED(server->InterfaceOfHandle(handle, iid, object, found)) || !found) return nullptr;
    return object;
}

TPCBHandle HandleOf(IPCB_Primitive* object) {
    TPCBHandle handle = nullptr;
    if (object) OleCheck(object->GetHandle(handle));
    return handle;
}

void* CreatePcbObjectAs(uint8_t kind, const GUID& iid, TPCBHandle& handle) {
    // Cleared first, so that every early return leaves the caller with a null handle.
    handle = nullptr;
    ComPtr<IPCB_ServerInterface> server = CsPcbServer();
    if (!server) return nullptr;
    IPCB_Primitive* raw = nullptr;
    if (FAILED(server->PCBObjectFactory(kind, 0, 0, raw)) || !raw) return nullptr;
    ComPtr<IPCB_Primitive> object = ComPtr<IPCB_Primitive>::attach(raw);
    void* wanted = nullptr;
    if (FAILED(object->QueryInterface(iid, &wanted)) || !wanted) {
        // The object exists in the host by now, so it is destroyed explicitly; the caller gets no
        // handle with which to do it.
        server->DestroyPCBObject(object.get());
        return nullptr;
    }
    handle = HandleOf(object.get());
    return wanted;
}

void DestroyPcbObject(IPCB_Primitive* object) {
    if (!object) return;
    if (ComPtr<IPCB_ServerInterface> server = CsPcbServer()) server->DestroyPCBObject(object);
}

void AddPrimitivesToComponent(const TCsHandleList& list, IPCB_Group* component) {
    if (!component) return;
    // A handle that names no primitive raises an exception, and the primitives before it in the
    // list have then already been added.
    for (TPCBHandle h : list) OleCheck(component->AddPCBObject(PrimitiveOf(h, "AddPrimitivesToComponent").get()));
}

void AddPrimitivesToBoard(const TCsHandleList& list, IPCB_Board* board) {
    if (!board) return;
    for (TPCBHandle h : list) OleCheck(board->AddPCBObject(PrimitiveOf(h, "AddPrimitivesToBoard").get()));
}

void ChangeRegionRecords(IPCB_SegmentedRegion* region, const std::function<void(TPolySegment&)>& change) {
    int32_t count = 0;
    OleCheck(region->GetSegmentCount(count));
    std::vector<TPolySegment> records;
    // The bound is inclusive to reach the closing record: a count of 4 reads records 0 to 4. A
    // failed read ends the loop, and the records read so far are still written back.
    for (int32_t i = 0; i <= count; ++i) {
        TPolySegment s;
        if (FAILED(region->GetSegment(i, s))) break;
        change(s);
        records.push_back(s);
    }
    for (size_t i = 0; i < records.size(); ++i) OleCheck(region->SetSegment(static_cast<int32_t>(i), records[i]));
}

static void MoveRegionRecords(IPCB_SegmentedRegion* region, int32_t dx, int32_t dy) {
    ChangeRegionRecords(region, [&](TPolySegment& s) {
        s.vx += dx, s.vy += dy;
        // Only arc records have a centre to move; one left behind would no longer fit the arc's
        // shifted vertices.
        if (s.Kind == ePolySegmentArc) s.cx += dx, s.cy += dy;
    });
}

void MoveObjects(const TCsHandleList& list, int32_t dx, int32_t dy) {
    if (dx == 0 && dy == 0) return;
    // The region interface is tried first, since the plain primitive branch would otherwise take
    // regions too. Unlike the functions that add primitives, this one skips a handle that names
    // nothing.
    for (TPCBHandle h : list) {
        // A region's arcs move with their centres: its records are moved one
        // by one rather than left to the host's move of the object.
        if (ComPtr<IPCB_SegmentedRegion> region = CsHostInterface<IPCB_SegmentedRegion>(h))
            MoveRegionRecords(region.get(), dx, dy);
        else if (ComPtr<IPCB_Primitive> p = CsHostInterface<IPCB_Primitive>(h))
            OleCheck(p->MoveByXY(dx, dy));
    }
}

void SetObjectsLayer(const TCsHandleList& list, TV7_Layer layer) {
    for (TPCBHandle h : list)
        if (ComPtr<IPCB_Primitive> p = CsHostInterface<IPCB_Primitive>(h)) OleCheck(p->SetLayer(layer));
}
