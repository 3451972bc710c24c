// Boards for the tests, when the host's PCB library is built.
#include "HearthTestHelper.h"

#ifdef HEARTH_PCB_LIBRARY
#include "PCB_Interfaces.h"
#endif

namespace hearthtest {

#ifdef HEARTH_PCB_LIBRARY
namespace {

// Null comes back for a null client, a failed lookup or a missing module. A module that is found
// arrives with a reference, which attach takes over, and is then asked for its PCB interface.
ComPtr<IPCB_ServerInterface> PcbServer(IClient* client) {
    IServerModule* raw = nullptr;
    if (!client || FAILED(client->GetServerModuleByName(u"PCB", raw)) || !raw) return nullptr;
    return ComPtr<IServerModule>::attach(raw).as<IPCB_ServerInterface>();
}

// Accepts a null server and answers null, so callers can pass on what PcbServer returned and test
// only the board.
ComPtr<IPCB_Board> BoardOf(IPCB_ServerInterface* pcb, const std::string& path) {
    IPCB_Board* raw = nullptr;
    if (!pcb || FAILED(pcb->GetPCBBoardByPath(AnsiToWide(path), raw))) return nullptr;
    return ComPtr<IPCB_Board>::attach(raw);
}

}  // namespace
#endif

bool AddTracks(IClient* client, const std::string& path, int32_t count) {
#ifdef HEARTH_PCB_LIBRARY
    ComPtr<IPCB_ServerInterface> pcb = PcbServer(client);
    ComPtr<IPCB_Board> board = BoardOf(pcb.get(), path);
    // A board exists only if the server did, so this one test also covers the use of pcb below.
    if (!board) return false;
    for (int32_t i = 0; i < count; ++i) {
        IPCB_Primitive* raw = nullptr;
        if (FAILED(pcb->PCBObjectFactory(4, 0, 0, raw)) || !raw) return false;
        ComPtr<IPCB_Primitive> p = ComPtr<IPCB_Primitive>::attach(raw);
        ComPtr<IPCB_Track> track = p.as<IPCB_Track>();
        if (!track) return false;
        // Each track is the one before moved by 100000 in x: track 0 runs from (0, 200000) to
        // (500000, 700000), track 1 from (100000, 200000) to (600000, 700000). The round trip test
        // holds these numbers as literals.
        track->SetX1(100000 * i);
        track->SetY1(200000);
        track->SetX2(100000 * i + 500000);
        track->SetY2(700000);
        track->SetWidth(10000);
        if (FAILED(board->AddPCBObject(p.get()))) return false;
    }
    return true;
#else
    (void)client;
    (void)path;
    (void)count;
    return false;
#endif
}

std::vector<std::vector<int32_t>> TracksOf(IClient* client, const std::string& path) {
    std::vector<std::vector<int32_t>> tracks;
#ifdef HEARTH_PCB_LIBRARY
    ComPtr<IPCB_Board> board = BoardOf(PcbServer(client).get(), path);
    if (!board) return tracks;
    IPCB_BoardIterator* raw = nullptr;
    if (FAILED(board->BoardIterator_Create(raw)) || !raw) return tracks;
    ComPtr<IPCB_BoardIterator> it = ComPtr<IPCB_BoardIterator>::attach(raw);
    // Bit 4 selects object id 4, the number AddTracks gives the factory.
    it->AddFilter_ObjectSet(1u << 4);
    IPCB_Primitive* p = nullptr;
    for (it->FirstPCBObject(p); p; it->NextPCBObject(p)) {
        ComPtr<IPCB_Primitive> object = ComPtr<IPCB_Primitive>::attach(p);
        // The reference now belongs to object. With p cleared, a NextPCBObject that writes nothing
        // ends the loop instead of handing the same pointer over twice.
        p = nullptr;
        if (ComPtr<IPCB_Track> t = object.as<IPCB_Track>()) {
            int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, w = 0;
            t->GetX1(x1);
            t->GetY1(y1);
            t->GetX2(x2);
            t->GetY2(y2);
            t->GetWidth(w);
            tracks.push_back({x1, y1, x2, y2, w});
        }
    }
    board->BoardIterator_Destroy(it.get());
#else
    (void)client;
    (void)path;
#endif
    return tracks;
}

}  // namespace hearthtest
