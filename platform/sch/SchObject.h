// One schematic object of the server's store: a kind, its properties and
// the objects it holds. One class answers every schematic interface; which
// of them an object offers depends on its kind (SchKinds).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "HostErrors.h"
#include "SchContext.h"
#include "SchKinds.h"
#include "SchProperties.h"

namespace sch {

class TSchObject final : public ISch_BusEntry,
                         public ISch_RoundRectangle,
                         public ISch_Image,
                         public ISch_TextFrame,
                         public ISch_EllipticalArc,
                         public ISch_Pie,
                         public ISch_Ellipse,
                         public ISch_Bezier,
                         public ISch_Bus,
                         public ISch_Junction,
                         public ISch_Symbol,
                         public ISch_NoERC,
                         public ISch_Designator,
                         public ISch_SheetName,
                         public ISch_SheetFileName,
                         public ISch_NetLabel,
                         public ISch_CrossSheetConnector,
                         public ISch_Pin,
                         public ISch_Port,
                         public ISch_SheetEntry,
                         public ISch_SheetSymbol,
                         public ISch_Template,
                         public ISch_Component,
                         public ISch_Implementation,
                         public ISch_Sheet,
                         public ISch_Lib,
                         public ComRefCount {
public:
    // A new free object of a known kind with its defaults and built-in
    // children (a component's designator and comment, a sheet symbol's
    // texts); nullptr for a kind the server does not make.
    static ComPtr<TSchObject> Create(const std::shared_ptr<SchContext>& context, int32_t kind);
    // The same without the built-in children (files bring their own).
    static ComPtr<TSchObject> CreateBare(const std::shared_ptr<SchContext>& context, int32_t kind);
    // The store's object behind an interface of one of its objects; nullptr
    // for anything else (another implementation, a destroyed object).
    static TSchObject* FromInterface(ISch_BasicContainer* object);
    // The live object of a handle; nullptr for anything else.
    static TSchObject* FromHandle(void* handle);
    ~TSchObject() override;

    // --- the store's own access
    int32_t Kind() const { return kind_; }
    const SchKindInfo& Info() const { return *info_; }
    bool Has(SchFace f) const { return info_->Has(f); }
    bool Destroyed() const { return destroyed_; }
    const std::shared_ptr<SchContext>& Context() const { return context_; }
    SchProps& Props() { return props_; }
    const SchProps& Props() const { return props_; }
    const std::vector<ComPtr<TSchObject>>& Children() const {
        if (!holding_) return NoChildren();
        if (holding_->holes) CloseHoles();
        return holding_->children;
    }
    TSchObject* Parent() const { return parent_; }
    void* Handle() { return static_cast<void*>(this); }
    // The object as one of its interfaces (it must offer it).
    void* FacePointer(SchFace face);
    ISch_BasicContainer* AsBasic() { return static_cast<ISch_BasicContainer*>(FacePointer(SchFace::BasicContainer)); }

    template <class T>
    T Get(SchProp prop) const {
        if (const SchValue* kept = props_.Find(prop))
            if (const T* v = std::get_if<T>(kept)) return *v;
        return T{};
    }
    int32_t Int(SchProp prop) const { return Get<int32_t>(prop); }
    TLocation Point(SchProp prop) const { return Get<TLocation>(prop); }

    // Appends (or inserts before index) a free child; throws when it cannot be held here.
    void AddChild(const ComPtr<TSchObject>& child);
    // Makes a child free again.
    void RemoveChild(TSchObject* child);
    // Gives a child about to be put in at that position of the list its place.
    void PlaceBefore(TSchObject* child, size_t at);
    // Takes the object out of its container, frees what it holds and marks it gone.
    void Destroy();
    // Empties a document for a fresh load.
    void ClearContent();
    ComPtr<TSchObject> Clone() const;

    // Documents.
    bool IsDocument() const { return kind_ == eSchSheet || kind_ == eSchLibrary; }
    TSchObject* Document();
    void SetDocumentName(const WideString& name) { documentName_ = std::make_unique<WideString>(name); }
    const WideString& DocumentName() const;
    TSchObject* CurrentComponent() const { return current_; }
    // The sheet in use: the custom values, or those of the sheet style.
    int32_t SheetWidth() const;
    int32_t SheetHeight() const;
    int32_t SheetXZones() const;
    int32_t SheetYZones() const;
    int32_t SheetMargin() const;
    void SetCurrentComponent(TSchObject* component);
    // Components: the designator and comment children (nullptr when gone).
    TSchObject* DesignatorObject() const;
    TSchObject* CommentObject() const;
    // Sheet symbols: their name and file-name children.
    TSchObject* ChildOfKind(int32_t kind) const;
    // Adds the built-in children a file left out.
    void CompleteBuiltInChildren();

    // Geometry, without the interface's checks. A point moved past the edge
    // of the coordinate range stops at the edge.
    void MoveBy(int64_t dx, int64_t dy);
    void RotateAbout(TLocation center, int32_t quarterTurns);
    void MirrorAbout(TLocation center);
    TCoordRect Bounds() const;
    bool HasBounds() const;

    // --- IUnknown
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }

    // --- ISch_BasicContainer
    HRESULT GetState_ObjectId(int32_t& value) override;
    HRESULT GetState_OwnerDocument(ISch_Document*& value) override;
    HRESULT GetState_Container(ISch_BasicContainer*& value) override;
    HRESULT AddSchObject(ISch_BasicContainer* object) override;
    HRESULT RemoveSchObject(ISch_BasicContainer* object) override;
    HRESULT SchIterator_Create(ISch_Iterator*& iterator) override;
    HRESULT SchIterator_Destroy(ISch_Iterator* iterator) override;
    HRESULT ObjectReference(TSchObjectHandle& handle) override;
    HRESULT Replicate(ISch_BasicContainer*& copy) override;

    // --- ISch_GraphicalObject
    HRESULT GetState_Location(TLocation& value) override;
    HRESULT SetState_Location(TLocation value) override;
    HRESULT MoveByXY(int32_t dx, int32_t dy) override;
    HRESULT MoveToXY(int32_t x, int32_t y) override;
    HRESULT RotateBy90(TLocation center, int32_t quarterTurns) override;
    HRESULT Mirror(TLocation center) override;
    HRESULT GetState_BoundingRectangle(TCoordRect& value) override;
    HRESULT GraphicallyInvalidate() override;

    // --- vertices
    HRESULT GetState_VerticesCount(int32_t& value) override;
    HRESULT SetState_VerticesCount(int32_t value) override;
    HRESULT GetState_Vertex(int32_t index, TLocation& vertex) override;
    HRESULT SetState_Vertex(int32_t index, TLocation vertex) override;

    // --- sheet symbols
    HRESULT GetState_SheetName(ISch_SheetName*& value) override;
    HRESULT GetState_SheetFileName(ISch_SheetFileName*& value) override;

    // --- components
    HRESULT GetState_SchDesignator(ISch_Designator*& value) override;
    HRESULT GetState_SchComment(ISch_Parameter*& value) override;
    HRESULT AddAlias(const WideString& alias) override;
    HRESULT GetState_AliasCount(int32_t& value) override;
    HRESULT GetState_Alias(int32_t index, WideString& alias) override;
    HRESULT UpdatePart() override;
    HRESULT CompletePart() override;
    HRESULT AddSchImplementation(ISch_Implementation*& implementation) override;

    // --- implementations
    HRESULT ClearAllDatafileLinks() override;
    HRESULT AddDataFileLink(const WideString& entityName, const WideString& location,
                            const WideString& fileKind) override;
    HRESULT GetState_DatafileLinkCount(int32_t& value) override;
    HRESULT GetState_DatafileLink(int32_t index, WideString& entityName, WideString& location,
                                  WideString& fileKind) override;
    HRESULT AddSchParameter(ISch_Parameter* parameter) override;
    HRESULT RefreshAfterFilling() override;
    HRESULT UpdateSheetSymbol() override;

    // --- documents
    HRESULT DocumentIterator_Create(ISch_Iterator*& iterator) override;
    HRESULT GetState_DocumentName(WideString& value) override;
    HRESULT GetState_SheetSizeX(int32_t& value) override;
    HRESULT GetState_SheetSizeY(int32_t& value) override;
    HRESULT GetState_SheetZonesX(int32_t& value) override;
    HRESULT GetState_SheetZonesY(int32_t& value) override;
    HRESULT GetState_SheetMarginWidth(int32_t& value) override;
    HRESULT UpdateDocumentProperties() override;

    // --- sheets
    HRESULT UpdateConnectivity() override;
    HRESULT GetState_WireConnections(IConnectionsArray*& value) override;
    HRESULT GetState_BusConnections(IConnectionsArray*& value) override;

    // --- libraries
    HRESULT AddSchComponent(ISch_Component* component) override;
    HRESULT RemoveSchComponent(ISch_Component* component) override;
    HRESULT GetState_Current_SchComponent(ISch_Component*& value) override;
    HRESULT SetState_Current_SchComponent(ISch_Component* value) override;
    HRESULT SchLibIterator_Create(ISch_Iterator*& iterator) override;
    HRESULT GetState_SchComponentByLibRef(const WideString& libReference, ISch_Component*& component) override;
    HRESULT GetState_ComponentCount(int32_t& value) override;
    HRESULT TransactionBegin() override;
    HRESULT TransactionEnd() override;

    // --- the properties that only keep their value
#define SCH_ACCESSORS_Special(Name, Cat)
#define SCH_ACCESSORS_Plain(Name, Cat)                                                    \
    HRESULT GetState_##Name(SchCpp<SchCat::Cat>& value) override {                       \
        return ReadProp(#Name, SchProp::Name, value);                                    \
    }                                                                                    \
    HRESULT SetState_##Name(SchArg<SchCpp<SchCat::Cat>> value) override {                \
        return WriteProp(#Name, SchProp::Name,                                           \
                         SchValue(std::in_place_type<SchCpp<SchCat::Cat>>, value));      \
    }
#define SCH_ACCESSORS(Name, Cat, Access) SCH_ACCESSORS_##Access(Name, Cat)
    SCH_PROPERTIES(SCH_ACCESSORS)
#undef SCH_ACCESSORS
#undef SCH_ACCESSORS_Plain
#undef SCH_ACCESSORS_Special

    // The objects the iterators walk at the first level: a library's
    // components, then what its current component holds; else the children.
    std::vector<TSchObject*> FirstLevel() const;

private:
    TSchObject(std::shared_ptr<SchContext> context, const SchKindInfo* info);

    // Runs f for an interface method: fails when the object was destroyed
    // (or a test asked this call to fail), and turns exceptions into the
    // failing result.
    template <class F>
    HRESULT Call(const char* where, F&& f) {
        return host::HostCall(where, [&] {
            CheckAlive();
            if (context_->fault.Fails(where)) throw host::HostFailure(std::string(where) + ": the call failed");
            f();
        });
    }
    void CheckAlive() const;
    void Require(SchFace face, const char* what) const;

    template <class T>
    HRESULT ReadProp(const char* name, SchProp prop, T& value) {
        return Call(name, [&] { value = Get<T>(prop); });
    }
    HRESULT WriteProp(const char* name, SchProp prop, SchValue value);
    void SetPropWithEffects(SchProp prop, SchValue value);

    HRESULT MakeIterator(ISch_Iterator*& iterator, bool componentsOnly);
    void SetLocationMovingContent(TLocation to);
    std::vector<TLocation>& VertexList();
    // The same to read: the kind's list is not copied (valid until the next change).
    const std::vector<TLocation>& ReadVertexList();
    void TransformPoints(const std::function<TLocation(TLocation)>& f);

    // What an object that holds others keeps for them (most hold nothing:
    // they keep none of it). A removal leaves an empty place (a hole),
    // taken out on the next read of the list, so that removing many objects
    // one after another does not move the rest each time.
    struct Holding {
        std::vector<ComPtr<TSchObject>> children;
        std::vector<uint64_t> placeOf;  // the place number of each entry, holes too
        uint64_t lastPlace = 0;         // of the last object
        uint32_t holes = 0;
        bool placesInOrder = true;      // whether placeOf still grows along the list
    };
    static const std::vector<ComPtr<TSchObject>>& NoChildren();
    Holding& Hold();
    // Takes the holes out of the list.
    void CloseHoles() const;
    // Empties the list, handing back what it held.
    std::vector<ComPtr<TSchObject>> TakeChildren();

    std::shared_ptr<SchContext> context_;
    const SchKindInfo* info_;
    int32_t kind_;
    int32_t transactionDepth_ = 0;  // documents
    SchProps props_;
    mutable std::unique_ptr<Holding> holding_;
    TSchObject* parent_ = nullptr;  // the container holds the counted reference
    // The object's place in its container's list as a number that grows
    // along the list (with room between for objects put in before others),
    // so that an object to remove is found by halving (a sheet of many
    // objects loses its junctions one by one).
    uint64_t place_ = 0;
    bool destroyed_ = false;
    TSchObject* current_ = nullptr;  // a library's current component (one of its children)
    std::unique_ptr<WideString> documentName_;  // documents
};

// Hands out an object as one of its interfaces with a counted reference.
template <class I>
void OutFace(I*& out, TSchObject* object, SchFace face) {
    out = nullptr;
    if (!object) return;
    out = static_cast<I*>(object->FacePointer(face));
    out->AddRef();
}

}  // namespace sch
