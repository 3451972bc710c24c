/*
 * Puts interfaces over the plug-in's file objects and their naming examples, so that other modules
 * can use them without knowing the classes. An adapter fetches its object at each call and works
 * inside Guarded, and getters clear their output first, so a failed call leaves it empty.
 * MapYZANFileAdapters ties each class to its adapter and has to run before the object manager is
 * asked for these interfaces. Objects handed out by Clone come back through DestroyYZANFileObject.
 */
#include "YZANFileAdapters.h"

#include "YZANAdapters.h"
#include "YZANFileObjects.h"

namespace {

class TPCBExampleAdapter : public TAdapterObject, public IYZANImporter_PCBExample {
public:
    using TAdapterObject::TAdapterObject;
    QUORIN_ADAPTER_INTERFACES(TAdapterObject, IYZANImporter_PCBExample)

    HRESULT GetComponentName(WideString& name) override { return Text(name, &TPCBExample::ComponentName); }
    HRESULT GetPatternName(WideString& name) override { return Text(name, &TPCBExample::PatternName); }
    HRESULT GetPatternGraphics(WideString& name) override { return Text(name, &TPCBExample::PatternGraphics); }

private:
    // The member pointer picks the field, so the three getters share one clearing and one guard.
    HRESULT Text(WideString& text, AnsiString TPCBExample::*field) {
        text.clear();
        return Guarded([&] { text = AnsiToWide(ObjectAs<TPCBExample>()->*field); });
    }
};

// Has setters where the pattern example has none: a library's analysis passes these interfaces to
// the schematic loader, which fills in the examples it finds.
class TSCHExampleAdapter : public TAdapterObject, public IYZANImporter_SCHExample {
public:
    using TAdapterObject::TAdapterObject;
    QUORIN_ADAPTER_INTERFACES(TAdapterObject, IYZANImporter_SCHExample)

    HRESULT GetComponentName(WideString& name) override { return Get(name, &TSCHExample::ComponentName); }
    HRESULT GetSymbolNames(WideString& names) override { return Get(names, &TSCHExample::SymbolNames); }
    HRESULT GetNewComponentName(WideString& name) override { return Get(name, &TSCHExample::NewComponentName); }
    HRESULT SetComponentName(const WideString& name) override { return Set(name, &TSCHExample::ComponentName); }
    HRESULT SetSymbolNames(const WideString& names) override { return Set(names, &TSCHExample::SymbolNames); }
    HRESULT SetNewComponentName(const WideString& name) override {
        return Set(name, &TSCHExample::NewComponentName);
    }

private:
    HRESULT Get(WideString& text, AnsiString TSCHExample::*field) {
        text.clear();
        return Guarded([&] { text = AnsiToWide(ObjectAs<TSCHExample>()->*field); });
    }
    HRESULT Set(const WideString& text, AnsiString TSCHExample::*field) {
        return Guarded([&] { ObjectAs<TSCHExample>()->*field = WideToAnsiString(text); });
    }
};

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
        // ItemCount analyses the file first, so the first call may read and parse it, and may fail
        // for that reason.
        return Guarded([&] { count = File()->ItemCount(); });
    }
    HRESULT GetItem(int32_t index, WideString& name) override {
        // An index outside the list gives an empty name, not a failure.
        return Text(name, [&](TYZANAsciiFile* f) { return f->GetItem(index); });
    }
    HRESULT GetImporterOption(IYZANImporter_ImporterOption*& option) override {
        option = nullptr;
        // The options are the file object's own member, not a copy, so they are the ones its
        // import will use.
        return Guarded([&] { YZANObjectManager().GetInterface(&File()->ImporterOptions, option); });
    }
    // An absent example answers an empty interface.
    HRESULT GetExample1(IYZANImporter_PCBExample*& example) override { return Example(0, example); }
    HRESULT GetExample2(IYZANImporter_PCBExample*& example) override { return Example(1, example); }
    HRESULT GetExample3(IYZANImporter_PCBExample*& example) override { return Example(2, example); }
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
            // The clone is let go only once an interface to it exists; otherwise the unique_ptr
            // frees it and file stays null. After that the holder of the interface has to return
            // it through DestroyYZANFileObject.
            if (YZANObjectManager().GetInterface(clone.get(), file)) clone.release();
        });
    }
    HRESULT GetObject(void*& object) override {
        object = nullptr;
        // The pointer has to be stored as a TYZANAsciiFile*, since DestroyYZANFileObject casts the
        // void* back to exactly that type. Ownership does not pass to the caller.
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
    HRESULT Example(int slot, IYZANImporter_PCBExample*& example) {
        example = nullptr;
        // The slot is read as it stands and no analysis is started, so the examples have to be
        // filled beforehand. Slots run from 0 to 2.
        return Guarded([&] { YZANObjectManager().GetInterface(File()->Examples[slot].get(), example); });
    }
    // The file's layer map as IYZANLayerMap.
    template <class F>
    HRESULT LayerMapOf(IUnknown*& map) {
        map = nullptr;
        return Guarded([&] {
            // The layer map implements the interface itself, so no adapter is needed; AddRef
            // provides the reference that the caller releases.
            IYZANLayerMap* intf = &ObjectAs<F>()->LayerMap;
            intf->AddRef();
            map = intf;
        });
    }
};

using TNetlistFileAdapter = TAsciiFileAdapterT<IYZANImporter_NetlistFile>;

// Board and library files also answer IYZANImporter_LayerMapFile; a netlist uses the plain
// template and does not.
class TPCBFileAdapter : public TAsciiFileAdapterT<IYZANImporter_PCBFile> {
public:
    using TAsciiFileAdapterT::TAsciiFileAdapterT;
    QUORIN_ADAPTER_INTERFACES(TAsciiFileAdapterT<IYZANImporter_PCBFile>, IYZANImporter_LayerMapFile)
    HRESULT GetLayerMap(IUnknown*& map) override { return LayerMapOf<TYZANPCBDesignFile>(map); }
};

class TLIAFileAdapter : public TAsciiFileAdapterT<IYZANImporter_LIAFile> {
public:
    using TAsciiFileAdapterT::TAsciiFileAdapterT;
    QUORIN_ADAPTER_INTERFACES(TAsciiFileAdapterT<IYZANImporter_LIAFile>, IYZANImporter_LayerMapFile)
    HRESULT GetLayerMap(IUnknown*& map) override { return LayerMapOf<TYZANLibraryFile>(map); }
    // The symbol examples the schematic loader found; an absent one answers
    // an empty interface.
    HRESULT GetSCHExample1(IYZANImporter_SCHExample*& example) override { return SCHExample(0, example); }
    HRESULT GetSCHExample2(IYZANImporter_SCHExample*& example) override { return SCHExample(1, example); }
    HRESULT GetSCHExample3(IYZANImporter_SCHExample*& example) override { return SCHExample(2, example); }
    HRESULT ResetAnalysis() override {
        return Guarded([&] { File()->ResetAnalysis(); });
    }

private:
    HRESULT SCHExample(int slot, IYZANImporter_SCHExample*& example) {
        example = nullptr;
        return Guarded(
            [&] { YZANObjectManager().GetInterface(ObjectAs<TYZANLibraryFile>()->SCHExamples[slot].get(), example); });
    }
};

}  // namespace

// Covers both example classes and the three file classes that CreateYZANFileObject can make. A
// further file class needs its own line here to get an adapter.
void MapYZANFileAdapters() {
    TMappedAdaptedObjectManager& manager = YZANObjectManager();
    manager.Map<TPCBExample, TPCBExampleAdapter>();
    manager.Map<TSCHExample, TSCHExampleAdapter>();
    manager.Map<TYZANPCBDesignFile, TPCBFileAdapter>();
    manager.Map<TYZANNetListFile, TNetlistFileAdapter>();
    manager.Map<TYZANLibraryFile, TLIAFileAdapter>();
}

void DestroyYZANFileObject(IYZANImporter_AsciiFile*& file) {
    if (!file) return;
    IYZANImporter_AsciiFile* held = file;
    // The caller's pointer is cleared before anything is freed, so it never refers to a deleted
    // object.
    file = nullptr;
    void* object = nullptr;
    // The adapter has to outlive the object it is detached from, so the held reference is released
    // last. If GetObject fails, nothing is deleted but the reference is still given back.
    if (SUCCEEDED(held->GetObject(object))) delete static_cast<TYZANAsciiFile*>(object);  // detaches the adapter
    held->Release();
}
