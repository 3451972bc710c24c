// A library loaded by a program that exports none of the host's names: it
// must load and answer neutral values everywhere.
#include <gtest/gtest.h>

#include <iterator>

#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_CommandLauncher.h"
#include "RT_Startup.h"
#include "RT_Workspace.h"
#include "Rt_forms.h"

// No test below starts the runtime itself; the first one expects to find it started already.
QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

namespace {

// Serves as an object with a known interface: one test puts it into a pointer that a wrapper must
// clear, another into the list that must be emptied.
class Synchronized final : public ISynchronizeObject, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(ISynchronizeObject)
};

}  // namespace

// Bound means that the search for the host's names has been done, not that it found anything: the
// flag is true while each slot is null. The client and the server module are null as well, so
// users of the runtime have to test them before a call.
TEST(NeutralHost, TheLibraryStartsWithAnEmptyTableAndNoClient) {
    EXPECT_TRUE(RtlStarted());
    EXPECT_TRUE(ClientEntryPointsBound());
    EXPECT_FALSE(GetClient());
    EXPECT_FALSE(GetServerModule());
    for (int i = 0; i < cClientEntryCount; ++i) EXPECT_EQ(ClientEntryTable()[i], nullptr) << cClientEntryNames[i];
    EXPECT_EQ(FindHostEntry("ClientAPI_GetClientInterface"), nullptr);
}

// The host's exports in the order the binder resolves them, written out here
// by hand so that a slip in the runtime's table shows.
const char* const kHostExportsInOrder[] = {
    "ClientAPI_GetClientInterface", "ClientAPI_GetPrefAnimatedPanels", "ClientAPI_GetPrefSaveToolsLayout",
    "ClientAPI_GetPrefAutoTransparency", "ClientAPI_GetPrefDynamicAutoTransparency",
    "ClientAPI_GetPrefSuppressStartupScreen", "ClientAPI_GetPrefTransparencyHighest",
    "ClientAPI_GetPrefTransparencyLowest", "ClientAPI_GetPrefTransparencyForce", "ClientAPI_GetPrefPathInTitleBar",
    "ClientAPI_GetPrefUseShadow", "ClientAPI_GetPrefUseLuna", "ClientAPI_GetPrefHideFloatingPanels",
    "ClientAPI_SetPrefAnimatedPanels", "ClientAPI_SetPrefSaveToolsLayout", "ClientAPI_SetPrefAutoTransparency",
    "ClientAPI_SetPrefDynamicAutoTransparency", "ClientAPI_SetPrefSuppressStartupScreen",
    "ClientAPI_SetPrefTransparencyHighest", "ClientAPI_SetPrefTransparencyLowest",
    "ClientAPI_SetPrefTransparencyForce", "ClientAPI_GetPrefPopupDelay", "ClientAPI_SetPrefPopupDelay",
    "ClientAPI_GetPrefHideDelay", "ClientAPI_SetPrefHideDelay", "ClientAPI_SetPrefPathInTitleBar",
    "ClientAPI_SetPrefUseShadow", "ClientAPI_SetPrefUseLuna", "ClientAPI_SetPrefHideFloatingPanels",
    "ClientAPI_GetPrefAnimationSpeed", "ClientAPI_SetPrefAnimationSpeed", "ClientAPI_GetPrefRestoreOpenDocuments",
    "ClientAPI_SetPrefRestoreOpenDocuments", "ClientAPI_GetPrefNoRestoreKindCount",
    "ClientAPI_GetPrefEnableDocumentInsight", "ClientAPI_GetPrefEnableProjectInsight",
    "ClientAPI_GetPrefEnableConnectivityInsight", "ClientAPI_GetPrefConnectivityInsightHoverDelay",
    "ClientAPI_GetPrefConnectivityInsightHoverTree", "ClientAPI_GetPrefConnectivityInsightHoverPreview",
    "ClientAPI_GetPrefConnectivityInsightHoverTextHint", "ClientAPI_GetPrefConnectivityInsightClickTree",
    "ClientAPI_GetPrefConnectivityInsightClickPreview", "ClientAPI_GetPrefConnectivityInsightClickTextHint",
    "ClientAPI_GetPrefNoRestoreKind", "ClientAPI_SetPrefNoRestoreKindClear", "ClientAPI_SetPrefNoRestoreKindAdd",
    "ClientAPI_GetPrefOpenTasksIfNothingOpen", "ClientAPI_SetPrefOpenTasksIfNothingOpen",
    "ClientAPI_GetPrefHideBinderViewTabs", "ClientAPI_SetPrefHideBinderViewTabs",
    "ClientAPI_GetPrefRememberFormForDocKind", "ClientAPI_SetPrefRememberFormForDocKind",
    "ClientAPI_SetAutoShowComponentSymbols", "ClientAPI_GetAutoShowComponentSymbols",
    "ClientAPI_GetUseExternalWebBrowser", "ClientAPI_SetUseExternalWebBrowser",
    "ClientAPI_SetPrefEnableDocumentInsight", "ClientAPI_SetPrefEnableProjectInsight",
    "ClientAPI_SetPrefEnableConnectivityInsight", "ClientAPI_SetPrefConnectivityInsightHoverDelay",
    "ClientAPI_SetPrefConnectivityInsightHoverTree", "ClientAPI_SetPrefConnectivityInsightHoverPreview",
    "ClientAPI_SetPrefConnectivityInsightHoverTextHint", "ClientAPI_SetPrefConnectivityInsightClickTree",
    "ClientAPI_SetPrefConnectivityInsightClickPreview", "ClientAPI_SetPrefConnectivityInsightClickTextHint",
    "ClientAPI_GetBuiltInNavigationBar", "ClientAPI_SetBuiltInNavigationBar", "ClientAPI_GetAlwaysShowNavBarInTasks",
    "ClientAPI_SetAlwaysShowNavBarInTasks", "ClientAPI_GetFavoritesThumbnailSize",
    "ClientAPI_SetFavoritesThumbnailSize", "ClientAPI_ShowProductStartup", "ClientAPI_HideProductStartup",
    "ClientAPI_AddStartupMessage", "ClientAPI_AddShutdownMessage", "ClientAPI_Synchronize",
    "ClientAPI_CheckSynchronize", "ClientAPI_RemoveSynchronize", "ClientAPI_GetGroupingInDocumentsBar",
    "ClientAPI_SetGroupingInDocumentsBar", "ClientAPI_GetEqualButtonsInDocumentsBar",
    "ClientAPI_SetEqualButtonsInDocumentsBar", "ClientAPI_GetAutoHideDocumentsBar",
    "ClientAPI_SetAutoHideDocumentsBar", "ClientAPI_GetMultilineDocumentsBar", "ClientAPI_SetMultilineDocumentsBar",
    "ClientAPI_GetMiddleClickClosesDocumentTab", "ClientAPI_SetMiddleClickClosesDocumentTab",
    "ClientAPI_GetIntegratedHelpSystem", "ClientAPI_SetIntegratedHelpSystem", "ClientAPI_GetUseSystemLocaleLanguage",
    "ClientAPI_SetUseSystemLocaleLanguage", "ClientAPI_GetUseLocalizedDialogs", "ClientAPI_SetUseLocalizedDialogs",
    "ClientAPI_GetUseLocalizedResources", "ClientAPI_SetUseLocalizedResources", "ClientAPI_GetVSStyleCtrlTab",
    "ClientAPI_SetVSStyleCtrlTab", "ClientAPI_GetActivateLastActiveOnClose",
    "ClientAPI_SetActivateLastActiveOnClose", "ClientAPI_GetCurrentOutputGenerator",
    "ClientAPI_SetCurrentOutputGenerator", "ClientAPI_ConvertFileNameToWildCard", "ClientAPI_EraseFile",
    "ClientAPI_ExistSpecific", "ClientAPI_ExtractFileDirFromPath", "ClientAPI_ExtractFileExtFromPath",
    "ClientAPI_ExtractFileNameFromPath", "ClientAPI_ExtractWholeFileNameFromPath", "ClientAPI_FilePathInShort",
    "ClientAPI_GetPCharFromFile", "ClientAPI_ForceFileNameExtension", "ClientAPI_GetFileSize",
    "ClientAPI_IsFileReadOnly", "ClientAPI_MakeNewBackUp", "ClientAPI_RemoveModuleFromMemory",
    "ClientAPI_SameFileName", "ClientAPI_SetFileFromPChar", "ClientAPI_ConvertFileNameToExeFileName",
    "ClientAPI_SpecialFolder_QuorinLocalApplicationData", "ClientAPI_SpecialFolder_QuorinAllUserApplicationData",
    "ClientAPI_SpecialFolder_QuorinApplicationData", "ClientAPI_GetHelpFileAndTopic",
    "ClientAPI_GetTranslationManager", "ClientAPI_GetOptionsManager", "ClientAPI_UpdateFont",
    "ClientAPI_SetErrorInfo", "ClientAPI_ClearErrorInfo", "ClientAPI_HandleException", "ClientAPI_QueryUpdatesInfo",
    "ClientAPI_SetUpdatesInfo",
};

TEST(NeutralHost, TheTableHoldsTheHostNamesInOrder) {
    // Has to stop the test on a mismatch, because the loop indexes both arrays up to
    // cClientEntryCount and would read past the end of a shorter list.
    ASSERT_EQ(std::size(kHostExportsInOrder), static_cast<size_t>(cClientEntryCount));
    for (int i = 0; i < cClientEntryCount; ++i) {
        EXPECT_STREQ(cClientEntryNames[i], kHostExportsInOrder[i]) << "slot " << i;
        // The way back from name to slot. A name entered twice would fail here too, since the
        // lookup gives one answer and cannot match both slots.
        EXPECT_EQ(ClientEntryIndex(kHostExportsInOrder[i]), i) << kHostExportsInOrder[i];
    }
    // The cursor pair is bound outside the table, so its name has no index although the runtime
    // knows it. A null name gets the same -1 instead of being compared.
    EXPECT_EQ(ClientEntryIndex("ClientAPI_BeginCursor"), -1);
    EXPECT_EQ(ClientEntryIndex(nullptr), -1);
}

TEST(NeutralHost, BooleanWrappersAnswerFalseExceptTheExternalBrowser) {
    // Puts a wrapper beside its expected answer, so another boolean wrapper needs just one more
    // row. The name is there for the failure message only.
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
    // The root folder exists, so false shows that the wrapper does not look at the file system
    // itself when the host has no such export.
    EXPECT_FALSE(Host_ExistSpecific("/"));
}

TEST(NeutralHost, TextWrappersAnswerEmptyTexts) {
    // The path does contain a file name, so an empty answer shows that the wrapper does not work
    // out a result of its own in place of the host's. Callers cannot tell this from a host that
    // answers an empty text.
    EXPECT_EQ(Host_ExtractWholeFileNameFromPath("/a/b.txt"), "");
    EXPECT_EQ(Host_ForceFileNameExtension("/a/b.txt", "pcb"), "");
    EXPECT_EQ(Host_ConvertFileNameToExeFileName("b"), "");
}

TEST(NeutralHost, OtherWrappersDoNothing) {
    IClient* client = nullptr;
    Host_GetClientInterface(client);
    EXPECT_EQ(client, nullptr);
    // Starts with a real object, unlike the client pointer above: the wrapper has to clear it, so
    // that a caller does not take an old pointer for the host's answer.
    ComPtr<IUnknown> manager(new Synchronized);
    Host_GetTranslationManager(manager);
    EXPECT_FALSE(manager);
    EXPECT_EQ(Host_UpdateFont(nullptr), 0);
    Host_SetPrefHideFloatingPanels(true);
    // Still false after the setter was called with true: the value goes to the host or nowhere,
    // and the runtime keeps no copy of it.
    EXPECT_FALSE(Host_GetPrefHideFloatingPanels());
    // These calls have no result to compare. The test passes them when they simply return, also
    // with null arguments and with a cursor begin and end that reach nobody.
    Host_SetErrorInfo(u"a", u"b", nullptr);
    Host_ClearErrorInfo();
    Host_HandleException(nullptr);
    Host_BeginCursor(1);
    Host_EndCursor();
    Host_RemoveSynchronize(nullptr);
    // The window comes from the client, so without one the answer is 0.
    EXPECT_EQ(GetDialogParentWindow(), 0u);
}

// Plants a recognisable pointer in a slot and binds again. A second search would not find the name
// in this program and would not leave the marker in place, so its survival shows that binding is
// done once only.
TEST(NeutralHost, BindingAgainResolvesNothing) {
    // This is the live table that the wrappers call through, not a copy, so what is written here
    // affects the whole process.
    THostEntry* table = ClientEntryTable();
    // Looked up by name so that the test does not depend on the position of the slot.
    const int luna = ClientEntryIndex("ClientAPI_GetPrefUseLuna");
    // Only its address matters. It is not a function, so the wrapper of this slot must not be
    // called while the marker is in the table.
    int marker = 0;
    table[luna] = &marker;
    BindClientEntryPoints();
    EXPECT_EQ(table[luna], &marker);
    // Has to be put back: the marker is a local variable, and a later call of Host_GetPrefUseLuna
    // would jump to its address.
    table[luna] = nullptr;
}

TEST(NeutralHost, WhatNeedsTheClientDoesNothing) {
    // A writable array, passed together with its size. The text is compared afterwards to show
    // that without a client the parameters stay as they were.
    char parameters[16] = "A=1";
    EXPECT_NO_THROW(RunProcess("Hearth:SaveObject", parameters, sizeof parameters));
    EXPECT_STREQ(parameters, "A=1");
    EXPECT_NO_THROW(StatusBarSetState(1, u"text"));
    // The text set one line earlier is not remembered, because the status bar belongs to the host;
    // an empty text comes back for the same index.
    EXPECT_EQ(StatusBarGetState(1), u"");
    EXPECT_NO_THROW(ShowTextFileInHost("/etc/hostname"));
    ComPtr<IHearthServer> hearth;
    GetHearthServer(hearth);
    EXPECT_FALSE(hearth);
    ComPtr<IWorkspace> workspace;
    // Success is answered together with a null pointer, so a caller has to test the pointer and
    // not only the result code.
    EXPECT_EQ(GetWorkspace(workspace), S_OK);
    EXPECT_FALSE(workspace);
}

// The export that would be told about the object does not exist here, and the list has to be
// emptied all the same. The list is given the only reference to the object, since the test keeps
// no pointer of its own.
TEST(NeutralHost, UnregisteringEmptiesTheListWithoutAHost) {
    SynchronizeObjects().emplace_back(new Synchronized);
    UnregisterSynchronizeObjects();
    EXPECT_TRUE(SynchronizeObjects().empty());
}
