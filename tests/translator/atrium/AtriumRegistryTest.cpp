// The importer registry of the server module "Atrium": which plug-ins of the
// System folder it registers, in which order, which it frees, and what its
// lookups answer.
#include <filesystem>

#include "AtriumTestHelper.h"
#include "ImporterController.h"

using atriumtest::IsMapped;
using atriumtest::NameOf;

namespace {

// Runs one registry query, checks its result code and wraps the pointer it hands out. A name, kind
// or file lookup that finds nothing is expected to give S_OK with a null pointer, which is why
// S_OK is the default; a bad index gives E_UNEXPECTED, also with null. The returned ComPtr takes
// over the raw pointer's reference, so callers release nothing themselves.
template <class F>
ComPtr<IImporterController> Lookup(F&& call, HRESULT expected = S_OK) {
    IImporterController* raw = reinterpret_cast<IImporterController*>(0x1);  // must be cleared
    EXPECT_EQ(call(raw), expected);
    return ComPtr<IImporterController>::attach(raw);
}

class AtriumRegistry : public atriumtest::InstallFixture {
protected:
    // Files in an order that differs from the controllers' names; Delta
    // repeats Alpha's name in other letter case, Beta and Gamma share a kind.
    void AddThreeImportersAndNoise() {
        AddAtrium();
        // In file order Alpha, Beta and Gamma carry the names PADS, Orcad and CADSTAR, the exact
        // reverse of name order, so a registry that kept the file order would fail the check of
        // the name list.
        AddConfigImporter("Alpha.IWZ", {"Name=PADS", "Description=first PADS", "Kind=PADS_ASC|PADS ASCII|.asc"});
        AddConfigImporter("Beta.IWZ", {"Name=Orcad", "Description=Orcad", "Kind=ORCAD_DSN|Orcad Designs|.dsn",
                                       "Kind=SHARED|Shared by Orcad|.shr"});
        AddConfigImporter("Delta.IWZ", {"Name=pads", "Description=second PADS", "Kind=OTHER|Other|.oth"});
        AddConfigImporter("Gamma.iwz", {"Name=CADSTAR", "Description=CADSTAR", "Kind=SHARED|Shared by CADSTAR|.shr"});
        // None of the next three may be registered: a folder with the importer extension, a file
        // with it that is no library, and a real importer under another extension.
        std::filesystem::create_directory(system_ + "x.IWZ");
        atriumtest::WriteFile(system_ + "Broken.IWZ", "not a library");
        AddConfigImporter("Elsewhere.dll", {"Name=NotAnImporterFile"});
    }
};

TEST_F(AtriumRegistry, RegistersEachNameOnceInNameOrderAndFreesTheRest) {
    AddThreeImportersAndNoise();
    StartHost();
    ComPtr<IImporterRegistry> registry = Registry();
    ASSERT_TRUE(registry) << "Atrium did not answer IImporterRegistry";

    // -1 is no possible count, so a call that returns S_OK without writing its result still fails
    // the test.
    int32_t count = -1;
    ASSERT_EQ(registry->GetImporterCount(count), S_OK);
    ASSERT_EQ(count, 3);
    std::vector<std::string> names;
    for (int32_t i = 0; i < count; ++i)
        names.push_back(NameOf(Lookup([&](auto& c) { return registry->GetImporter(i, c); }).get()));
    EXPECT_EQ(names, (std::vector<std::string>{"CADSTAR", "Orcad", "PADS"}));

    // The first plug-in of a name stays loaded; the later one was unloaded.
    ComPtr<IImporterController> pads = Lookup([&](auto& c) { return registry->GetImporterByName(u"pAdS", c); });
    WideString description;
    ASSERT_TRUE(pads);
    pads->GetDescription(description);
    EXPECT_EQ(description, u"first PADS");
    EXPECT_TRUE(IsMapped(system_ + "Alpha.IWZ"));
    EXPECT_FALSE(IsMapped(system_ + "Delta.IWZ"));
    // Only Delta announces OTHER, so a null answer shows that its kinds were dropped along with
    // its repeated name.
    EXPECT_FALSE(Lookup([&](auto& c) { return registry->GetImporterByDocKind(u"OTHER", c); }));

    // With three importers the valid indexes are 0 to 2; these two lie just outside either end.
    for (int32_t bad : {-1, 3}) {
        EXPECT_FALSE(Lookup([&](auto& c) { return registry->GetImporter(bad, c); }, E_UNEXPECTED)) << bad;
    }

    // Both references go before the host stops: releasing them once the plug-ins are unmapped
    // would call into code that is gone.
    pads = nullptr;
    registry = nullptr;
    StopHost();
    EXPECT_FALSE(IsMapped(system_ + "Alpha.IWZ"));
    EXPECT_FALSE(IsMapped(system_ + "Gamma.iwz"));
}

TEST_F(AtriumRegistry, LookupsByNameKindAndFile) {
    AddThreeImportersAndNoise();
    StartHost();
    ComPtr<IImporterRegistry> registry = Registry();
    ASSERT_TRUE(registry);

    struct Case {
        const char16_t* question;
        std::string byName, byKind, forFile;
    };
    const Case cases[] = {
        {u"orcad", "Orcad", "<none>", "<none>"},
        {u"ORCAD_DSN", "<none>", "Orcad", "<none>"},
        // Both Orcad and CADSTAR announce SHARED: the first found (Beta) keeps it.
        {u"shared", "<none>", "Orcad", "<none>"},
        {u"Board.DSN", "<none>", "<none>", "Orcad"},
        // Both read ".shr": the first in name order answers.
        {u"Board.shr", "<none>", "<none>", "CADSTAR"},
        {u"Board.asc", "<none>", "<none>", "PADS"},
        {u"Board.unknown", "<none>", "<none>", "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.question));
        EXPECT_EQ(NameOf(Lookup([&](auto& r) { return registry->GetImporterByName(c.question, r); }).get()), c.byName);
        EXPECT_EQ(NameOf(Lookup([&](auto& r) { return registry->GetImporterByDocKind(c.question, r); }).get()), c.byKind);
        EXPECT_EQ(NameOf(Lookup([&](auto& r) { return registry->FindImporterForFile(c.question, r); }).get()),
                  c.forFile);
    }

    const std::pair<const char16_t*, const char16_t*> kinds[] = {
        {u"a.shr", u"SHARED"}, {u"a.ASC", u"PADS_ASC"}, {u"a.dsn", u"ORCAD_DSN"}, {u"a.txt", u""}};
    for (const auto& [file, kind] : kinds) {
        // The old text must be replaced even when no kind matches: a.txt expects S_OK with an
        // empty string.
        WideString answer = u"stale";
        EXPECT_EQ(registry->GetDocKindOfFile(file, answer), S_OK);
        EXPECT_EQ(answer, kind) << WideToUtf8(file);
    }
}

TEST_F(AtriumRegistry, AFolderWithoutImportersGivesAnEmptyRegistry) {
    AddAtrium();
    std::filesystem::create_directory(system_ + "x.IWZ");
    StartHost();
    ComPtr<IImporterRegistry> registry = Registry();
    ASSERT_TRUE(registry);
    int32_t count = -1;
    EXPECT_EQ(registry->GetImporterCount(count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(Lookup([&](auto& c) { return registry->GetImporterByName(u"PADS", c); }));
    EXPECT_FALSE(Lookup([&](auto& c) { return registry->FindImporterForFile(u"a.asc", c); }));
    EXPECT_FALSE(Lookup([&](auto& c) { return registry->GetImporterByDocKind(u"PADS_ASC", c); }));
    EXPECT_FALSE(Lookup([&](auto& c) { return registry->GetImporter(0, c); }, E_UNEXPECTED));
    // The registry is the module: it answers the module's interfaces too.
    EXPECT_TRUE(registry.as<IServerModule>());
}

TEST_F(AtriumRegistry, AControllerThatCannotNameItselfFailsTheServer) {
    AddAtrium();
    // A healthy importer stands beside the failing one, so the test also covers freeing a plug-in
    // that was not at fault.
    AddConfigImporter("Alpha.IWZ", {"Name=PADS"});
    AddConfigImporter("Beta.IWZ", {"Name=Broken", "FailName=1"});
    host::Host& h = StartHost();
    EXPECT_EQ(h.FindServerModule(u"Atrium"), nullptr);
    // Stays false when the host has no record of Atrium.dll, so a missing record fails the test
    // just as another outcome does.
    bool reported = false;
    for (const host::LibraryRecord& r : h.Libraries())
        if (r.fileName == "Atrium.dll") reported = r.outcome == host::LibraryOutcome::Failed;
    EXPECT_TRUE(reported);
    EXPECT_FALSE(Registry());
    // What the failed discovery had loaded is freed again.
    EXPECT_FALSE(IsMapped(system_ + "Alpha.IWZ"));
    EXPECT_FALSE(IsMapped(system_ + "Beta.IWZ"));
}

}  // namespace
