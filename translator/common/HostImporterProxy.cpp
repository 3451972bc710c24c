/*
 * Wraps an importer controller obtained from a library loaded at run time. The constructor loads
 * the library, asks its entry point for the controller and copies the name, description and
 * document kinds into the base class; the other methods pass their calls on. InnerController may
 * be null for the object's whole life, so every forwarding method tests it first.
 */
#include "HostImporterProxy.h"

#include "DynLib.h"
#include "RT_ImportHostServices.h"
#include "WinFiles.h"

namespace {

AnsiString HearthPath() {
    const AnsiString path = GetHostSystemFolder() + "Hearth.dll";
    // The library's file name may differ in letter case on disk.
    const AnsiString found = FindFileNoCase(path);
    // Without a match the plain path goes back, leaving it to the load to fail.
    return found.empty() ? path : found;
}

}  // namespace

THostImporterProxy::THostImporterProxy(const THostImporterProxyStrings& strings)
    : TImporterController(strings.FallbackName, strings.FallbackDescription) {
    ModuleHandle = LoadLibrary(HearthPath());
    // This return and the two below leave InnerController null and the fallback name in place; a
    // module already loaded stays held until the destructor.
    if (!ModuleHandle) return;
    auto entry = reinterpret_cast<TGetImporterController>(GetProcAddress(ModuleHandle, strings.EntryPoint));
    if (!entry) return;
    IImporterController* raw = nullptr;
    entry(&raw);
    InnerController = ComPtr<IImporterController>::attach(raw);
    if (!InnerController) return;
    try {
        WideString description, name;
        OleCheck(InnerController->GetDescription(description));
        OleCheck(InnerController->GetName(name));
        Name = WideToAnsiString(name);
        Description = WideToAnsiString(description);
        int32_t count = 0;
        OleCheck(InnerController->GetDocKindCount(count));
        for (int32_t i = 0; i < count; ++i) {
            WideString kind, kindDescription;
            OleCheck(InnerController->GetDocKindDescription(i, kindDescription));
            OleCheck(InnerController->GetDocKind(i, kind));
            AddDocKind(WideToAnsiString(kind), WideToAnsiString(kindDescription));
        }
    } catch (...) {
        // The destructor does not run when a constructor throws, so the clean-up happens here. The
        // controller goes first, because its release runs code inside the library that FreeLibrary
        // may unload.
        InnerController = nullptr;
        FreeLibrary(ModuleHandle);
        ModuleHandle = nullptr;
        throw;
    }
}

THostImporterProxy::~THostImporterProxy() {
    InnerController = nullptr;
    if (ModuleHandle) FreeLibrary(ModuleHandle);
}

HRESULT THostImporterProxy::GetDocKindOfFile(const WideString& fileName, WideString& kind) {
    kind.clear();
    return SafeCall([&] {
        if (InnerController) OleCheck(InnerController->GetDocKindOfFile(fileName, kind));
    });
}

HRESULT THostImporterProxy::CanImportFile(const WideString& fileName, bool& result) {
    // Set before the call, so that without an inner controller the answer is a plain false; the
    // kind and the minimum size get their empty values the same way.
    result = false;
    return SafeCall([&] {
        if (InnerController) OleCheck(InnerController->CanImportFile(fileName, result));
    });
}

HRESULT THostImporterProxy::ImportFile(const WideString& fileName) {
    return SafeCall([&] {
        if (InnerController) OleCheck(InnerController->ImportFile(fileName));
    });
}

HRESULT THostImporterProxy::GetMinimumSize(int32_t& width, int32_t& height) {
    width = height = 0;
    return SafeCall([&] {
        if (InnerController) OleCheck(InnerController->GetMinimumSize(width, height));
    });
}

HRESULT THostImporterProxy::RunWizard(int32_t mode, int32_t left, int32_t top, int32_t width, int32_t height) {
    return SafeCall([&] {
        if (InnerController) OleCheck(InnerController->RunWizard(mode, left, top, width, height));
    });
}

void StopHostImporterProxy() { SetImporterController(nullptr); }
