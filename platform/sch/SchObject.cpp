// The store's objects: making them, the interfaces they answer, what they
// hold, and their end.
#include "SchObject.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "HostAddressSet.h"
#include "HostText.h"
#include "SchIterator.h"

namespace sch {
namespace {

// The addresses of the live objects; the table grows at half full.
using LiveSet = host::AddressSet<1, 2, 4>;

// Every live object by its handle (its address), so that a handle or an
// interface from outside is checked before it is used. Made on first use;
// objects leave it in their destructor, so nothing touches it after the
// last one is gone.
LiveSet& Registry() {
    static LiveSet registry;
    return registry;
}

struct FaceOfIid {
    const GUID* iid;
    SchFace face;
};

// QueryInterface looks an IID up here and then asks Has for the face. An interface without a row
// is refused for every kind, even where the kind's table row sets its bit.
const FaceOfIid kFaces[] = {
    {&ISch_BasicContainer::IID, SchFace::BasicContainer},
    {&ISch_GraphicalObject::IID, SchFace::GraphicalObject},
    {&ISch_Line::IID, SchFace::Line},
    {&ISch_BusEntry::IID, SchFace::BusEntry},
    {&ISch_Rectangle::IID, SchFace::Rectangle},
    {&ISch_RoundRectangle::IID, SchFace::RoundRectangle},
    {&ISch_Image::IID, SchFace::Image},
    {&ISch_TextFrame::IID, SchFace::TextFrame},
    {&ISch_Arc::IID, SchFace::Arc},
    {&ISch_EllipticalArc::IID, SchFace::EllipticalArc},
    {&ISch_Pie::IID, SchFace::Pie},
    {&ISch_Ellipse::IID, SchFace::Ellipse},
    {&ISch_Polygon::IID, SchFace::Polygon},
    {&ISch_Polyline::IID, SchFace::Polyline},
    {&ISch_Bezier::IID, SchFace::Bezier},
    {&ISch_Wire::IID, SchFace::Wire},
    {&ISch_Bus::IID, SchFace::Bus},
    {&ISch_Junction::IID, SchFace::Junction},
    {&ISch_Symbol::IID, SchFace::Symbol},
    {&ISch_NoERC::IID, SchFace::NoERC},
    {&ISch_Label::IID, SchFace::Label},
    {&ISch_ComplexText::IID, SchFace::ComplexText},
    {&ISch_Parameter::IID, SchFace::Parameter},
    {&ISch_Designator::IID, SchFace::Designator},
    {&ISch_SheetName::IID, SchFace::SheetName},
    {&ISch_SheetFileName::IID, SchFace::SheetFileName},
    {&ISch_NetLabel::IID, SchFace::NetLabel},
    {&ISch_PowerObject::IID, SchFace::PowerObject},
    {&ISch_CrossSheetConnector::IID, SchFace::CrossSheetConnector},
    {&ISch_Pin::IID, SchFace::Pin},
    {&ISch_Port::IID, SchFace::Port},
    {&ISch_SheetEntry::IID, SchFace::SheetEntry},
    {&ISch_SheetSymbol::IID, SchFace::SheetSymbol},
    {&ISch_Template::IID, SchFace::Template},
    {&ISch_Component::IID, SchFace::Component},
    {&ISch_Implementation::IID, SchFace::Implementation},
    {&ISch_Document::IID, SchFace::Document},
    {&ISch_Sheet::IID, SchFace::Sheet},
    {&ISch_Lib::IID, SchFace::Lib},
};

bool CanHoldComponents(int32_t kind) { return kind == eSchSheet || kind == eSchLibrary || kind == eSchTemplate; }

}  // namespace

// ---------------------------------------------------------------------------
// Making

TSchObject::TSchObject(std::shared_ptr<SchContext> context, const SchKindInfo* info)
    : context_(std::move(context)), info_(info), kind_(info->id), props_(KindDefaults(info->id)) {
    Registry().Insert(Handle());
}

TSchObject::~TSchObject() {
    Registry().Erase(Handle());
    // Children may outlive their container through references held elsewhere. Their raw parent_
    // would then point at freed memory, so it is cleared. Removed children have left null slots,
    // hence the test.
    if (holding_)
        for (auto& c : holding_->children)
            if (c) c->parent_ = nullptr;
}

const std::vector<ComPtr<TSchObject>>& TSchObject::NoChildren() {
    static const std::vector<ComPtr<TSchObject>> none;
    return none;
}

TSchObject::Holding& TSchObject::Hold() {
    if (!holding_) holding_ = std::make_unique<Holding>();
    return *holding_;
}

const WideString& TSchObject::DocumentName() const {
    static const WideString none;
    return documentName_ ? *documentName_ : none;
}

// Hands over the whole list, null slots included, and leaves this object with none. Callers can
// then destroy the children without the list changing under their loop, but must skip the nulls
// and clear each parent_ themselves. current_ is a bare pointer to one of these children and goes
// with them.
std::vector<ComPtr<TSchObject>> TSchObject::TakeChildren() {
    std::vector<ComPtr<TSchObject>> kids;
    if (holding_) kids = std::move(holding_->children);
    holding_.reset();
    current_ = nullptr;
    return kids;
}

ComPtr<TSchObject> TSchObject::CreateBare(const std::shared_ptr<SchContext>& context, int32_t kind) {
    const SchKindInfo* info = FindKind(kind);
    if (!info || !context) return nullptr;
    return ComPtr<TSchObject>(new TSchObject(context, info));
}

ComPtr<TSchObject> TSchObject::Create(const std::shared_ptr<SchContext>& context, int32_t kind) {
    ComPtr<TSchObject> o = CreateBare(context, kind);
    if (o) o->CompleteBuiltInChildren();
    return o;
}

// Room between the places of objects added one after another.
constexpr uint64_t kPlaceStep = uint64_t{1} << 16;

// Gives the child its place number for position at; the caller must then insert it into children
// and placeOf at the same index. Places rise along the list so that RemoveChild can use a binary
// search. Two objects added at the end of a new list get 65536 and 131072, and one put between
// them gets 98304. A position at or past the end, such as SIZE_MAX, means append.
void TSchObject::PlaceBefore(TSchObject* child, size_t at) {
    Holding& h = Hold();
    // An object put in before others counts its place without the holes;
    // one added at the end leaves them for later.
    if (h.holes && at < h.children.size()) CloseHoles();
    if (h.children.empty()) h.placesInOrder = true;
    if (at >= h.children.size()) {
        child->place_ = h.lastPlace += kPlaceStep;
        return;
    }
    const uint64_t before = at > 0 ? h.children[at - 1]->place_ : 0;
    const uint64_t after = h.children[at]->place_;
    // The numbers are unsigned, so the order is tested before subtracting. A gap of 1 has no whole
    // number inside: repeated inserts at the front of a list starting at 65536 get 32768, 16384
    // and so on down to 1, and the seventeenth finds no room.
    if (after > before && after - before >= 2)
        child->place_ = before + (after - before) / 2;
    else
        h.placesInOrder = false;  // no room left: removals search the list
}

// Adds only what is absent, so calling it twice makes no second copy. AddChild would append,
// whereas these go to the front: designator then comment, or sheet name then file name.
void TSchObject::CompleteBuiltInChildren() {
    auto insertFront = [&](const ComPtr<TSchObject>& child, size_t at) {
        child->parent_ = this;
        PlaceBefore(child.get(), at);
        Holding& h = *holding_;
        // Worked out after PlaceBefore, which may have closed holes and shortened the list, so
        // that at can now lie past its end.
        const size_t to = std::min(at, h.children.size());
        h.children.insert(h.children.begin() + static_cast<std::ptrdiff_t>(to), child);
        h.placeOf.insert(h.placeOf.begin() + static_cast<std::ptrdiff_t>(to), child->place_);
    };
    if (kind_ == eSchComponent) {
        if (!DesignatorObject()) insertFront(CreateBare(context_, eSchDesignator), 0);
        if (!CommentObject()) {
            ComPtr<TSchObject> comment = CreateBare(context_, eSchParameter);
            // CommentObject knows the comment by this name; with the empty default name it would
            // not be found and the next call would add another.
            comment->props_.Set(SchProp::Name, WideString(u"Comment"));
            insertFront(comment, 1);
        }
    } else if (kind_ == eSchSheetSymbol) {
        if (!ChildOfKind(eSchSheetName)) insertFront(CreateBare(context_, eSchSheetName), 0);
        if (!ChildOfKind(eSchSheetFileName)) insertFront(CreateBare(context_, eSchSheetFileName), 1);
    }
}

// Asks the object for its handle and looks that up, so an interface implemented elsewhere gives
// nullptr unless it returns the handle of a live object. The pointer itself is called and must be
// a valid interface.
TSchObject* TSchObject::FromInterface(ISch_BasicContainer* object) {
    if (!object) return nullptr;
    TSchObjectHandle handle = nullptr;
    if (FAILED(object->ObjectReference(handle))) return nullptr;
    return FromHandle(handle);
}

TSchObject* TSchObject::FromHandle(void* handle) {
    // The address is looked up before anything is read through it. The cast needs the address of
    // the TSchObject itself, as Handle gives it, not that of one of its interfaces. The result
    // carries no reference.
    if (!handle || !Registry().Contains(handle)) return nullptr;
    TSchObject* o = static_cast<TSchObject*>(handle);
    return o->destroyed_ ? nullptr : o;
}

// A deep copy of values and children; the parent is left out, so the copy stands alone until it is
// added somewhere. The constructor is used instead of Create, since the built-in children arrive
// as copies and would otherwise be doubled.
ComPtr<TSchObject> TSchObject::Clone() const {
    ComPtr<TSchObject> copy(new TSchObject(context_, info_));
    copy->props_ = props_;
    for (const auto& c : Children()) {
        ComPtr<TSchObject> child = c->Clone();
        child->parent_ = copy.get();
        copy->PlaceBefore(child.get(), SIZE_MAX);
        copy->holding_->children.push_back(child);
        copy->holding_->placeOf.push_back(child->place_);
        if (c.get() == current_) copy->current_ = child.get();
    }
    return copy;
}

// ---------------------------------------------------------------------------
// Interfaces

void* TSchObject::FacePointer(SchFace face) {
    // One C++ object carries all the interfaces, whatever its kind, and their addresses can
    // differ. The result is a bare void*, so it must be cast back to exactly the interface asked
    // for. The kind is not checked here; QueryInterface does that with Has. Where two casts are
    // chained, the inner one picks the base through which the interface is reached.
    switch (face) {
        case SchFace::BasicContainer:
            return static_cast<ISch_BasicContainer*>(static_cast<ISch_Implementation*>(this));
        case SchFace::GraphicalObject:
            return static_cast<ISch_GraphicalObject*>(static_cast<ISch_Pin*>(this));
        case SchFace::Line:
            return static_cast<ISch_Line*>(static_cast<ISch_BusEntry*>(this));
        case SchFace::BusEntry:
            return static_cast<ISch_BusEntry*>(this);
        case SchFace::Rectangle:
            return static_cast<ISch_Rectangle*>(static_cast<ISch_RoundRectangle*>(this));
        case SchFace::RoundRectangle:
            return static_cast<ISch_RoundRectangle*>(this);
        case SchFace::Image:
            return static_cast<ISch_Image*>(this);
        case SchFace::TextFrame:
            return static_cast<ISch_TextFrame*>(this);
        case SchFace::Arc:
            return static_cast<ISch_Arc*>(static_cast<ISch_EllipticalArc*>(this));
        case SchFace::EllipticalArc:
            return static_cast<ISch_EllipticalArc*>(this);
        case SchFace::Pie:
            return static_cast<ISch_Pie*>(this);
        case SchFace::Ellipse:
            return static_cast<ISch_Ellipse*>(this);
        case SchFace::Polygon:
            return static_cast<ISch_Polygon*>(static_cast<ISch_Bezier*>(this));
        case SchFace::Polyline:
            return static_cast<ISch_Polyline*>(static_cast<ISch_Bezier*>(this));
        case SchFace::Bezier:
            return static_cast<ISch_Bezier*>(this);
        case SchFace::Wire:
            return static_cast<ISch_Wire*>(static_cast<ISch_Bus*>(this));
        case SchFace::Bus:
            return static_cast<ISch_Bus*>(this);
        case SchFace::Junction:
            return static_cast<ISch_Junction*>(this);
        case SchFace::Symbol:
            return static_cast<ISch_Symbol*>(this);
        case SchFace::NoERC:
            return static_cast<ISch_NoERC*>(this);
        case SchFace::Label:
            return static_cast<ISch_Label*>(static_cast<ISch_Designator*>(this));
        case SchFace::ComplexText:
            return static_cast<ISch_ComplexText*>(static_cast<ISch_Designator*>(this));
        case SchFace::Parameter:
            return static_cast<ISch_Parameter*>(static_cast<ISch_Designator*>(this));
        case SchFace::Designator:
            return static_cast<ISch_Designator*>(this);
        case SchFace::SheetName:
            return static_cast<ISch_SheetName*>(this);
        case SchFace::SheetFileName:
            return static_cast<ISch_SheetFileName*>(this);
        case SchFace::NetLabel:
            return static_cast<ISch_NetLabel*>(this);
        case SchFace::PowerObject:
            return static_cast<ISch_PowerObject*>(static_cast<ISch_CrossSheetConnector*>(this));
        case SchFace::CrossSheetConnector:
            return static_cast<ISch_CrossSheetConnector*>(this);
        case SchFace::Pin:
            return static_cast<ISch_Pin*>(this);
        case SchFace::Port:
            return static_cast<ISch_Port*>(this);
        case SchFace::SheetEntry:
            return static_cast<ISch_SheetEntry*>(this);
        case SchFace::SheetSymbol:
            return static_cast<ISch_SheetSymbol*>(this);
        case SchFace::Template:
            return static_cast<ISch_Template*>(this);
        case SchFace::Component:
            return static_cast<ISch_Component*>(this);
        case SchFace::Implementation:
            return static_cast<ISch_Implementation*>(this);
        case SchFace::Document:
            return static_cast<ISch_Document*>(static_cast<ISch_Sheet*>(this));
        case SchFace::Sheet:
            return static_cast<ISch_Sheet*>(this);
        case SchFace::Lib:
            return static_cast<ISch_Lib*>(this);
        case SchFace::Count:
            break;
    }
    return nullptr;
}

// Success adds one reference for the caller; a refused interface leaves null in out. A rectangle
// asked for ISch_Line finds the row but lacks the face and gets E_NOINTERFACE. IUnknown goes
// through AsBasic and not the table, as COM wants the same IUnknown pointer on each request for
// one object.
HRESULT TSchObject::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IUnknown::IID) {
        *out = static_cast<IUnknown*>(AsBasic());
    } else {
        for (const auto& f : kFaces)
            if (*f.iid == iid) {
                if (Has(f.face)) *out = FacePointer(f.face);
                break;
            }
    }
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

void TSchObject::CheckAlive() const {
    if (destroyed_) throw host::HostFailure("The schematic object was destroyed");
}

void TSchObject::Require(SchFace face, const char* what) const {
    if (!Has(face)) throw host::HostFailure(KindName(kind_) + " objects have no " + what);
}

// ---------------------------------------------------------------------------
// What an object holds

TSchObject* TSchObject::Document() {
    // Begins with the object itself, so a document is its own; gives nullptr when the chain of
    // parents ends without one.
    TSchObject* o = this;
    while (o && !o->IsDocument()) o = o->parent_;
    return o;
}

TSchObject* TSchObject::ChildOfKind(int32_t kind) const {
    for (const auto& c : Children())
        if (c->kind_ == kind) return c.get();
    return nullptr;
}

TSchObject* TSchObject::DesignatorObject() const {
    return kind_ == eSchComponent ? ChildOfKind(eSchDesignator) : nullptr;
}

// The comment is an ordinary parameter known only by its name, so once renamed it is no longer
// found here and CompleteBuiltInChildren would add a new one.
TSchObject* TSchObject::CommentObject() const {
    if (kind_ != eSchComponent) return nullptr;
    for (const auto& c : Children())
        if (c->kind_ == eSchParameter && host::SameNoCase(c->Get<WideString>(SchProp::Name), WideString(u"Comment")))
            return c.get();
    return nullptr;
}

// Null is allowed and means no current component. current_ holds no reference; RemoveChild and
// TakeChildren reset it when the component leaves.
void TSchObject::SetCurrentComponent(TSchObject* component) {
    if (component && (component->parent_ != this || component->kind_ != eSchComponent))
        throw host::HostFailure("The component is not in this library");
    current_ = component;
}

// For a library the children of the current component follow the components: three components, the
// current one holding five objects, give eight entries. The pointers are bare and keep nothing
// alive.
std::vector<TSchObject*> TSchObject::FirstLevel() const {
    std::vector<TSchObject*> list;
    list.reserve(Children().size());
    for (const auto& c : Children()) list.push_back(c.get());
    if (kind_ == eSchLibrary && current_)
        for (const auto& c : current_->Children()) list.push_back(c.get());
    return list;
}

// Moves the child to the end of this container, out of its old one. The checks come before the
// first change, so a child they refuse stays where it was. A library takes only components itself
// and passes other objects to the current component, whose own AddChild checks them again.
void TSchObject::AddChild(const ComPtr<TSchObject>& child) {
    if (!child) throw host::HostFailure("No object to add");
    if (child->destroyed_) throw host::HostFailure("The schematic object was destroyed");
    if (child->IsDocument()) throw host::HostFailure("A document cannot be added to another object");
    // Walks from this container to the root. Holding one's own container would close the parent
    // chain into a ring, and loops such as the one in Document might not end.
    for (TSchObject* p = this; p; p = p->parent_)
        if (p == child.get()) throw host::HostFailure("An object cannot hold itself or its own container");
    if (kind_ == eSchLibrary && child->kind_ != eSchComponent) {
        // What goes into a library goes into the component being edited.
        if (!current_) throw host::HostFailure("The library has no current component to take the object");
        current_->AddChild(child);
        return;
    }
    if (child->kind_ == eSchComponent && !CanHoldComponents(kind_))
        throw host::HostFailure("A component cannot be added to a " + KindName(kind_));
    ComPtr<TSchObject> keep = child;
    // Also runs when the old container is this one: the child leaves a hole and is appended again,
    // so adding it twice moves it to the end.
    if (child->parent_) child->parent_->RemoveChild(child.get());
    PlaceBefore(child.get(), SIZE_MAX);
    holding_->children.push_back(child);
    holding_->placeOf.push_back(child->place_);
    child->parent_ = this;
    if (kind_ == eSchLibrary && !current_) current_ = child.get();
}

// Leaves a null slot instead of closing the gap, so removing many children does not shift the list
// each time. The place number finds the slot by binary search; if the order is lost or the search
// misses, the whole list is scanned. A child not held here throws and changes nothing.
void TSchObject::RemoveChild(TSchObject* child) {
    if (!holding_) throw host::HostFailure("The object is not held by this container");
    Holding& h = *holding_;
    std::vector<ComPtr<TSchObject>>& kids = h.children;
    size_t at = kids.size();
    if (h.placesInOrder) {
        // Holes keep their place numbers, so the list stays in order of them.
        const auto p = std::lower_bound(h.placeOf.begin(), h.placeOf.end(), child->place_);
        if (p != h.placeOf.end() && *p == child->place_) {
            const size_t i = static_cast<size_t>(p - h.placeOf.begin());
            // A child of another container can have the same number, so the pointer decides.
            if (kids[i].get() == child) at = i;
        }
    }
    if (at == kids.size())
        at = static_cast<size_t>(
            std::find_if(kids.begin(), kids.end(), [&](const ComPtr<TSchObject>& c) { return c.get() == child; }) -
            kids.begin());
    if (at == kids.size()) throw host::HostFailure("The object is not held by this container");
    // Holds the object to the end of the method, since the list may own the last reference and
    // child is still used below.
    ComPtr<TSchObject> keep = std::move(kids[at]);
    kids[at] = nullptr;
    ++h.holes;
    child->parent_ = nullptr;
    if (current_ == child) {
        current_ = nullptr;
        // The first component left in the list takes over, not the neighbour of the removed one;
        // if none is left, the library has no current component.
        for (const auto& c : Children())
            if (c->kind_ == eSchComponent) {
                current_ = c.get();
                break;
            }
    }
}

// Moves the live children down over the null slots, keeping their order and the two lists in step:
// first, null, second, null, third becomes first, second, third. Place numbers are moved, not
// renewed, so a binary search still works. Positions taken before the call may no longer fit.
void TSchObject::CloseHoles() const {
    Holding& h = *holding_;
    size_t to = 0;
    for (size_t from = 0; from < h.children.size(); ++from) {
        if (!h.children[from]) continue;
        if (to != from) {
            h.children[to] = std::move(h.children[from]);
            h.placeOf[to] = h.placeOf[from];
        }
        ++to;
    }
    h.children.resize(to);
    h.placeOf.resize(to);
    h.holes = 0;
}

void TSchObject::Destroy() {
    if (destroyed_) return;
    // The parent may own the last reference, and RemoveChild would then delete this object in the
    // middle of the method.
    ComPtr<TSchObject> keep(this);
    if (parent_) parent_->RemoveChild(this);
    std::vector<ComPtr<TSchObject>> kids = TakeChildren();
    for (auto& c : kids) {
        if (!c) continue;
        // Without this the child's own Destroy would call RemoveChild here, which throws because
        // TakeChildren has dropped holding_.
        c->parent_ = nullptr;
        c->Destroy();
    }
    destroyed_ = true;
    // Taken out at once, not only in the destructor, so the handle stops working even while
    // references still keep the object's memory.
    Registry().Erase(Handle());
}

// Ends the children as Destroy does, but this object stays registered and in its container.
// Built-in children are not made again, so an emptied component has no designator until
// CompleteBuiltInChildren runs.
void TSchObject::ClearContent() {
    std::vector<ComPtr<TSchObject>> kids = TakeChildren();
    for (auto& c : kids) {
        if (!c) continue;
        c->parent_ = nullptr;
        c->Destroy();
    }
    props_.Reset();
    transactionDepth_ = 0;
}

// ---------------------------------------------------------------------------
// ISch_BasicContainer

HRESULT TSchObject::GetState_ObjectId(int32_t& value) {
    return Call("ObjectId", [&] { value = kind_; });
}

HRESULT TSchObject::GetState_OwnerDocument(ISch_Document*& value) {
    value = nullptr;
    return Call("OwnerDocument", [&] { OutFace(value, Document(), SchFace::Document); });
}

HRESULT TSchObject::GetState_Container(ISch_BasicContainer*& value) {
    value = nullptr;
    return Call("Container", [&] { OutFace(value, parent_, SchFace::BasicContainer); });
}

HRESULT TSchObject::AddSchObject(ISch_BasicContainer* object) {
    return Call("AddSchObject", [&] {
        TSchObject* child = FromInterface(object);
        if (!child) throw host::HostFailure("The object to add is no live schematic object of this server");
        AddChild(ComPtr<TSchObject>(child));
    });
}

HRESULT TSchObject::RemoveSchObject(ISch_BasicContainer* object) {
    return Call("RemoveSchObject", [&] {
        TSchObject* child = FromInterface(object);
        if (!child) throw host::HostFailure("The object to remove is no live schematic object of this server");
        // The counterpart of AddChild: what was added through the library sits in its current
        // component and is taken out there. Children of other components are refused by
        // RemoveChild.
        if (child->parent_ != this && kind_ == eSchLibrary && current_ && child->parent_ == current_) {
            current_->RemoveChild(child);
            return;
        }
        RemoveChild(child);
    });
}

HRESULT TSchObject::MakeIterator(ISch_Iterator*& iterator, bool componentsOnly) {
    iterator = nullptr;
    return Call("SchIterator_Create", [&] {
        ComPtr<TSchIterator> it(new TSchIterator(ComPtr<TSchObject>(this), componentsOnly));
        // detach passes the reference to the caller, who must release it. The iterator was given a
        // reference of its own to this container.
        iterator = it.detach();
    });
}

HRESULT TSchObject::SchIterator_Create(ISch_Iterator*& iterator) { return MakeIterator(iterator, false); }

HRESULT TSchObject::SchIterator_Destroy(ISch_Iterator* iterator) {
    return Call("SchIterator_Destroy", [&] {
        if (auto* mine = dynamic_cast<TSchIterator*>(iterator)) mine->Finish();
    });
}

HRESULT TSchObject::ObjectReference(TSchObjectHandle& handle) {
    handle = nullptr;
    return Call("ObjectReference", [&] { handle = Handle(); });
}

HRESULT TSchObject::Replicate(ISch_BasicContainer*& copy) {
    copy = nullptr;
    return Call("Replicate", [&] {
        if (IsDocument()) throw host::HostFailure("A document cannot be replicated");
        ComPtr<TSchObject> c = Clone();
        // The void* comes from the BasicContainer case, so this is the one type it may be cast to.
        // The detach below then leaves the reference to the copy with the caller.
        copy = static_cast<ISch_BasicContainer*>(c->FacePointer(SchFace::BasicContainer));
        c.detach();
    });
}

HRESULT TSchObject::WriteProp(const char* name, SchProp prop, SchValue value) {
    return Call(name, [&] { SetPropWithEffects(prop, std::move(value)); });
}

HRESULT TSchObject::GraphicallyInvalidate() {
    return Call("GraphicallyInvalidate", [] {});
}

// ---------------------------------------------------------------------------
// Vertices

std::vector<TLocation>& TSchObject::VertexList() {
    // A value of another type is replaced with an empty list, so the std::get below cannot throw.
    // The reference points into the stored value, so changes made through it need no Set.
    SchValue& v = props_.Edit(SchProp::Vertices);
    if (!std::holds_alternative<std::vector<TLocation>>(v)) v = std::vector<TLocation>();
    return std::get<std::vector<TLocation>>(v);
}

const std::vector<TLocation>& TSchObject::ReadVertexList() {
    if (const SchValue* kept = props_.Find(SchProp::Vertices))
        if (const auto* v = std::get_if<std::vector<TLocation>>(kept)) return *v;
    return VertexList();
}

HRESULT TSchObject::GetState_VerticesCount(int32_t& value) {
    return Call("VerticesCount", [&] {
        Require(SchFace::Polygon, "vertices");
        value = static_cast<int32_t>(Get<std::vector<TLocation>>(SchProp::Vertices).size());
    });
}

HRESULT TSchObject::SetState_VerticesCount(int32_t value) {
    return Call("VerticesCount", [&] {
        Require(SchFace::Polygon, "vertices");
        if (value < 0) throw host::HostFailure("A vertex count cannot be negative (" + std::to_string(value) + ")");
        auto v = Get<std::vector<TLocation>>(SchProp::Vertices);
        // New points repeat the last vertex, or Location when the list is empty; a smaller count
        // cuts from the end. Two vertices raised to a count of 4 become first, second, second,
        // second.
        const TLocation fill = v.empty() ? Point(SchProp::Location) : v.back();
        v.resize(static_cast<size_t>(value), fill);
        props_.Set(SchProp::Vertices, std::move(v));
    });
}

HRESULT TSchObject::GetState_Vertex(int32_t index, TLocation& vertex) {
    return Call("Vertex", [&] {
        Require(SchFace::Polygon, "vertices");
        const auto& v = ReadVertexList();
        // Indexes count from 1, so index 1 reads v[0]; with an empty list every index is refused.
        if (index < 1 || index > static_cast<int32_t>(v.size()))
            throw host::HostFailure("Vertex " + std::to_string(index) + " is out of the range 1.." +
                                    std::to_string(v.size()));
        vertex = v[static_cast<size_t>(index - 1)];
    });
}

HRESULT TSchObject::SetState_Vertex(int32_t index, TLocation vertex) {
    return Call("Vertex", [&] {
        Require(SchFace::Polygon, "vertices");
        auto& v = VertexList();
        if (index < 1 || index > static_cast<int32_t>(v.size()))
            throw host::HostFailure("Vertex " + std::to_string(index) + " is out of the range 1.." +
                                    std::to_string(v.size()));
        v[static_cast<size_t>(index - 1)] = vertex;
        // Location follows the first vertex. This comes after the write through v, since Set
        // changes the property store that v points into.
        if (index == 1) props_.Set(SchProp::Location, vertex);
    });
}

}  // namespace sch
