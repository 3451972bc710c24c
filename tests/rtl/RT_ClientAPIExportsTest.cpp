// This program plays the host: it exports some of the ClientAPI_* names, and
// the binding must find exactly those in the main program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Runtime.h"
#include "RT_Startup.h"

namespace {

// The host's state behind its exports.
fake::Client* gHostClient = nullptr;
bool gLuna = true;
bool gExternalBrowser = false;
bool gHideFloatingPanels = false;
// Nonzero, but with a low byte of zero, so the wrapper reads it as false.
uint32_t gLocaleAnswer = 0x100;
std::string gTextResult;
// Plain uncounted pointers, kept only to compare addresses; they must not be used to reach the
// objects.
std::vector<IUnknown*> gRemoved;
// A begin records its cursor number and an end records -1, which no uint16_t cursor can equal.
std::vector<int> gCursorCalls;
std::vector<std::u16string> gErrorTexts;

}  // namespace

// Hands out a counted reference that the receiver has to release, or a null pointer without
// counting when there is no client.
QUORIN_EXPORT void ClientAPI_GetClientInterface(IClient** client) {
    *client = gHostClient;
    if (gHostClient) gHostClient->AddRef();
}
QUORIN_EXPORT bool ClientAPI_GetPrefUseLuna() { return gLuna; }
QUORIN_EXPORT bool ClientAPI_GetPrefHideFloatingPanels() { return gHideFloatingPanels; }
QUORIN_EXPORT void ClientAPI_SetPrefHideFloatingPanels(bool value) { gHideFloatingPanels = value; }
QUORIN_EXPORT bool ClientAPI_GetUseExternalWebBrowser() { return gExternalBrowser; }
QUORIN_EXPORT uint32_t ClientAPI_GetUseSystemLocaleLanguage() { return gLocaleAnswer; }
QUORIN_EXPORT void ClientAPI_RemoveSynchronize(IUnknown* object) { gRemoved.push_back(object); }
// Ignores the path and answers whatever the test put into gTextResult. The copy includes the
// terminating zero, so the caller's buffer needs one byte more than the text.
QUORIN_EXPORT void ClientAPI_ExtractWholeFileNameFromPath(const char*, char* result) {
    std::memcpy(result, gTextResult.c_str(), gTextResult.size() + 1);
}
// Appends the extension after a dot without looking for one already in the path.
QUORIN_EXPORT void ClientAPI_ForceFileNameExtension(const char* path, const char* extension, char* result) {
    std::string text = std::string(path) + "." + extension;
    std::memcpy(result, text.c_str(), text.size() + 1);
}
// Joins both texts with a bar so that one comparison checks source and description together; the
// third argument is ignored.
QUORIN_EXPORT void ClientAPI_SetErrorInfo(const WideChar* source, const WideChar* description, void*) {
    gErrorTexts.push_back(std::u16string(source) + u"|" + description);
}
QUORIN_EXPORT void ClientAPI_BeginCursor(uint16_t cursor) { gCursorCalls.push_back(cursor); }
QUORIN_EXPORT void ClientAPI_EndCursor() { gCursorCalls.push_back(-1); }

// The host exists before any library in it starts.
__attribute__((constructor(101))) static void StartTheHost() {
    // gHostClient is initialised to null at compile time, so no later initialiser of this program
    // can overwrite the pointer set here.
    gHostClient = new fake::Client;
    // The host's own reference, the one the client test still expects to find. It is not released
    // in this program, so the client lives until the process ends.
    gHostClient->AddRef();
}
QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

namespace {

class Synchronized final : public ISynchronizeObject, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(ISynchronizeObject)
};

// Offers nothing beyond IUnknown, so unregistering has to pass it over.
class Plain final : public IUnknown, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(IUnknown)
};

}  // namespace

TEST(HostExports, TheTableHoldsExactlyTheExportedNames) {
    // ClientAPI_BeginCursor and ClientAPI_EndCursor are exported above but left out here, because
    // they have no slot in the table.
    const std::set<std::string> exported = {
        "ClientAPI_GetClientInterface",     "ClientAPI_GetPrefUseLuna",
        "ClientAPI_GetPrefHideFloatingPanels", "ClientAPI_SetPrefHideFloatingPanels",
        "ClientAPI_GetUseExternalWebBrowser", "ClientAPI_GetUseSystemLocaleLanguage",
        "ClientAPI_RemoveSynchronize",      "ClientAPI_ExtractWholeFileNameFromPath",
        "ClientAPI_ForceFileNameExtension", "ClientAPI_SetErrorInfo"};
    // The loop alone would not notice an exported name that has no slot at all; the number of
    // filled slots, compared with the size of the set, does.
    int found = 0;
    for (int i = 0; i < cClientEntryCount; ++i) {
        bool expected = exported.count(cClientEntryNames[i]) > 0;
        EXPECT_EQ(ClientEntryTable()[i] != nullptr, expected) << cClientEntryNames[i];
        found += ClientEntryTable()[i] != nullptr;
    }
    EXPECT_EQ(found, static_cast<int>(exported.size()));
    EXPECT_EQ(FindHostEntry("ClientAPI_BeginCursor"), reinterpret_cast<void*>(&ClientAPI_BeginCursor));
}

TEST(HostExports, TheClientComesFromTheHostAndIsNotCounted) {
    EXPECT_EQ(GetClient().get(), gHostClient);
    // Only the host's own reference is left once start-up is over.
    EXPECT_EQ(gHostClient->RefCount(), 1u);
    {
        // A caller that keeps the client in a ComPtr adds its own reference, so there are two
        // until the block ends.
        ComPtr<IClient> counted = GetClient();
        EXPECT_EQ(gHostClient->RefCount(), 2u);
    }
    EXPECT_EQ(GetDialogParentWindow(), reinterpret_cast<uintptr_t>(gHostClient->mainWindow));
}

TEST(HostExports, BooleanWrappersAskTheHost) {
    EXPECT_TRUE(Host_GetPrefUseLuna());
    // Without the export this wrapper answers true, so false proves that the host was asked.
    EXPECT_FALSE(Host_GetUseExternalWebBrowser());
    gExternalBrowser = true;
    EXPECT_TRUE(Host_GetUseExternalWebBrowser());
    Host_SetPrefHideFloatingPanels(true);
    EXPECT_TRUE(gHideFloatingPanels);
    EXPECT_TRUE(Host_GetPrefHideFloatingPanels());
    // Exports that are missing still answer their neutral value.
    EXPECT_FALSE(Host_GetIntegratedHelpSystem());
    // The root folder exists, so this false comes from the absent export and not from a look at
    // the file system.
    EXPECT_FALSE(Host_ExistSpecific("/"));
}

TEST(HostExports, OnlyTheLowByteOfTheLocaleAnswerCounts) {
    // 0x100 and 0xFFFFFF00 are nonzero but end in 00 and count as false; 0x101 ends in 01 and
    // counts as true.
    const std::pair<uint32_t, bool> cases[] = {{0x0, false}, {0x1, true}, {0x100, false}, {0x101, true},
                                               {0xFFFFFF00, false}, {0xFF, true}};
    for (auto [answer, expected] : cases) {
        gLocaleAnswer = answer;
        EXPECT_EQ(Host_GetUseSystemLocaleLanguage(), expected) << std::hex << answer;
    }
}

TEST(HostExports, TextResultsComeBackWholeUpTo4095Characters) {
    // With its terminating zero this makes the export write 4096 bytes.
    gTextResult = std::string(4095, 'x');
    EXPECT_EQ(Host_ExtractWholeFileNameFromPath("/p"), gTextResult);
    gTextResult = "file.txt";
    // A short text after the long one shows that nothing of the earlier answer is left behind it.
    EXPECT_EQ(Host_ExtractWholeFileNameFromPath("/a/file.txt"), "file.txt");
    gTextResult.clear();
    EXPECT_EQ(Host_ExtractWholeFileNameFromPath("/a/"), "");
    EXPECT_EQ(Host_ForceFileNameExtension("/a/board", "PcbDoc"), "/a/board.PcbDoc");
    EXPECT_EQ(Host_ConvertFileNameToExeFileName("x"), "");
}

TEST(HostExports, TheCursorPairIsBoundApart) {
    gCursorCalls.clear();
    Host_BeginCursor(11);
    Host_EndCursor();
    EXPECT_EQ(gCursorCalls, (std::vector<int>{11, -1}));
}

TEST(HostExports, ErrorTextsReachTheHost) {
    gErrorTexts.clear();
    Host_SetErrorInfo(u"Lib.dll", u"Disk full", nullptr);
    Host_ClearErrorInfo();  // not exported here: nothing happens
    EXPECT_EQ(gErrorTexts, (std::vector<std::u16string>{u"Lib.dll|Disk full"}));
}

TEST(HostExports, UnloadRemovesOnlySynchronizeObjects) {
    gRemoved.clear();
    // This reference keeps the object alive after the list lets go of it, so that its count can be
    // read at the end; the Plain object has no such holder.
    ComPtr<Synchronized> sync(new Synchronized);
    SynchronizeObjects().emplace_back(new Plain);
    SynchronizeObjects().emplace_back(sync.get());
    UnregisterSynchronizeObjects();
    ASSERT_EQ(gRemoved.size(), 1u);
    EXPECT_EQ(gRemoved[0], static_cast<ISynchronizeObject*>(sync.get()));
    EXPECT_TRUE(SynchronizeObjects().empty());
    EXPECT_EQ(sync->RefCount(), 1u);
}

TEST(HostExports, TheServerModuleReferenceIsNotCounted) {
    // The only counted reference. The runtime stores the module without counting it, so it has to
    // be set back to null before this pointer goes out of scope.
    ComPtr<fake::HostServer> module(new fake::HostServer(u"Mine"));
    SetServerModule(module.get());
    EXPECT_EQ(module->RefCount(), 1u);
    EXPECT_EQ(GetServerModule().get(), static_cast<IServerModule*>(module.get()));
    SetServerModule(nullptr);
    EXPECT_FALSE(GetServerModule());
    EXPECT_EQ(GetClient().get(), gHostClient);
}

TEST(HostExports, TheHostsLanguagePreferenceChoosesTheLocalizedResources) {
    namespace fs = std::filesystem;
    // mkdtemp writes the final name over the X characters, so this has to be a writable array.
    char pattern[] = "/tmp/rtexportsXXXXXX";
    const std::string install = mkdtemp(pattern);
    setenv("QUORIN_INSTALL_DIR", install.c_str(), 1);
    // LC_ALL and LC_MESSAGES take precedence over LANG and would hide the German setting made
    // here.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "de_DE.UTF-8", 1);
    const std::string resources = install + "/System/Resources/";

    gLocaleAnswer = 0;
    EXPECT_EQ(GetLocalizedResourcesFolder(), install + "/System/");
    gLocaleAnswer = 1;
    // The folder of the locale when it exists, else the primary language's.
    EXPECT_EQ(GetLocalizedResourcesFolder(), resources + "7/");
    fs::create_directories(resources + "1031");
    EXPECT_EQ(GetLocalizedResourcesFolder(), resources + "1031/");
    EXPECT_EQ(GetHelpFolder(), resources + "1031/Help/");

    unsetenv("QUORIN_INSTALL_DIR");
    fs::remove_all(install);
}
