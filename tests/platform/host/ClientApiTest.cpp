// The exports are looked up by name, as the plug-ins find them.
#include <dlfcn.h>

#include <cstring>

#include "HostTestHelper.h"
#include "WinGdi.h"

using namespace hosttest;

namespace {

// Finds a function by name among the symbols loaded into the process and casts it to F. Nothing
// checks the cast, so F must match the export's real signature. A name that is not found is
// recorded as a test failure, and the null pointer is still returned.
template <class F>
F Export(const char* name) {
    void* p = ::dlsym(RTLD_DEFAULT, name);
    EXPECT_NE(p, nullptr) << name;
    return reinterpret_cast<F>(p);
}

using PathToText = void (*)(const char*, char*);
using PathExtToText = void (*)(const char*, const char*, char*);
using GetBool = bool (*)();

// The size of the caller's buffer that the text exports write to: 4095 characters and the
// terminator.
constexpr size_t kBuffer = 4096;

// A 4096-byte result buffer followed by a guard that must stay untouched.
struct GuardedBuffer {
    char bytes[kBuffer + 64];
    // Filling the result part too means that an export which writes nothing cannot pass for one
    // that wrote an empty text.
    GuardedBuffer() { std::memset(bytes, '#', sizeof bytes); }
    bool GuardIntact() const {
        // Looks only at the 64 bytes behind the buffer, from 4096 to 4159; the result part may
        // hold anything.
        for (size_t i = kBuffer; i < sizeof bytes; ++i)
            if (bytes[i] != '#') return false;
        return true;
    }
};

TEST(ClientApi, EveryExportTheSystemCallsIsThere) {
    // Only the presence of each name is tested here; the signatures are exercised by the tests
    // that call the exports.
    for (const char* name : {"ClientAPI_GetClientInterface", "ClientAPI_GetPrefUseLuna",
                             "ClientAPI_GetPrefHideFloatingPanels", "ClientAPI_SetPrefHideFloatingPanels",
                             "ClientAPI_GetUseExternalWebBrowser", "ClientAPI_RemoveSynchronize",
                             "ClientAPI_GetIntegratedHelpSystem", "ClientAPI_GetUseSystemLocaleLanguage",
                             "ClientAPI_GetUseLocalizedDialogs", "ClientAPI_ExistSpecific",
                             "ClientAPI_ExtractWholeFileNameFromPath", "ClientAPI_ForceFileNameExtension",
                             "ClientAPI_ConvertFileNameToExeFileName", "ClientAPI_GetTranslationManager",
                             "ClientAPI_UpdateFont", "ClientAPI_SetErrorInfo", "ClientAPI_ClearErrorInfo",
                             "ClientAPI_HandleException", "ClientAPI_BeginCursor", "ClientAPI_EndCursor",
                             "VFSAPI_VFS_FileExists", "VFSAPI_VFS_DirectoryExists", "VFSAPI_VFSAssign",
                             "VFSAPI_VFS_ExtractFileDir", "VFSAPI_VFS_ExpandRelativePath"})
        EXPECT_NE(::dlsym(RTLD_DEFAULT, name), nullptr) << name;
    // The rest of the host's table stays absent, and callers cope.
    EXPECT_EQ(::dlsym(RTLD_DEFAULT, "ClientAPI_GetPrefAnimatedPanels"), nullptr);
}

TEST(ClientApi, NoClientWithoutARunningHost) {
    auto get = Export<void (*)(IClient**)>("ClientAPI_GetClientInterface");
    IClient* client = nullptr;
    get(&client);
    EXPECT_EQ(client, nullptr);
    // Without a host the preference exports still answer, with the same values that a new host has
    // as its defaults.
    EXPECT_TRUE(Export<GetBool>("ClientAPI_GetUseExternalWebBrowser")());
    EXPECT_FALSE(Export<GetBool>("ClientAPI_GetPrefUseLuna")());
}

TEST(ClientApi, TextResultsOfUpTo4095BytesComeBackWhole) {
    auto extract = Export<PathToText>("ClientAPI_ExtractWholeFileNameFromPath");
    // 4095 characters and the terminator fill the 4096 bytes exactly. The whole path is 13
    // characters longer, which shows that the limit applies to the result and not to the input.
    const std::string longest(4095, 'n');
    GuardedBuffer b;
    extract(("/some/folder/" + longest).c_str(), b.bytes);
    EXPECT_EQ(std::string(b.bytes), longest);
    EXPECT_TRUE(b.GuardIntact());
}

TEST(ClientApi, TextResultsThatDoNotFitAreEmptyAndStayInTheBuffer) {
    auto extract = Export<PathToText>("ClientAPI_ExtractWholeFileNameFromPath");
    auto force = Export<PathExtToText>("ClientAPI_ForceFileNameExtension");
    auto exe = Export<PathToText>("ClientAPI_ConvertFileNameToExeFileName");
    // One character more than fits: with its terminator this name needs 4097 bytes. The result
    // must then be empty rather than cut short, since a shortened name would be a different file.
    const std::string tooLong(4096, 'n');
    {
        GuardedBuffer b;
        extract(("/f/" + tooLong).c_str(), b.bytes);
        EXPECT_STREQ(b.bytes, "");
        EXPECT_TRUE(b.GuardIntact());
    }
    {
        GuardedBuffer b;
        // Neither part is too long alone: 4090 characters, the dot and the 6 of "PrjPcb" make
        // 4097, which is over the limit only after joining.
        force(std::string(4090, 'p').c_str(), "PrjPcb", b.bytes);
        EXPECT_STREQ(b.bytes, "");
        EXPECT_TRUE(b.GuardIntact());
    }
    {
        GuardedBuffer b;
        // The name itself is already over the limit, whatever folder would go before it.
        exe(tooLong.c_str(), b.bytes);
        EXPECT_STREQ(b.bytes, "");
        EXPECT_TRUE(b.GuardIntact());
    }
}

TEST(ClientApi, FileNameHelpers) {
    auto extract = Export<PathToText>("ClientAPI_ExtractWholeFileNameFromPath");
    auto force = Export<PathExtToText>("ClientAPI_ForceFileNameExtension");
    // A path without a folder is its own name, and one that ends in a slash has an empty name.
    struct {
        const char* path;
        const char* name;
    } names[] = {{"/a/b/board.PcbDoc", "board.PcbDoc"}, {"board", "board"}, {"/a/b/", ""}, {"", ""}};
    for (const auto& c : names) {
        GuardedBuffer b;
        extract(c.path, b.bytes);
        EXPECT_STREQ(b.bytes, c.name) << c.path;
    }
    // Only the last extension is replaced, so "/w/top.sch.bak" becomes "/w/top.sch.SchDoc". The
    // new extension may come with or without its dot, an empty one removes the old, and a dot in a
    // folder name, as in "/w.d/top", does not start an extension.
    struct {
        const char* path;
        const char* ext;
        const char* result;
    } forced[] = {
        {"/w/Imported Top/top.dsn", "PrjPcb", "/w/Imported Top/top.PrjPcb"},
        {"/w/top", "PrjPcb", "/w/top.PrjPcb"},
        {"/w/top.sch.bak", ".SchDoc", "/w/top.sch.SchDoc"},
        {"/w.d/top", "txt", "/w.d/top.txt"},
        {"/w/top.dsn", "", "/w/top"},
    };
    for (const auto& c : forced) {
        GuardedBuffer b;
        force(c.path, c.ext, b.bytes);
        EXPECT_STREQ(b.bytes, c.result) << c.path;
    }
}

// For the exports whose answers depend on a running host; each of these tests calls StartWith
// first. The plain ClientApi tests run without one.
class ClientApiWithHost : public HostTest {};

TEST_F(ClientApiWithHost, ClientIsHandedOutCounted) {
    host::Host& h = StartWith();
    auto get = Export<void (*)(IClient**)>("ClientAPI_GetClientInterface");
    IClient* client = nullptr;
    get(&client);
    ASSERT_EQ(client, h.Client());
    // The export hands out a counted reference, which the caller has to give back.
    client->Release();
}

TEST_F(ClientApiWithHost, PreferencesHaveDefaultsAndCanBeSetAndKept) {
    host::Host& h = StartWith();
    struct {
        const char* name;
        const char* exportName;
        bool byDefault;
    } prefs[] = {
        {"UseLuna", "ClientAPI_GetPrefUseLuna", false},
        {"HideFloatingPanels", "ClientAPI_GetPrefHideFloatingPanels", false},
        {"UseExternalWebBrowser", "ClientAPI_GetUseExternalWebBrowser", true},
        {"IntegratedHelpSystem", "ClientAPI_GetIntegratedHelpSystem", false},
        {"UseLocalizedDialogs", "ClientAPI_GetUseLocalizedDialogs", false},
    };
    // Each preference is flipped away from its default, so an export with a fixed answer or one
    // tied to the wrong name fails. The flipped values are also what the later host is expected to
    // find.
    for (const auto& p : prefs) {
        EXPECT_EQ(Export<GetBool>(p.exportName)(), p.byDefault) << p.name;
        h.SetPreference(p.name, !p.byDefault);
        EXPECT_EQ(Export<GetBool>(p.exportName)(), !p.byDefault) << p.name;
    }
    auto locale = Export<uint32_t (*)()>("ClientAPI_GetUseSystemLocaleLanguage");
    EXPECT_EQ(locale(), 0u);
    h.SetPreference("UseSystemLocaleLanguage", true);
    // This export answers a 32-bit number instead of a bool. It is 0 while the preference is off;
    // once it is on, only the low byte is compared and the upper bits may differ.
    EXPECT_EQ(locale() & 0xFF, 1u);

    // The loop left this preference on, so the export has a real change to make, and the later
    // host must see this value and not the loop's.
    Export<void (*)(bool)>("ClientAPI_SetPrefHideFloatingPanels")(false);
    EXPECT_FALSE(h.Preference("HideFloatingPanels"));

    // A host started later in the same settings folder sees them.
    host::StopHost();
    // From here on h refers to a stopped host and must not be used; the checks go through again.
    // Both folders are the same as before, so the values can only come from what was stored there.
    host::HostConfig config;
    config.installFolder = folder_.path() + "install";
    config.settingsFolder = SettingsFolder();
    host::Host& again = host::StartHost(config);
    EXPECT_TRUE(again.Preference("UseLuna"));
    EXPECT_FALSE(again.Preference("UseExternalWebBrowser"));
    EXPECT_FALSE(again.Preference("HideFloatingPanels"));
}

TEST_F(ClientApiWithHost, FileExistenceTests) {
    StartWith();
    WriteFile(folder_.path() + "present.txt", "x");
    auto exists = Export<bool (*)(const char*)>("ClientAPI_ExistSpecific");
    auto vfs = Export<bool (*)(const char*)>("VFSAPI_VFS_FileExists");
    // Both exports have the same signature and must agree, also on an empty path and on null,
    // which count as absent.
    for (auto f : {exists, vfs}) {
        EXPECT_TRUE(f((folder_.path() + "present.txt").c_str()));
        EXPECT_FALSE(f((folder_.path() + "absent.txt").c_str()));
        EXPECT_FALSE(f(folder_.path().c_str()));  // a folder is no file
        EXPECT_FALSE(f(""));
        EXPECT_FALSE(f(nullptr));
    }
    auto folderExists = Export<bool (*)(const char*)>("VFSAPI_VFS_DirectoryExists");
    EXPECT_TRUE(folderExists(folder_.path().c_str()));
    EXPECT_FALSE(folderExists((folder_.path() + "present.txt").c_str()));  // a file is no folder
    EXPECT_FALSE(folderExists((folder_.path() + "absent").c_str()));
    EXPECT_FALSE(folderExists(""));
    EXPECT_FALSE(folderExists(nullptr));
}

TEST(ClientApi, FileLayerPathsAreTheLocalOnes) {
    auto assign = Export<void (*)(const char*, char*)>("VFSAPI_VFSAssign");
    auto folderOf = Export<void (*)(const char*, char*)>("VFSAPI_VFS_ExtractFileDir");
    auto expand = Export<void (*)(const char*, const char*, char*)>("VFSAPI_VFS_ExpandRelativePath");
    const struct {
        const char* path;
        const char* folder;
    } folders[] = {{"/models/a.lib", "/models"}, {"/a.lib", "/"}, {"a.lib", ""}, {"/x/y/", "/x/y"}};
    // The slash at the end is dropped, as in "/x/y/" to "/x/y", except for the root, where
    // "/a.lib" gives "/". A bare file name has no folder and gives an empty text.
    for (const auto& c : folders) {
        GuardedBuffer b;
        folderOf(c.path, b.bytes);
        EXPECT_EQ(std::string(b.bytes), c.folder) << c.path;
        EXPECT_TRUE(b.GuardIntact()) << c.path;
    }
    GuardedBuffer local;
    // A local path passes through unchanged.
    assign("/models/a.lib", local.bytes);
    EXPECT_EQ(std::string(local.bytes), "/models/a.lib");
    const struct {
        const char *base, *relative, *whole;
    } paths[] = {{"/prj", "PSpice Models/a.ckt", "/prj/PSpice Models/a.ckt"},
                 {"/prj/", "a.ckt", "/prj/a.ckt"},
                 {"/prj", "/abs/a.ckt", "/abs/a.ckt"}};
    // One slash joins base and relative path, whether or not the base already ends in one: "/prj"
    // and "/prj/" both lead to "/prj/a.ckt". An absolute path ignores the base.
    for (const auto& c : paths) {
        GuardedBuffer b;
        expand(c.base, c.relative, b.bytes);
        EXPECT_EQ(std::string(b.bytes), c.whole) << c.relative;
    }
}

TEST_F(ClientApiWithHost, ExeFileNameIsBesideTheHost) {
    host::Host& h = StartWith();
    auto exe = Export<PathToText>("ClientAPI_ConvertFileNameToExeFileName");
    GuardedBuffer b;
    exe("/elsewhere/extracta.exe", b.bytes);
    // Only the file name of the input is kept and its folder is dropped. InstallFolder must end in
    // a slash, because the name is appended to it directly.
    EXPECT_EQ(std::string(b.bytes), h.InstallFolder() + "extracta.exe");
}

TEST_F(ClientApiWithHost, CursorsStackAndRestore) {
    host::Host& h = StartWith();
    auto begin = Export<void (*)(uint16_t)>("ClientAPI_BeginCursor");
    auto end = Export<void (*)()>("ClientAPI_EndCursor");
    // Cursor numbers are negative but travel as unsigned 16-bit values: -11 is passed as 65525,
    // and the host must turn it back into -11.
    begin(static_cast<uint16_t>(-11));
    begin(static_cast<uint16_t>(-2));
    ASSERT_EQ(h.CursorStack().size(), 2u);
    // Index 0 is the cursor begun first; later ones are added behind it.
    EXPECT_EQ(h.CursorStack()[0], -11);
    end();
    end();
    end();  // one too many: nothing to restore
    EXPECT_TRUE(h.CursorStack().empty());
}

TEST_F(ClientApiWithHost, ErrorsReportedToTheHostAreKept) {
    host::Host& h = StartWith();
    auto setError = Export<void (*)(const WideChar*, const WideChar*, void*)>("ClientAPI_SetErrorInfo");
    auto clear = Export<void (*)()>("ClientAPI_ClearErrorInfo");
    auto handle = Export<void (*)(void*)>("ClientAPI_HandleException");
    setError(u"List index out of bounds (3)", u"report text", nullptr);
    // Clearing ends the pending state but keeps the report in the list, where it stays marked as
    // not handled.
    clear();
    setError(u"Disk full", u"", nullptr);
    // Marks the report made last as handled, and so only the second entry carries the mark.
    handle(nullptr);
    ASSERT_EQ(h.ReportedErrors().size(), 2u);
    EXPECT_EQ(h.ReportedErrors()[0].text, u"List index out of bounds (3)");
    EXPECT_EQ(h.ReportedErrors()[0].details, u"report text");
    EXPECT_FALSE(h.ReportedErrors()[0].handled);
    EXPECT_EQ(h.ReportedErrors()[1].text, u"Disk full");
    EXPECT_TRUE(h.ReportedErrors()[1].handled);
    // Pending from a report until it is cleared or handled.
    EXPECT_FALSE(h.ErrorPending());
    // Reports a third error, because clear and handle have left nothing pending by now.
    setError(u"Locked", u"", nullptr);
    EXPECT_TRUE(h.ErrorPending());
    clear();
    EXPECT_FALSE(h.ErrorPending());
}

TEST_F(ClientApiWithHost, TheHostsLanguageTranslatesFormTextsAndFonts) {
    host::Host& h = StartWith();
    auto getManager = Export<void (*)(IUnknown**)>("ClientAPI_GetTranslationManager");
    auto updateFont = Export<int32_t (*)(void*)>("ClientAPI_UpdateFont");
    h.AddTranslation(u"ImportDialog", u"Caption.'Import'", u"Einlesen");
    IUnknown* raw = nullptr;
    getManager(&raw);
    ASSERT_NE(raw, nullptr);
    // attach takes over the reference that came with the raw pointer, so it is released once and
    // not counted again.
    ComPtr<IUnknown> unknown = ComPtr<IUnknown>::attach(raw);
    ComPtr<ITranslationManager> manager = unknown.as<ITranslationManager>();
    ASSERT_TRUE(manager);
    bool active = false;
    EXPECT_EQ(manager->GetActive(active), S_OK);
    EXPECT_TRUE(active);
    // Section and key must both match. On a miss the call still succeeds, and the text passed in
    // is left as it was.
    struct Case {
        std::u16string section, key;
        bool found;
        std::u16string text;
    } cases[] = {{u"ImportDialog", u"Caption.'Import'", true, u"Einlesen"},
                 {u"ImportDialog", u"Caption.'Export'", false, u"as before"},
                 {u"OtherDialog", u"Caption.'Import'", false, u"as before"}};
    for (const Case& c : cases) {
        WideString text = u"as before";
        // Starts as the opposite of what is expected, so the check fails unless Translate writes
        // it.
        bool found = !c.found;
        EXPECT_EQ(manager->Translate(c.section, c.key, text, found), S_OK);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(text, c.text);
    }
    manager->SetSection(u"ImportDialog");
    manager->SetSection(u"");
    // Sections are recorded in the order they were set, the empty one included.
    EXPECT_EQ(h.TranslationSections(), (std::vector<WideString>{u"ImportDialog", u""}));

    // Fonts keep theirs until the host has a locale font.
    LOGFONT font{};
    std::strcpy(font.lfFaceName, "Designed Sans");
    font.lfHeight = -11;
    // The result tells whether the font was changed: 0 leaves it alone, 1 means that the host's
    // face name and character set were put in. The height stays at -11 in both cases.
    EXPECT_EQ(updateFont(&font), 0);
    EXPECT_STREQ(font.lfFaceName, "Designed Sans");
    h.SetLocaleFont("Locale Gothic", 128);
    EXPECT_EQ(updateFont(&font), 1);
    EXPECT_STREQ(font.lfFaceName, "Locale Gothic");
    EXPECT_EQ(font.lfCharSet, 128);
    EXPECT_EQ(font.lfHeight, -11);
}

TEST_F(ClientApiWithHost, NeutralServices) {
    host::Host& h = StartWith();
    // An invalid non-null start value, so the null below must have been written by the export. No
    // translation was added in this test, and the host then hands out no manager.
    IUnknown* manager = reinterpret_cast<IUnknown*>(1);
    Export<void (*)(IUnknown**)>("ClientAPI_GetTranslationManager")(&manager);
    EXPECT_EQ(manager, nullptr);
    EXPECT_EQ(Export<int32_t (*)(void*)>("ClientAPI_UpdateFont")(nullptr), 0);
    auto remove = Export<void (*)(IUnknown*)>("ClientAPI_RemoveSynchronize");
    remove(h.Client());
    remove(nullptr);
    // Two calls were made but only one is counted, because a null object is ignored.
    EXPECT_EQ(h.RemovedSynchronizeObjects(), 1);
}

}  // namespace
