/*
 * Keeps trees of components: an owner lists its children, frees them last first and tells them
 * when a component comes or goes. InsertComponent and RemoveComponent change the tree and send
 * Notification to the owner, which passes it down to its children. Beside ownership, freeNotifies_
 * links components that need not own one another; a link is stored at both ends, so whichever dies
 * first can tell the other. The first part derives class names from run-time type information and
 * uses them in assignment errors.
 */
#include "Components.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

constinit TInsertComponentHook InsertComponentHook = nullptr;

// ---------------------------------------------------------------------------
// TObject, TPersistent

AnsiString TObject::ClassName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    AnsiString name = (status == 0 && demangled) ? demangled : mangled;
    std::free(demangled);
    // Drop namespaces and template arguments: the original's class names are
    // plain identifiers.
    size_t angle = name.find('<');
    // Template arguments go first, or rfind would stop at a "::" inside them:
    // "ns::TList<ns::TItem>" becomes "ns::TList", then "TList".
    if (angle != AnsiString::npos) name.erase(angle);
    size_t colon = name.rfind("::");
    if (colon != AnsiString::npos) name.erase(0, colon + 2);
    return name;
}

bool TObject::ClassNameIs(const AnsiString& name) const { return SameText(ClassName(), name); }

void TPersistent::Assign(const TPersistent* source) {
    if (source) {
        source->AssignTo(this);
        return;
    }
    AssignError(nullptr);
}

// The end of the fallback chain: neither side knew the other. The error is raised on dest so that
// the text names this object as the source and dest as the target.
void TPersistent::AssignTo(TPersistent* dest) const { dest->AssignError(this); }

void TPersistent::AssignError(const TPersistent* source) const {
    AnsiString sourceName = source ? source->ClassName() : AnsiString("nil");
    throw EConvertError("Cannot assign a " + sourceName + " to a " + ClassName());
}

// ---------------------------------------------------------------------------
// TComponent

bool IsValidIdent(const AnsiString& name) {
    if (name.empty()) return false;
    auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!alpha(name[0])) return false;
    for (char c : name)
        if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

TComponent::TComponent(TComponent* owner) {
    // Components made while their owner builds itself are loading too, as if
    // read from the owner's stored design.
    if (owner) {
        // The flags are copied before InsertComponent, so the owner's Notification and
        // InsertComponentHook already see them. The derived part of this object does not exist yet
        // at that point.
        if (owner->state_.Contains(csLoading)) state_.Include(csLoading);
        if (owner->state_.Contains(csDesigning)) state_.Include(csDesigning);
        owner->InsertComponent(this);
    }
}

TComponent::~TComponent() {
    Destroying();
    // Tell the components that asked; each removes its own link.
    while (!freeNotifies_.empty()) {
        TComponent* other = freeNotifies_.back();
        // Both ends of the link are cut before the call, so neither list keeps a pointer to a dead
        // component. The loop looks at the list afresh each time because Notification may change
        // it.
        freeNotifies_.pop_back();
        auto& back = other->freeNotifies_;
        back.erase(std::remove(back.begin(), back.end(), this), back.end());
        other->Notification(this, opRemove);
    }
    DestroyComponents();
    if (owner_) owner_->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount()) throw EListError(Format("List index out of bounds (%d)", index));
    return components_[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const {
    if (!owner_) return -1;
    auto& list = owner_->components_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(const AnsiString& name) const {
    if (name.empty()) return nullptr;
    for (TComponent* c : components_)
        if (SameText(c->name_, name)) return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
    if (!component) return;
    // Checked before the old owner lets go, so a name clash throws with the ownership unchanged.
    if (!component->name_.empty()) ValidateRename(component, AnsiString(), component->name_);
    if (component->owner_) component->owner_->RemoveComponent(component);
    Insert(component);
    Notification(component, opInsert);
    if (InsertComponentHook) InsertComponentHook(this, component);
}

void TComponent::RemoveComponent(TComponent* component) {
    if (!component || component->owner_ != this) return;
    Notification(component, opRemove);
    Remove(component);
}

void TComponent::Insert(TComponent* component) {
    components_.push_back(component);
    component->owner_ = this;
}

void TComponent::Remove(TComponent* component) {
    component->owner_ = nullptr;
    components_.erase(std::remove(components_.begin(), components_.end(), component), components_.end());
}

void TComponent::DestroyComponents() {
    while (!components_.empty()) {
        TComponent* c = components_.back();
        // Unlinking first leaves the child without an owner, so its destructor does not call back
        // into RemoveComponent on this list.
        Remove(c);
        delete c;
    }
}

void TComponent::SetName(const AnsiString& name) {
    // An exact comparison, so a change from "edit1" to "Edit1" is stored; ValidateRename ignores
    // case and lets it through.
    if (name == name_) return;
    if (!name.empty() && !IsValidIdent(name)) throw EComponentError("\"" + name + "\" is not a valid component name");
    if (owner_)
        owner_->ValidateRename(this, name_, name);
    else
        ValidateRename(nullptr, name_, name);
    name_ = name;
}

void TComponent::ValidateRename(TComponent* component, const AnsiString& curName, const AnsiString& newName) {
    if (!component || newName.empty() || SameText(curName, newName)) return;
    TComponent* existing = FindComponent(newName);
    if (existing && existing != component) throw EComponentError("A component named " + newName + " already exists");
}

void TComponent::SetDesigning(bool designing, bool setChildren) {
    state_.Set(csDesigning, designing);
    if (setChildren)
        for (TComponent* c : components_) c->SetDesigning(designing, true);
}

void TComponent::FreeNotification(TComponent* other) {
    if (!other || other == this) return;
    // The link is mutual, and the search keeps a repeated request from adding a second entry.
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), other) == freeNotifies_.end()) {
        freeNotifies_.push_back(other);
        other->freeNotifies_.push_back(this);
    }
    state_.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* other) {
    if (!other) return;
    freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), other), freeNotifies_.end());
    auto& back = other->freeNotifies_;
    back.erase(std::remove(back.begin(), back.end(), this), back.end());
}

void TComponent::RemoveNotification(TComponent* component) { RemoveFreeNotification(component); }

void TComponent::Notification(TComponent* component, TOperation operation) {
    // The link is dropped before the children are told. They are walked by index, since a handler
    // may change the list and invalidate iterators.
    if (operation == opRemove && component) RemoveFreeNotification(component);
    // Owned components hear about their siblings, as in the original.
    for (size_t i = 0; i < components_.size(); ++i)
        if (components_[i] != component) components_[i]->Notification(component, operation);
}

void TComponent::Loaded() { state_.Exclude(csLoading); }

void TComponent::BeginLoading() {
    state_.Include(csLoading);
    for (TComponent* c : components_) c->BeginLoading();
}

void TComponent::EndLoading() {
    // A copy: Loaded may make or free components.
    std::vector<TComponent*> owned = components_;
    for (TComponent* c : owned) {
        // An earlier Loaded may have freed this one, so the copied pointer is looked up in the
        // live list before it is used.
        if (std::find(components_.begin(), components_.end(), c) == components_.end()) continue;
        c->EndLoading();
    }
    // Children are finished by now. TComponent::Loaded clears the flag, so a second EndLoading
    // does not run it again.
    if (state_.Contains(csLoading)) Loaded();
}

void TComponent::GetProperties(TPublishedProperties&) {}

void TComponent::Destroying() {
    // The flag also ends the recursion early when an owner has already marked this branch.
    if (state_.Contains(csDestroying)) return;
    state_.Include(csDestroying);
    for (TComponent* c : components_) c->Destroying();
}
