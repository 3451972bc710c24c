// Components: ownership, names, free notification and class names.
#include <gtest/gtest.h>

#include "Components.h"

namespace {

// Logs its own destruction and every removal it is told about. The log must outlive the component;
// a null log keeps it silent.
struct TNoted : TComponent {
    using TComponent::TComponent;
    std::vector<std::string>* log = nullptr;
    // The body runs before the base destructor, so the name can still be read here.
    ~TNoted() override {
        if (log) log->push_back("free " + Name());
    }

protected:
    void Notification(TComponent* c, TOperation op) override {
        TComponent::Notification(c, op);
        if (log && op == opRemove) log->push_back(Name() + " heard " + c->Name());
    }
};

namespace inner {
struct TNamespaced : TComponent {
    using TComponent::TComponent;
};
}  // namespace inner

TEST(Components, OwnerFreesWhatItOwnsLastFirst) {
    std::vector<std::string> log;
    // The owner gets no log, so only the lines of its two children are recorded.
    auto* owner = new TNoted(nullptr);
    owner->SetName("Owner");
    for (const char* n : {"First", "Second"}) {
        auto* c = new TNoted(owner);
        c->SetName(n);
        c->log = &log;
    }
    EXPECT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(owner->Components(1)->ComponentIndex(), 1);
    delete owner;
    EXPECT_EQ(log, (std::vector<std::string>{"free Second", "free First"}));
}

TEST(Components, FindComponentIgnoresCaseAndNamesAreUnique) {
    TComponent owner(nullptr);
    auto* c = new TComponent(&owner);
    c->SetName("Button_Ok");
    EXPECT_EQ(owner.FindComponent("button_ok"), c);
    EXPECT_EQ(owner.FindComponent("Other"), nullptr);
    EXPECT_EQ(owner.FindComponent(""), nullptr);
    auto* d = new TComponent(&owner);
    // Names are unique within an owner regardless of case, and must be identifiers: no leading
    // digit and no space.
    EXPECT_THROW(d->SetName("BUTTON_OK"), EComponentError);
    EXPECT_THROW(d->SetName("1abc"), EComponentError);
    EXPECT_THROW(d->SetName("a b"), EComponentError);
    d->SetName("_x1");
    EXPECT_EQ(d->Name(), "_x1");
    c->SetName("button_OK");  // renaming itself in another case is fine
    EXPECT_EQ(c->Name(), "button_OK");
}

TEST(Components, FreeNotificationTellsTheOtherSide) {
    std::vector<std::string> log;
    TNoted watcher(nullptr);
    watcher.SetName("Watcher");
    watcher.log = &log;
    auto* watched = new TNoted(nullptr);
    watched->SetName("Watched");
    // Registers the watcher with a component it does not own, so that deleting the watched one
    // reaches it through Notification.
    watched->FreeNotification(&watcher);
    delete watched;
    EXPECT_EQ(log, (std::vector<std::string>{"Watcher heard Watched"}));
    // Freed the other way round, nothing dangles.
    auto* gone = new TNoted(nullptr);
    gone->SetName("Gone");
    auto* stays = new TNoted(nullptr);
    // Here the registered listener dies first, so it must be forgotten before "stays" is deleted.
    // Nothing is compared; a stale pointer would show as a call into freed memory.
    stays->FreeNotification(gone);
    delete gone;
    delete stays;
}

TEST(Components, MovingToAnotherOwner) {
    TComponent a(nullptr), b(nullptr);
    auto* c = new TComponent(&a);
    c->SetName("C");
    // The new owner takes the component away from the old one. If both kept it, each would free it
    // when the test ends.
    b.InsertComponent(c);
    EXPECT_EQ(c->Owner(), &b);
    EXPECT_EQ(a.ComponentCount(), 0);
    EXPECT_EQ(b.FindComponent("C"), c);
}

TEST(Components, ClassNamesAreThePlainClassNames) {
    TComponent plain(nullptr);
    inner::TNamespaced named(nullptr);
    EXPECT_EQ(plain.ClassName(), "TComponent");
    // The namespace is left out of the class name, and ClassNameIs compares without case.
    EXPECT_EQ(named.ClassName(), "TNamespaced");
    EXPECT_TRUE(named.ClassNameIs("tnamespaced"));
}

TEST(Components, LoadingReachesOwnedComponentsAndEndsWithLoaded) {
    struct TLoader : TComponent {
        using TComponent::TComponent;
        int loaded = 0;
        void Loaded() override {
            ++loaded;
            TComponent::Loaded();
        }
    };
    TLoader owner(nullptr);
    owner.BeginLoading();
    // A component created under a loading owner joins the loading, so one EndLoading on the owner
    // calls Loaded once on both.
    auto* child = new TLoader(&owner);  // made while the owner loads
    EXPECT_TRUE(child->IsLoading());
    owner.EndLoading();
    EXPECT_EQ(child->loaded, 1);
    EXPECT_EQ(owner.loaded, 1);
    EXPECT_FALSE(child->IsLoading());
    owner.EndLoading();  // nothing is loading any more
    EXPECT_EQ(child->loaded, 1);
}

TEST(Components, SetsHoldTheirValues) {
    enum E { a, b, c, d };
    TSet<E> s{a, c};
    EXPECT_TRUE(s.Contains(a));
    EXPECT_FALSE(s.Contains(b));
    s.Include(b).Exclude(a);
    // Include and Exclude change the set itself and can be chained: {a, c} becomes {a, b, c} and
    // then {b, c}.
    EXPECT_EQ(s, (TSet<E>{b, c}));
    // The operators are union, difference and intersection, and they leave s unchanged.
    EXPECT_EQ(s + TSet<E>{d}, (TSet<E>{b, c, d}));
    EXPECT_EQ(s - TSet<E>{c}, (TSet<E>{b}));
    EXPECT_EQ((s * TSet<E>{c, d}), (TSet<E>{c}));
    EXPECT_TRUE(TSet<E>().Empty());
}

}  // namespace
