// A workspace library in the place of the host's, for the runtime's tests:
// "GetWorkspace" hands out one workspace object.
#include "RT_Startup.h"
#include "RT_Workspace.h"

namespace {

class TStubWorkspace final : public IWorkspace, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(IWorkspace, IDMObject)
    HRESULT GetProjectByPath(const WideString&, IProject*& project) override {
        // The four project calls answer S_OK with nil, so a caller must test the pointer too:
        // success alone does not mean that there is a project.
        project = nullptr;
        return S_OK;
    }
    HRESULT OpenProjectByPath(const WideString&, int32_t, IProject*& project) override {
        project = nullptr;
        return S_OK;
    }
    HRESULT GetFreeDocumentsProject(IProject*& project) override {
        project = nullptr;
        return S_OK;
    }
    HRESULT GetFocusedProject(IProject*& project) override {
        project = nullptr;
        return S_OK;
    }
    HRESULT GetSpecialDocumentPath(const WideString& name, WideString& path) override {
        // The name is appended as it comes, so "Templates" gives "/workspace/Templates" and an
        // empty name gives "/workspace/".
        path = u"/workspace/" + name;
        return S_OK;
    }
    HRESULT GetMessagesManager(IMessagesManager*& manager) override {
        manager = nullptr;
        return S_OK;
    }
};

// Held through a plain pointer, so that Start makes the workspace and Stop drops this reference,
// at no other moment of loading or unloading.
ComPtr<TStubWorkspace>* gWorkspace = nullptr;

void Start() { gWorkspace = new ComPtr<TStubWorkspace>(new TStubWorkspace); }
void Stop() {
    delete gWorkspace;
    gWorkspace = nullptr;
}

}  // namespace

QUORIN_LIBRARY_STARTUP(Start, Stop)

QUORIN_EXPORT void GetWorkspace(IWorkspace** workspace) {
    // Before Start, after Stop or with a null argument the caller's variable stays untouched.
    // Otherwise the caller gets a reference of its own and has to release it.
    if (gWorkspace && workspace) {
        *workspace = gWorkspace->get();
        (*workspace)->AddRef();
    }
}
