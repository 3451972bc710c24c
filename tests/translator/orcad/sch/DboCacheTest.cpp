/*
 * Fills a design cache by hand or from components and checks what can be taken out of it again.
 * Items group records under one name, and each element of an item carries one record with its
 * library path, so a lookup goes first by name and then by path. Taking a record hands it to the
 * caller, which makes the order of calls matter within a test. The writing tests pass the cache
 * through bytes and read it into a second cache.
 */
#include <gtest/gtest.h>

#include "DboTestHelper.h"

using namespace dbotest;

namespace {

class DboCacheTest : public ::testing::Test {
protected:
    // The cache is built with the address of the design, so the design has to be declared first;
    // it is then also destroyed last.
    TDboDesign d{"c.DSN"};
    TDboCache cache{&d};

    // Adds one item holding an element per path. The views in it share the name and differ only in
    // their path; with no paths the item stays empty.
    TDboCacheItem* ViewItem(const std::string& name, const std::vector<std::string>& paths) {
        TDboCacheItem* item = cache.Views.NewItem();
        item->Name = name;
        for (const auto& p : paths) {
            auto* view = new TDboLibView(&d);
            view->ViewName = name;
            auto* e = new TDboCacheView(&d, view);
            // The path goes on the element and on the view alike, so that a test sees the same
            // library whichever of the two it looks at.
            e->LibPath = view->LibPathStr = p;
            item->Elements->Add(e);
        }
        cache.Views.Add(item);
        return item;
    }

    // The view names are only noted in the package. A test that wants the views themselves has to
    // add them with ViewItem under the same names.
    TDboCacheItem* PackageItem(const std::string& name, const std::vector<std::string>& paths,
                               const std::vector<std::string>& views = {}) {
        TDboCacheItem* item = cache.Packages.NewItem();
        item->Name = name;
        for (const auto& p : paths) {
            auto* package = new TDboLibPackage(&d);
            package->Name = name;
            package->ViewNames = views;
            auto* e = new TDboCachePackage(&d, package);
            e->LibPath = package->LibPath = p;
            item->Elements->Add(e);
        }
        // NewItem alone does not put the item into the list; it counts only once it is added here.
        cache.Packages.Add(item);
        return item;
    }
};

TEST_F(DboCacheTest, AViewIsFoundIgnoringCaseAndTakenOnlyOnce) {
    ViewItem("ABC", {"L"});
    TDboLibView* v = cache.TakeView("abc", "L");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->ViewName, "ABC");
    // A taken view belongs to the caller. The item stays behind without it, so asking again gives
    // null.
    delete v;
    EXPECT_EQ(cache.TakeView("abc", "L"), nullptr);
    EXPECT_EQ(cache.TakeView("ABD", "L"), nullptr);
}

TEST_F(DboCacheTest, PackagesOfOneNameAreToldApartByTheirLibraryPath) {
    PackageItem("P", {"C:\\A.OLB", "C:\\B.OLB"}, {"P.Normal"});
    ViewItem("P.Normal", {"C:\\A.OLB", "C:\\B.OLB"});
    EXPECT_EQ(cache.TakePackage("P", "c:\\b.olb"), nullptr) << "paths compare exactly";
    // B is the second element of its item and is taken first, so the path decides and not the
    // position.
    std::unique_ptr<TDboLibPackage> b(cache.TakePackage("P", "C:\\B.OLB"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->LibPath, "C:\\B.OLB");
    ASSERT_EQ(b->Views.GetCount(), 1) << "filled from the cached views of its view names";
    EXPECT_EQ(b->Views.GetView(0)->LibPathStr, "C:\\B.OLB");
    EXPECT_TRUE(b->WithViews);
    // The name is given in lower case here: names are matched ignoring case, paths are not. Taking
    // B has left A in place.
    std::unique_ptr<TDboLibPackage> a(cache.TakePackage("p", "C:\\A.OLB"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->LibPath, "C:\\A.OLB");
}

TEST_F(DboCacheTest, AComponentNeedsEveryPackageItsPartsName) {
    auto* info = new TDboLibPartInfo(&d);
    // Three parts name only two packages, since A and a are the same name; the complete component
    // below therefore holds 2 packages, not 3.
    for (const char* pkg : {"A", "a", "B"}) {
        auto* part = new TDboLibPart(&d);
        part->PkgName = pkg;
        info->AddPart(part);
    }
    TDboCachePartInfo element(&d, info);
    element.LibPath = "L";
    PackageItem("A", {"L"});
    TDboLibComponent partial(&d);
    // B is missing, so the result is false, yet the package that was found stays in the component.
    EXPECT_FALSE(cache.BuildComponent(element, partial));
    EXPECT_EQ(partial.Packages.GetCount(), 1);
    // The second build starts from fresh items, so it does not depend on what the first one left
    // in the cache.
    cache.Packages.Clear();
    // B is added before A, but the component lists A first: its order does not come from the order
    // in the cache.
    PackageItem("B", {"L"});
    PackageItem("A", {"L"});
    TDboLibComponent whole(&d);
    EXPECT_TRUE(cache.BuildComponent(element, whole));
    ASSERT_EQ(whole.Packages.GetCount(), 2);
    EXPECT_EQ(whole.Packages.Get(0)->Name, "A");
    EXPECT_EQ(whole.Packages.Get(1)->Name, "B");
    // Without parts no package is missing, but there is nothing to build either, and that counts
    // as a failure.
    TDboCachePartInfo nothing(&d, new TDboLibPartInfo(&d));
    TDboLibComponent none(&d);
    EXPECT_FALSE(cache.BuildComponent(nothing, none));
}

TEST_F(DboCacheTest, ReadingOrdersTheListsByNameAndRootIsWrittenAsZero) {
    cache.Root = 5;
    // Added as b, A, C and read back as A, b, C. A comparison by character code would give A, C,
    // b, so this order shows that case is ignored.
    ViewItem("b", {"L"});
    ViewItem("A", {"L"});
    ViewItem("C", {"L"});
    auto* s = new TDboLibSymbol(&d, 33);
    s->ViewName = "Z";
    cache.AddSymbol(s);
    auto* s2 = new TDboLibSymbol(&d, 34);
    s2->ViewName = "Y";
    cache.AddSymbol(s2);
    Bytes b = WriteRecord(cache);
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[1], 0);
    TDboCache back(&d);
    // ReadRecord gives the number of bytes left over; 0 means that reading used up exactly what
    // writing produced.
    EXPECT_EQ(ReadRecord(back, b), 0u);
    ASSERT_EQ(back.Views.GetCount(), 3);
    EXPECT_EQ(back.Views.GetItem(0)->Name, "A");
    EXPECT_EQ(back.Views.GetItem(1)->Name, "b");
    EXPECT_EQ(back.Views.GetItem(2)->Name, "C");
    EXPECT_EQ(back.Symbols.GetItem(0)->Name, "Z") << "symbols keep their order";
    auto* e = static_cast<TDboCacheSymbol*>(back.Symbols.GetItem(0)->GetElement(0));
    EXPECT_EQ(e->ID, 33);
    EXPECT_EQ(e->GetSymbol()->ID, 33);
    EXPECT_EQ(e->LibPath, "C:\\QUORIN\\ORCADLIB.OLB");
}

TEST_F(DboCacheTest, AddingAComponentWrapsEachRecordInAnItemOfItsOwn) {
    TDboLibComponent c(&d);
    for (const char* name : {"P1", "P2"}) {
        auto* package = new TDboLibPackage(&d);
        package->Name = name;
        package->LibPath = "C:\\MINE.OLB";
        auto* view = new TDboLibView(&d);
        view->ViewName = std::string(name) + ".Normal";
        view->LibPathStr = "C:\\MINE.OLB";
        package->AddView(view);
        c.Packages.Add(package);
    }
    c.PartInfo->CompName = "COMP";
    // The clock is fixed only around the call, because the new elements take their creation time
    // from it.
    SetDboFixedClock(99);
    cache.AddComponent(c);
    SetDboFixedClock(0);
    // The packages are moved, not copied, so the component is empty afterwards.
    EXPECT_EQ(c.Packages.GetCount(), 0);
    ASSERT_EQ(cache.Packages.GetCount(), 2);
    ASSERT_EQ(cache.Views.GetCount(), 2);
    ASSERT_EQ(cache.PartInfos.GetCount(), 1);
    EXPECT_EQ(cache.Views.GetItem(1)->Name, "P2.Normal");
    auto* pe = static_cast<TDboCachePackage*>(cache.Packages.GetItem(0)->GetElement(0));
    EXPECT_EQ(pe->GetPackage()->LibPath, "C:\\QUORIN\\ORCADLIB.OLB") << "the record takes the element's path";
    EXPECT_EQ(pe->DateCreated, 99);
    EXPECT_EQ(pe->ID, 6);
    EXPECT_EQ(pe->GetPackage()->Views.GetItem(0), nullptr) << "the view went to an item of its own";
    EXPECT_EQ(cache.PartInfos.GetItem(0)->Name, "COMP");
    Bytes b = WriteRecord(cache);
    TDboCache back(&d);
    EXPECT_EQ(ReadRecord(back, b), 0u);
    EXPECT_EQ(back.Packages.GetCount(), 2);
}

TEST_F(DboCacheTest, FindersAndEmptyItems) {
    TDboCacheItem* item = ViewItem("Abc", {});
    EXPECT_EQ(TDboCache::FindItemIgnoreCase("ABC", cache.Views), item);
    EXPECT_EQ(TDboCache::FindItemExact("ABC", cache.Views), nullptr);
    EXPECT_EQ(TDboCache::FindItemExact("Abc", cache.Views), item);
    // Two items now match ABC when case is ignored: the empty Abc, added first, and this one.
    ViewItem("ABC", {"L"});
    // The first match has no elements, so the exact name is tried.
    std::unique_ptr<TDboLibView> v(cache.TakeView("ABC", "L"));
    EXPECT_TRUE(v);
    EXPECT_EQ(item->FindElement("L"), nullptr);
}

}  // namespace
