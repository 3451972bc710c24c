// The "PCB" server module: board ("PCB") and PCB library ("PCBLIB")
// documents, the server's processes, and IPCB_ServerInterface.
#pragma once

#include <map>

#include <memory>
#include <string>
#include <vector>

#include "HostDocument.h"
#include "HostErrors.h"
#include "HostServerModule.h"
#include "PCB_Interfaces.h"
#include "PcbStore.h"

namespace qelpcb {

// A board or PCB library document. The document owns its board; the board's
// handles live as long as the document.
class TPcbDocument final : public host::HostDocument, public host::IHostDocumentDump {
public:
    TPcbDocument(IServerModule* module, const WideString& kind, const WideString& fileName, bool library);
    ~TPcbDocument() override;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    // One override answers AddRef for each base that declares it, so a reference taken through the
    // dump interface and one taken as a host document both end in DoAddRef.
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }

    HRESULT SetFileName(const WideString& path) override;
    // IHostDocumentFile
    HRESULT LoadFromFile(const WideString& path) override;
    HRESULT SaveToFile(const WideString& path) override;
    // IHostDocumentDump
    HRESULT DumpToText(std::string& text) override;

    // Dereferences board_ without a check, so the document must hold a board whenever this is
    // called. The reference goes stale once board_ is given another board.
    PcbBoard& Board() const { return *board_; }
    const std::vector<std::string>& Notes() const { return notes_; }

private:
    // Takes the new board by value: ownership passes in with the call and the caller's pointer is
    // left empty.
    void ReplaceBoard(std::unique_ptr<PcbBoard> board);

    // PcbStore keeps plain pointers to a registered board in its table by id and its board list.
    // The board therefore has to leave through PcbStore::ReleaseBoard, or be passed to ForgetBoard
    // before it is freed; otherwise its handle would still resolve.
    std::unique_ptr<PcbBoard> board_;
    std::vector<std::string> notes_;
};

class TPcbServerModule final : public host::HostServerModule, public IPCB_ServerInterface {
public:
    explicit TPcbServerModule(IClient* client);
    ~TPcbServerModule() override;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }

    // The server of the process (nullptr when none runs).
    static TPcbServerModule* Instance();
    // The document of a board, or nullptr.
    TPcbDocument* DocumentOf(const PcbBoard* board) const;
    // The board of the document a host document interface stands for.
    PcbBoard* BoardOfDocument(IServerDocument* document) const;
    // The vector is a copy made for the caller, but its pointers carry no reference: use them
    // while the documents are open and do not store them.
    std::vector<TPcbDocument*> PcbDocuments() const;
    // Stores the plain pointer without taking a reference, so touching a document does not keep it
    // alive. Passing nullptr clears the mark.
    void Touch(TPcbDocument* document) { lastTouched_ = document; }
    TPcbDocument* LastTouched() const;

    // IPCB_ServerInterface
    HRESULT GetCurrentPCBBoard(IPCB_Board*& board) override;
    HRESULT GetCurrentPCBLibrary(IPCB_Library*& library) override;
    HRESULT GetPCBBoardByPath(const WideString& path, IPCB_Board*& board) override;
    HRESULT GetPCBLibraryByPath(const WideString& path, IPCB_Library*& library) override;
    HRESULT PCBObjectFactory(uint8_t kind, uint8_t dimensionKind, int32_t mode, IPCB_Primitive*& object) override;
    HRESULT PCBClassFactoryByClassMember(int32_t memberKind, IPCB_ObjectClass*& objectClass) override;
    HRESULT DestroyPCBObject(IPCB_Primitive* object) override;
    HRESULT PCBRuleFactory(int32_t ruleKind, IPCB_Rule*& rule) override;
    HRESULT PreProcess() override;
    HRESULT PostProcess() override;
    HRESULT CreatePointList(int32_t count, IPCB_PointList*& points) override;
    HRESULT CreateContour(IPCB_Contour*& contour) override;
    HRESULT CreateGeometricPolygon(IPCB_GeometricPolygon*& shape) override;
    HRESULT DestroyGeometricPolygon(IPCB_GeometricPolygon* shape) override;
    HRESULT PrimitiveOutline(IPCB_Primitive* object, uint8_t legacyLayer, TCoord expansion,
                             IPCB_GeometricPolygon*& shape) override;
    HRESULT InterfaceOfHandle(TPCBHandle handle, REFIID iid, void*& object, bool& found) override;
    HRESULT SendMessage(int32_t source, int32_t destination, int32_t code, int32_t data) override;
    HRESULT GetSystemOption(const WideString& name, bool& on) override;
    HRESULT SetSystemOption(const WideString& name, bool on) override;
    HRESULT GetLayerColour(TV7_Layer layer, uint32_t& colour) override;
    HRESULT SetLayerColour(TV7_Layer layer, uint32_t colour) override;
    HRESULT CheckScopeExpression(const WideString& expression, bool& valid, WideString& names) override;

    int32_t ProcessingDepth() const { return processing_; }

protected:
    // Returned as a ComPtr, so the reference to the new document travels with the result and is
    // let go if the caller drops it.
    ComPtr<IServerDocument> NewDocument(const WideString& kind, const WideString& fileName) override;

private:
    void RegisterProcesses();
    PcbBoard* LibraryOfContext(IUnknown* context) const;

    TPcbDocument* lastTouched_ = nullptr;
    int32_t processing_ = 0;
    // An option that was never set has no entry. Look names up with find: operator[] would add a
    // missing one as false.
    std::map<WideString, bool> systemOptions_;
    // Here too a missing layer has no entry, and reading it with operator[] would store colour 0
    // for it.
    std::map<uint32_t, uint32_t> layerColours_;
    // An object's making a test asked to fail (QUORIN_PCB_FAIL_CALL, see host::CallFault).
    host::CallFault fault_{"QUORIN_PCB_FAIL_CALL"};
};

}  // namespace qelpcb
