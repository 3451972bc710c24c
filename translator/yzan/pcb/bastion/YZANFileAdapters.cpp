#include "YZANFileAdapters.h"

#include "YZANAdapters.h"
#include "YZANFileObjects.h"

namespace {

template <class I>
class TAsciiFileAdapterT : public TAdapterObject, public I {
public:
    using TAdapterObject::TAdapterObject;
    QUORIN_ADAPTER_INTERFACES(TAdapterObject, I, IYZANImporter_AsciiFile)

    HRESULT GetFileName(WideString& name) override { return Text(name, [](TYZANAsciiFile* f) { return f->FileName; }); }
    HRESULT GetDocumentKind(uint8_t& kind) override {
        kind = 0;
        return Guarded([&] { kind = File()->DocKind; });
    }
    HRESULT GetItemCount(int32_t& count) override {
        count = 0;
        return Guarded([&] { count = File()->ItemCount(); });
    }
    HRESULT GetItem(int32_t index, WideString& name) override {
        return Text(name, [&](TYZANAsciiFile* f) { return f->GetItem(index); });
    }
    HRESULT GetImporterOption(IYZANImporter_ImporterOption*& option) override {
        option = nullptr;
        return Guarded([&] { YZANObjectManager().GetInterface(&File()->ImporterOptions, option); });
    }
    // The naming examples come with the example finders of the models; until
    // a file has them the answer is an empty interface.
    HRESULT GetExample1(IYZANImporter_PCBExample*& example) override { return NoExample(example); }
    HRESULT GetExample2(IYZANImporter_PCBExample*& example) override { return NoExample(example); }
    HRESULT GetExample3(IYZANImporter_PCBExample*& example) override { return NoExample(example); }
    HRESULT Analyze(IHandler_Status* status) override {
        return Guarded([&] { File()->Analyze(status); });
    }
    HRESULT Import(IHandler_Status* status, IYZANImporter_LogSection* logSection, const WideString& folder,
                   IProject* project) override {
        return Guarded([&] { File()->Import(status, logSection, WideToAnsiString(folder), project); });
    }
    HRESULT Clone(IYZANImporter_AsciiFile*& file) override {
        file = nullptr;
        return Guarded([&] {
            std::unique_ptr<TYZANAsciiFile> clone = File()->Clone();
            if (YZANObjectManager().GetInterface(clone.get(), file)) clone.release();
        });
    }
    HRESULT GetObject(void*& object) override {
        object = nullptr;
        return Guarded([&] { object = File(); });
    }
    HRESULT GetAsciiFileName(WideString& name) override {
        return Text(name, [](TYZANAsciiFile* f) { return f->GetAsciiFileName(); });
    }

protected:
    TYZANAsciiFile* File() const { return ObjectAs<TYZANAsciiFile>(); }
    template <class F>
    HRESULT Text(WideString& text, F f) {
        text.clear();
        return Guarded([&] { text = AnsiToWide(f(File())); });
    }
    template <class T>
    HRESULT NoExample(T*& example) {
        example = nullptr;
        return Guarded([] {});
    }
};

using TAsciiFileAdapter = TAsciiFileAdapterT<IYZANImporter_AsciiFile>;

class TLIAFileAdapter : public TAsciiFileAdapterT<IYZANImporter_LIAFile> {
public:
    using TAsciiFileAdapterT::TAsciiFileAdapterT;
    // The layer map of a library comes with the Y-ZAN layer-map unit; until
    // then a library offers none.
    HRESULT GetLayerMap(IUnknown*& map) override { return NoExample(map); }
    // Symbol examples come from the schematic loader, which is not bound.
    HRESULT GetSCHExample1(IYZANImporter_SCHExample*& example) override { return NoExample(example); }
    HRESULT GetSCHExample2(IYZANImporter_SCHExample*& example) override { return NoExample(example); }
    HRESULT GetSCHExample3(IYZANImporter_SCHExample*& example) override { return NoExample(example); }
    HRESULT ResetAnalysis() override {
        return Guarded([&] { File()->ResetAnalysis(); });
    }
};

}  // namespace

void MapYZANFileAdapters() {
    TMappedAdaptedObjectManager& manager = YZANObjectManager();
    manager.Map<TYZANPCBDesignFile, TAsciiFileAdapter>();
    manager.Map<TYZANNetListFile, TAsciiFileAdapter>();
    manager.Map<TYZANLibraryFile, TLIAFileAdapter>();
}

void DestroyYZANFileObject(IYZANImporter_AsciiFile*& file) {
    if (!file) return;
    IYZANImporter_AsciiFile* held = file;
    file = nullptr;
    void* object = nullptr;
    if (SUCCEEDED(held->GetObject(object))) delete static_cast<TYZANAsciiFile*>(object);  // detaches the adapter
    held->Release();
}
