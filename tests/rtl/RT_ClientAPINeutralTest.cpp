// A library loaded by a program that exports none of the host's names: it
// must load and answer neutral values everywhere.
#include <gtest/gtest.h>

#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_CommandLauncher.h"
#include "RT_Startup.h"
#include "RT_Workspace.h"
#include "Rt_forms.h"

QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

namespace {

class Synchronized final : public ISynchronizeObject, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(ISynchronizeObject)
};

}  // namespace

TEST(NeutralHost, TheLibraryStartsWithAnEmptyTableAndNoClient) {
    EXPECT_TRUE(RtlStarted());
    EXPECT_TRUE(ClientEntryPointsBound());
    EXPECT_FALSE(GetClient());
    EXPECT_FALSE(GetServerModule());
    for (int i = 0; i < cClientEntryCount; ++i) EXPECT_EQ(ClientEntryTable()[i], nullptr) << cClientEntryNames[i];
    EXPECT_EQ(FindHostEntry("ClientAPI_GetClientInterface"), nullptr);
}

TEST(NeutralHost, TheTableHoldsTheHostNamesInOrder) {
    EXPECT_STREQ(cClientEntryNames[0], "ClientAPI_GetClientInterface");
    EXPECT_STREQ(cClientEntryNames[11], "ClientAPI_GetPrefUseLuna");
    EXPECT_STREQ(cClientEntryNames[55], "ClientAPI_GetUseExternalWebBrowser");
    EXPECT_STREQ(cClientEntryNames[cClientEntryCount - 1], "ClientAPI_SetUpdatesInfo");
    for (int i = 0; i < cClientEntryCount; ++i) {
        EXPECT_EQ(ClientEntryIndex(cClientEntryNames[i]), i);
        EXPECT_EQ(std::string(cClientEntryNames[i]).rfind("ClientAPI_", 0), 0u);
    }
    EXPECT_EQ(ClientEntryIndex("ClientAPI_BeginCursor"), -1);
    EXPECT_EQ(ClientEntryIndex(nullptr), -1);
}

TEST(NeutralHost, BooleanWrappersAnswerFalseExceptTheExternalBrowser) {
    struct Case {
        const char* name;
        bool (*wrapper)();
        bool expected;
    };
    const Case cases[] = {
        {"GetPrefUseLuna", Host_GetPrefUseLuna, false},
        {"GetPrefHideFloatingPanels", Host_GetPrefHideFloatingPanels, false},
        {"GetUseExternalWebBrowser", Host_GetUseExternalWebBrowser, true},
        {"GetIntegratedHelpSystem", Host_GetIntegratedHelpSystem, false},
        {"GetUseSystemLocaleLanguage", Host_GetUseSystemLocaleLanguage, false},
        {"GetUseLocalizedDialogs", Host_GetUseLocalizedDialogs, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.wrapper(), c.expected) << c.name;
    EXPECT_FALSE(Host_ExistSpecific("/"));
}

TEST(NeutralHost, TextWrappersAnswerEmptyTexts) {
    EXPECT_EQ(Host_ExtractWholeFileNameFromPath("/a/b.txt"), "");
    EXPECT_EQ(Host_ForceFileNameExtension("/a/b.txt", "pcb"), "");
    EXPECT_EQ(Host_ConvertFileNameToExeFileName("b"), "");
}

TEST(NeutralHost, OtherWrappersDoNothing) {
    IClient* client = nullptr;
    Host_GetClientInterface(client);
    EXPECT_EQ(client, nullptr);
    ComPtr<IUnknown> manager(new Synchronized);
    Host_GetTranslationManager(manager);
    EXPECT_FALSE(manager);
    EXPECT_EQ(Host_UpdateFont(nullptr), 0);
    Host_SetPrefHideFloatingPanels(true);
    EXPECT_FALSE(Host_GetPrefHideFloatingPanels());
    Host_SetErrorInfo(u"a", u"b", nullptr);
    Host_ClearErrorInfo();
    Host_HandleException(nullptr);
    Host_BeginCursor(1);
    Host_EndCursor();
    Host_RemoveSynchronize(nullptr);
    EXPECT_EQ(GetDialogParentWindow(), 0u);
}

TEST(NeutralHost, BindingAgainResolvesNothing) {
    THostEntry* table = ClientEntryTable();
    const int luna = ClientEntryIndex("ClientAPI_GetPrefUseLuna");
    int marker = 0;
    table[luna] = &marker;
    BindClientEntryPoints();
    EXPECT_EQ(table[luna], &marker);
    table[luna] = nullptr;
}

TEST(NeutralHost, WhatNeedsTheClientDoesNothing) {
    char parameters[16] = "A=1";
    EXPECT_NO_THROW(RunProcess("Hearth:SaveObject", parameters, sizeof parameters));
    EXPECT_STREQ(parameters, "A=1");
    EXPECT_NO_THROW(StatusBarSetState(1, u"text"));
    EXPECT_EQ(StatusBarGetState(1), u"");
    EXPECT_NO_THROW(ShowTextFileInHost("/etc/hostname"));
    ComPtr<IHearthServer> hearth;
    GetHearthServer(hearth);
    EXPECT_FALSE(hearth);
    ComPtr<IWorkspace> workspace;
    EXPECT_EQ(GetWorkspace(workspace), S_OK);
    EXPECT_FALSE(workspace);
}

TEST(NeutralHost, UnregisteringEmptiesTheListWithoutAHost) {
    SynchronizeObjects().emplace_back(new Synchronized);
    UnregisterSynchronizeObjects();
    EXPECT_TRUE(SynchronizeObjects().empty());
}
