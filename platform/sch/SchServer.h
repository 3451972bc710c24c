// The host's schematic server "SCH": its documents (sheets "SCH" and
// libraries "SCHLIB") and the ISch_ServerInterface the plug-ins reach
// through the server module.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "HostDocument.h"
#include "HostDocumentIndex.h"
#include "HostServerModule.h"
#include "SchObject.h"

namespace sch {

class SchServerModule;

// A sheet or library as the host keeps it: the server document that the
// client opens, shows and saves, with the schematic document inside.
class SchServerDocument : public host::HostDocument, public host::IHostDocumentDump {
public:
    SchServerDocument(SchServerModule* module, const WideString& kind, const WideString& fileName);
    ~SchServerDocument() override;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }

    HRESULT SetFileName(const WideString& path) override;
    HRESULT LoadFromFile(const WideString& path) override;
    HRESULT SaveToFile(const WideString& path) override;
    HRESULT DumpToText(std::string& text) override;

    TSchObject* Schematic() const { return doc_.get(); }
    bool IsLibrary() const { return doc_->Kind() == eSchLibrary; }
    void DetachSchModule() { schModule_ = nullptr; }

private:
    SchServerModule* schModule_;  // the module owns its documents
    ComPtr<TSchObject> doc_;
};

class SchServerModule : public host::HostServerModule, public ISch_ServerInterface, public ISch_ServerMessages {
public:
    explicit SchServerModule(IClient* client);
    ~SchServerModule() override;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }

    // ISch_ServerInterface
    HRESULT GetState_SchPreferences(ISch_Preferences*& value) override;
    HRESULT SchObjectFactory(int32_t objectKind, int32_t creationMode, ISch_BasicContainer*& object) override;
    HRESULT DestroySchObject(ISch_BasicContainer* object) override;
    HRESULT GetSchDocumentByPath(const WideString& path, ISch_Document*& document) override;
    HRESULT GetCurrentSchDocument(ISch_Document*& document) override;
    HRESULT GetState_SchFontManager(ISch_FontManager*& value) override;
    HRESULT LoadComponentFromLibrary(const WideString& libraryPath, const WideString& libReference,
                                     ISch_Component*& component) override;
    HRESULT GetSchObjectFromHandle(TSchObjectHandle handle, ISch_BasicContainer*& object) override;
    HRESULT MeasureText(const WideString& text, int32_t fontId, int32_t& width, int32_t& height) override;

    // ISch_ServerMessages
    HRESULT ProcessServerMessage(int32_t code) override;
    HRESULT GetServerMessageCount(int32_t& count) override;
    HRESULT GetServerMessage(int32_t index, int32_t& code) override;

    const std::shared_ptr<SchContext>& Context() const { return context_; }
    void Forget(SchServerDocument* document);
    void Renamed(SchServerDocument* document, const WideString& path) { byName_.Rename(document, path); }
    // The open document of a path (exact, else ignoring case), or nullptr.
    SchServerDocument* FindDocument(const WideString& path) const;
    // The document of the view that has the focus (or of the view given), nullptr when none is ours.
    SchServerDocument* CurrentDocument(IUnknown* context) const;

protected:
    ComPtr<IServerDocument> NewDocument(const WideString& kind, const WideString& fileName) override;

private:
    void DeleteComponentFromLibrary(IUnknown* context, char* parameters, int32_t bufferSize);
    void Zoom(IUnknown* context, char* parameters, int32_t bufferSize);

    IClient* client_;  // not counted: the host outlives its servers
    std::shared_ptr<SchContext> context_;
    std::vector<SchServerDocument*> documents_;
    host::DocumentIndex<SchServerDocument> byName_;  // documents_ by file name
    std::vector<int32_t> serverMessages_;
};

// The host's messages, when a host runs.
void NoteToHost(const std::string& message);

}  // namespace sch
