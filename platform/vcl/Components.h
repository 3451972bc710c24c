// Persistent objects and components: ownership, names and the notices that
// tie components together.
//
// A component owns the components created with it as owner and frees them
// when it is freed; it finds them by name (without regard to case). Forms keep
// their layout in code: a form builds its components in its constructor while
// it and they carry csLoading, and the form's AfterConstruction calls Loaded on
// each of them (see Forms.h), as reading a stored design would have done.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Classes.h"
#include "SysUtils.h"

// A small set of enumeration values (at most 64), the form of the original's
// sets: s.Contains(x), s.Include(x), s + t, s - t.
template <class E>
class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> values) {
        for (E v : values) bits_ |= Bit(v);
    }
    constexpr bool Contains(E v) const { return (bits_ & Bit(v)) != 0; }
    constexpr TSet& Include(E v) {
        bits_ |= Bit(v);
        return *this;
    }
    constexpr TSet& Exclude(E v) {
        bits_ &= ~Bit(v);
        return *this;
    }
    constexpr TSet& Set(E v, bool on) { return on ? Include(v) : Exclude(v); }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr uint64_t Bits() const { return bits_; }
    static constexpr TSet FromBits(uint64_t bits) {
        TSet s;
        s.bits_ = bits;
        return s;
    }
    constexpr TSet operator+(TSet o) const { return FromBits(bits_ | o.bits_); }
    constexpr TSet operator-(TSet o) const { return FromBits(bits_ & ~o.bits_); }
    constexpr TSet operator*(TSet o) const { return FromBits(bits_ & o.bits_); }
    constexpr TSet& operator+=(TSet o) {
        bits_ |= o.bits_;
        return *this;
    }
    constexpr TSet& operator-=(TSet o) {
        bits_ &= ~o.bits_;
        return *this;
    }
    constexpr bool operator==(const TSet&) const = default;

private:
    static constexpr uint64_t Bit(E v) { return uint64_t{1} << static_cast<unsigned>(v); }
    uint64_t bits_ = 0;
};

// ---------------------------------------------------------------------------
// TObject and TPersistent

// The root of the class library's objects. ClassName answers the C++ class
// name (without namespaces), as the original's class names are reported in
// texts ("Running modal dialog TFoo ...") and used as settings sections.
class TObject {
public:
    virtual ~TObject() = default;
    AnsiString ClassName() const;
    // This object's own class name equals name (without regard to case).
    bool ClassNameIs(const AnsiString& name) const;
};

class TPersistent : public TObject {
public:
    // Copies the source's state; a class that cannot copy from the source
    // asks the source (AssignTo), and raises EConvertError
    // "Cannot assign a <source class> to a <this class>" when neither can.
    virtual void Assign(const TPersistent* source);

protected:
    virtual void AssignTo(TPersistent* dest) const;
    [[noreturn]] void AssignError(const TPersistent* source) const;
};

QUORIN_EXCEPTION_CLASS(EComponentError, Exception);

// ---------------------------------------------------------------------------
// TComponent

enum TComponentStateFlag {
    csLoading,
    csReading,
    csWriting,
    csDestroying,
    csDesigning,
    csAncestor,
    csUpdating,
    csFixups,
    csFreeNotification,
    csInline,
    csDesignInstance
};
using TComponentState = TSet<TComponentStateFlag>;

enum TOperation { opInsert, opRemove };

class TComponent;

// A published property as the framework's load-time hooks see it: texts to
// translate and fonts to adjust. Components list theirs (GetProperties).
class TFont;
struct TPublishedProperty {
    AnsiString Name;
    // Exactly one of the two accessors pairs is set.
    std::function<AnsiString()> GetText;
    std::function<void(const AnsiString&)> SetText;
    TFont* Font = nullptr;
};
using TPublishedProperties = std::vector<TPublishedProperty>;

// Called after a component is inserted into its owner's list (the
// framework's font handling); one per module, nullptr for none.
using TInsertComponentHook = void (*)(TComponent* owner, TComponent* inserted);
extern TInsertComponentHook InsertComponentHook;

class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* owner);
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    // Frees the owned components (last first), tells the components that
    // asked for free notification, and leaves the owner's list.
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const;
    int ComponentIndex() const;
    // The owned component with that name (case-insensitive), or nullptr.
    TComponent* FindComponent(const AnsiString& name) const;
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    void DestroyComponents();

    const AnsiString& Name() const { return name_; }
    // EComponentError "A component named <name> already exists" when the
    // owner holds another component of that name; names are identifiers.
    virtual void SetName(const AnsiString& name);
    intptr_t Tag() const { return tag_; }
    void SetTag(intptr_t tag) { tag_ = tag; }

    TComponentState ComponentState() const { return state_; }
    bool IsLoading() const { return state_.Contains(csLoading); }
    bool IsDesigning() const { return state_.Contains(csDesigning); }
    bool IsDestroying() const { return state_.Contains(csDestroying); }
    void SetDesigning(bool designing, bool setChildren = true);

    // The other component is told (Notification opRemove) when this one is freed.
    void FreeNotification(TComponent* other);
    void RemoveFreeNotification(TComponent* other);

    // Called once the component's properties are all set (after the form that
    // built it finished building); clears csLoading.
    virtual void Loaded();
    // Marks csLoading on this component and everything it owns (the form
    // does this while it builds itself).
    void BeginLoading();
    // Runs Loaded on every owned component (depth first, in creation
    // order) that is still loading, then on this one.
    void EndLoading();

    // The published texts and fonts of this component (see TPublishedProperty).
    virtual void GetProperties(TPublishedProperties& list);

    // Destroying: marks csDestroying on this component and what it owns.
    virtual void Destroying();

protected:
    virtual void Notification(TComponent* component, TOperation operation);
    virtual void ValidateRename(TComponent* component, const AnsiString& curName, const AnsiString& newName);
    void SetState(TComponentStateFlag flag, bool on) { state_.Set(flag, on); }

private:
    void Insert(TComponent* component);
    void Remove(TComponent* component);
    void RemoveNotification(TComponent* component);

    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
    AnsiString name_;
    intptr_t tag_ = 0;
    TComponentState state_;
};

// A component class's name is a valid identifier: letters, digits and "_",
// not starting with a digit.
bool IsValidIdent(const AnsiString& name);
