// The adapters of the netlist structure: each node kind answers its
// interface and those of its bases; sub-objects found by index or name come
// back as their interfaces, an empty one when there is none.
#include "RT_Importer_YZAN.h"
#include "YZANAdapters.h"
#include "YZANFileStructure.h"

namespace {

// I is the node's interface, O its data class; Bases are the interfaces I
// derives from, which the adapter answers too.
template <class I, class O, class... Bases>
class TNodeAdapterT : public TAdapterObject, public I {
public:
    using TAdapterObject::TAdapterObject;
    QUORIN_ADAPTER_INTERFACES(TAdapterObject, I, Bases...)

    HRESULT GetObject(void*& object) override {
        // Cleared before the guarded part, so that a lambda that throws leaves the caller with
        // null and not with the pointer it came in with. Get, Text and Sub keep the same order.
        object = nullptr;
        return Guarded([&] { object = Node(); });
    }

protected:
    // The adapted object seen as its data class. O has to agree with the class this adapter is
    // mapped to in MapFileStructureAdapters.
    O* Node() const { return ObjectAs<O>(); }
    // Reads a plain value through f. The result starts as V(), so a count reads 0 when f throws
    // before it answers.
    template <class V, class F>
    HRESULT Get(V& value, F f) {
        value = V();
        return Guarded([&] { value = f(Node()); });
    }
    // Reads a narrow string through f and hands it out as wide text. The lambdas return the string
    // by value, so the copy lives until the conversion is done.
    template <class F>
    HRESULT Text(WideString& text, F f) {
        text.clear();
        return Guarded([&] { text = AnsiToWide(f(Node())); });
    }
    // Turns a sub-object into its interface: f picks the data object and the manager supplies the
    // interface of the type that T asks for. f may answer null, for an index outside a list or a
    // name that is not there, and that null goes to GetInterface as it is.
    template <class T, class F>
    HRESULT Sub(T*& intf, F f) {
        intf = nullptr;
        return Guarded([&] { YZANObjectManager().GetInterface(f(Node()), intf); });
    }
};

// Adds the source line for the data classes that derive from TFileNode. TAsciiFileStructure
// derives from TBasicObject directly and has no SourceLine, so its adapter is built on
// TNodeAdapterT instead.
template <class I, class O>
class TFileNodeAdapterT : public TNodeAdapterT<I, O, IYZANImporter_FileNode, IYZANImporter_BasicObject> {
public:
    using TNodeAdapterT<I, O, IYZANImporter_FileNode, IYZANImporter_BasicObject>::TNodeAdapterT;
    HRESULT GetSourceLine(int32_t& line) override {
        // The base depends on the template arguments, so Get is found only through this->. The
        // adapters below derive from a concrete base and can call Get, Text and Sub plainly.
        return this->Get(line, [](O* o) { return o->SourceLine; });
    }
};

class TAttrAdapter : public TFileNodeAdapterT<IYZANImporter_Attr, TFileNode_Attr> {
public:
    using TFileNodeAdapterT::TFileNodeAdapterT;
    HRESULT GetName(WideString& v) override { return Text(v, [](auto* o) { return o->Name; }); }
    HRESULT GetValue(WideString& v) override { return Text(v, [](auto* o) { return o->Value; }); }
};

class TCompInstAdapter : public TFileNodeAdapterT<IYZANImporter_CompInst, TFileNode_CompInst> {
public:
    using TFileNodeAdapterT::TFileNodeAdapterT;
    HRESULT GetName(WideString& v) override { return Text(v, [](auto* o) { return o->Name; }); }
    HRESULT GetOriginalName(WideString& v) override { return Text(v, [](auto* o) { return o->OriginalName; }); }
    HRESULT GetValue(WideString& v) override { return Text(v, [](auto* o) { return o->CompValue; }); }
    HRESULT GetAttrCount(int32_t& v) override { return Get(v, [](auto* o) { return o->Attrs.Count(); }); }
    // The index needs no check here, because Item answers null outside the list: with 3
    // attributes, 0 to 2 give one, and -1 or 3 give null.
    HRESULT GetAttr(int32_t i, IYZANImporter_Attr*& a) override { return Sub(a, [&](auto* o) { return o->Attrs.Item(i); }); }
    HRESULT FindAttr(const WideString& n, IYZANImporter_Attr*& a) override {
        // The wide name is converted first, since the lists hold narrow names; Find then compares
        // without regard to case.
        return Sub(a, [&](auto* o) { return o->Attrs.Find(WideToAnsiString(n)); });
    }
};

class TNodeAdapter : public TFileNodeAdapterT<IYZANImporter_Node, TFileNode_Node> {
public:
    using TFileNodeAdapterT::TFileNodeAdapterT;
    HRESULT GetComponent(WideString& v) override { return Text(v, [](auto* o) { return o->Component; }); }
    HRESULT GetPin(WideString& v) override { return Text(v, [](auto* o) { return o->Pin; }); }
};

class TNetAdapter : public TFileNodeAdapterT<IYZANImporter_Net, TFileNode_Net> {
public:
    using TFileNodeAdapterT::TFileNodeAdapterT;
    HRESULT GetName(WideString& v) override { return Text(v, [](auto* o) { return o->Name; }); }
    // Counts repeated nodes too, since a net keeps its duplicates.
    HRESULT GetNodeCount(int32_t& v) override { return Get(v, [](auto* o) { return o->NodeCount(); }); }
    // This Node(i) is the net's own method, called on the data object; it is not the adapter's
    // Node(), which Sub uses to reach that object.
    HRESULT GetNode(int32_t i, IYZANImporter_Node*& n) override { return Sub(n, [&](auto* o) { return o->Node(i); }); }
    HRESULT GetAttrCount(int32_t& v) override { return Get(v, [](auto* o) { return o->Attrs.Count(); }); }
    HRESULT GetAttr(int32_t i, IYZANImporter_Attr*& a) override { return Sub(a, [&](auto* o) { return o->Attrs.Item(i); }); }
};

class TNetClassAdapter : public TFileNodeAdapterT<IYZANImporter_NetClass, TFileNode_NetClass> {
public:
    using TFileNodeAdapterT::TFileNodeAdapterT;
    HRESULT GetName(WideString& v) override { return Text(v, [](auto* o) { return o->Name; }); }
    HRESULT GetNetCount(int32_t& v) override { return Get(v, [](auto* o) { return o->NetCount(); }); }
    // An index outside the list gives an empty text, not an error, because NetName answers an
    // empty string there.
    HRESULT GetNetName(int32_t i, WideString& v) override { return Text(v, [&](auto* o) { return o->NetName(i); }); }
};

class TNetlistAdapter : public TFileNodeAdapterT<IYZANImporter_Netlist, TFileNode_Netlist> {
public:
    using TFileNodeAdapterT::TFileNodeAdapterT;
    HRESULT GetCompInstCount(int32_t& v) override { return Get(v, [](auto* o) { return o->CompInsts.Count(); }); }
    HRESULT GetCompInst(int32_t i, IYZANImporter_CompInst*& c) override {
        return Sub(c, [&](auto* o) { return o->CompInsts.Item(i); });
    }
    HRESULT GetNetCount(int32_t& v) override { return Get(v, [](auto* o) { return o->Nets.Count(); }); }
    HRESULT GetNet(int32_t i, IYZANImporter_Net*& n) override { return Sub(n, [&](auto* o) { return o->Nets.Item(i); }); }
    HRESULT GetNetClassCount(int32_t& v) override { return Get(v, [](auto* o) { return o->NetClasses.Count(); }); }
    HRESULT GetNetClass(int32_t i, IYZANImporter_NetClass*& c) override {
        return Sub(c, [&](auto* o) { return o->NetClasses.Item(i); });
    }
    HRESULT FindCompInst(const WideString& n, IYZANImporter_CompInst*& c) override {
        return Sub(c, [&](auto* o) { return o->CompInsts.Find(WideToAnsiString(n)); });
    }
    HRESULT FindNet(const WideString& n, IYZANImporter_Net*& net) override {
        return Sub(net, [&](auto* o) { return o->Nets.Find(WideToAnsiString(n)); });
    }
    HRESULT FindNetClass(const WideString& n, IYZANImporter_NetClass*& c) override {
        return Sub(c, [&](auto* o) { return o->NetClasses.Find(WideToAnsiString(n)); });
    }
};

class TAsciiFileStructureAdapter
    : public TNodeAdapterT<IYZANImporter_AsciiFileStructure, TAsciiFileStructure, IYZANImporter_BasicObject> {
public:
    using TNodeAdapterT::TNodeAdapterT;
    // Only lends the pointer: the structure's unique_ptr still owns the netlist. It is null when
    // the file had none.
    HRESULT GetNetlist(IYZANImporter_Netlist*& n) override { return Sub(n, [](auto* o) { return o->Netlist.get(); }); }
};

}  // namespace

// Pairs each concrete data class with its adapter in the same manager that Sub asks for
// interfaces, so the pairs must be in place before sub-objects are fetched. A new node class needs
// a line here besides its adapter; the bases TBasicObject and TFileNode have none.
void MapFileStructureAdapters() {
    TMappedAdaptedObjectManager& manager = YZANObjectManager();
    manager.Map<TFileNode_Attr, TAttrAdapter>();
    manager.Map<TFileNode_CompInst, TCompInstAdapter>();
    manager.Map<TFileNode_Node, TNodeAdapter>();
    manager.Map<TFileNode_Net, TNetAdapter>();
    manager.Map<TFileNode_NetClass, TNetClassAdapter>();
    manager.Map<TFileNode_Netlist, TNetlistAdapter>();
    manager.Map<TAsciiFileStructure, TAsciiFileStructureAdapter>();
}
