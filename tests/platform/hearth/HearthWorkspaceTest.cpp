/*
 * Drives the Hearth workspace through a running host: opening projects, focus, lookup by path,
 * refused files, the target project, locked files and new ids. Each test starts its own host on a
 * fresh folder and puts its files under work_, so files and settings do not carry over between
 * tests. Results are often checked by a second route, such as the host's client, the message log
 * or the bytes on disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Classes.h"
#include "HearthTestHelper.h"
#include "HostErrors.h"
#include "RT_DocumentUtils.h"
#include "RT_FileOwnership.h"
#include "SysUtils.h"

using namespace hearthtest;

namespace {

class HearthWorkspace : public HearthTest {};

// A failing call is recorded but does not stop the test, and the name is returned as it stands.
// The free documents project answers an empty name.
WideString FileNameOf(IProject* p) {
    WideString name;
    EXPECT_EQ(p->GetProjectFileName(name), S_OK);
    return name;
}

}  // namespace

TEST_F(HearthWorkspace, TheHostLoadsHearthAndItsServers) {
    host::Host& h = StartHearth();
    EXPECT_TRUE(h.FindServerModule(u"Hearth"));
    EXPECT_TRUE(h.FindServerModule(u"TextEdit"));
    ASSERT_TRUE(Workspace());
    ComPtr<IHearthServer> server;
    GetHearthServer(server);
    ASSERT_TRUE(server);
    ComPtr<IHearthMessageService> service =
        Fetch<IHearthMessageService>([&](IHearthMessageService*& s) { return server->GetMessageService(s); });
    ASSERT_TRUE(service);
    // Starts at 0, the value that fails the check, so the service has to write the answer.
    int32_t active = 0;
    service->IsActive(active);
    EXPECT_NE(active, 0);
    EXPECT_EQ(service->AddMessage(u"Simulation settings were skipped"), S_OK);
    // The message went in through the server's service and is read back through the workspace's
    // log, which shows that both work on the same list.
    hearth::HearthMessage m;
    ASSERT_EQ(MessageLog()->GetMessage(0, m), S_OK);
    EXPECT_EQ(m.text, u"Simulation settings were skipped");

    // Every workspace kind has its server, and the text kind takes the logs.
    for (const WideString kind : {u"PCBPROJECT", u"INTEGRATEDLIBRARY", u"OUTPUTJOB", u"DATABASELIB", u"TEXT"}) {
        // A kind counts as served only when it is listed and its entry also names a server.
        bool served = false;
        for (const auto& k : h.DocumentKinds()) served = served || (k.kind == kind && !k.server.empty());
        EXPECT_TRUE(served) << WideToUtf8(kind);
    }
    WideString kind;
    // The test writes no such file, so the kind has to come from the name, here with the extension
    // in capitals.
    Client()->GetDocumentKindOfFile(u"/w/Import.LOG", kind);
    EXPECT_EQ(kind, u"TEXT");
}

TEST_F(HearthWorkspace, AnEmptyFileOpensAsANewProjectThatBecomesFocused) {
    StartHearth();
    const std::string path = work_ + "Board.PrjPcb";
    WriteFile(path, "");
    ComPtr<IWorkspace> w = Workspace();
    // With nothing open the call still succeeds: Fetch checks for S_OK, and the project is null.
    EXPECT_FALSE(Fetch<IProject>([&](IProject*& p) { return w->GetFocusedProject(p); }));

    ComPtr<IProject> project = OpenProject(path);
    ASSERT_TRUE(project);
    EXPECT_EQ(FileNameOf(project.get()), AnsiToWide(path));
    WideString name, kind;
    project->GetProjectName(name);
    project->GetProjectKind(kind);
    EXPECT_EQ(name, u"Board.PrjPcb");
    EXPECT_EQ(kind, u"PCBPROJECT");
    // Starts at -1, so the 0 expected below must have been written by the call.
    int32_t count = -1;
    project->GetDocumentCount(count);
    EXPECT_EQ(count, 0);

    auto focused = Fetch<IProject>([&](IProject*& p) { return w->GetFocusedProject(p); });
    EXPECT_EQ(focused.get(), project.get());
    // Opening again finds the same project; so does asking by path in any case.
    EXPECT_EQ(OpenProject(path).get(), project.get());
    std::string upper = path;
    // "Board.PrjPcb" has 12 characters, so the replacement starts at its B and covers just the 5
    // letters of "Board". The folder part keeps its case.
    upper.replace(upper.size() - 12, 5, "BOARD");
    EXPECT_EQ(Fetch<IProject>([&](IProject*& p) { return w->GetProjectByPath(AnsiToWide(upper), p); }).get(),
              project.get());
    // The project document is the host's document of the file.
    auto doc = Fetch<IServerDocument>([&](IServerDocument*& d) { return Client()->GetDocumentByPath(AnsiToWide(path), d); });
    ASSERT_TRUE(doc);
    // Compares interface pointers: the document must be the very project object, not a second one
    // for the same file.
    EXPECT_EQ(doc.as<IProject>().get(), project.get());

    // A library package opens as one.
    WriteFile(work_ + "Parts.LibPkg", "");
    // This second open moves the focus from the board project to the package, which the
    // PrepareForSave check below depends on.
    ComPtr<IProject> package = OpenProject(work_ + "Parts.LibPkg");
    ASSERT_TRUE(package);
    package->GetProjectKind(kind);
    EXPECT_EQ(kind, u"INTEGRATEDLIBRARY");
    focused = Fetch<IProject>([&](IProject*& p) { return w->GetFocusedProject(p); });
    EXPECT_EQ(focused.get(), package.get());
    // The pre-save step gives the focus back.
    EXPECT_EQ(project->PrepareForSave(), S_OK);
    focused = Fetch<IProject>([&](IProject*& p) { return w->GetFocusedProject(p); });
    EXPECT_EQ(focused.get(), project.get());
}

TEST_F(HearthWorkspace, TheProjectOfADocumentPath) {
    StartHearth();
    WriteFile(work_ + "A.PrjPcb", "");
    WriteFile(work_ + "B.PrjPcb", "");
    ComPtr<IProject> a = OpenProject(work_ + "A.PrjPcb");
    // B is opened last and so has the focus; the row with the empty path and the focus check at
    // the end rely on this order.
    ComPtr<IProject> b = OpenProject(work_ + "B.PrjPcb");
    ASSERT_TRUE(a && b);
    // No top.SchDoc is written to disk: a document can join a project by its path alone.
    ASSERT_EQ(a->AddSourceDocument(AnsiToWide(work_ + "top.SchDoc")), S_OK);
    ASSERT_EQ(b->AddGeneratedDocument(AnsiToWide(work_ + "B.LOG")), S_OK);
    ComPtr<IWorkspace> w = Workspace();
    ComPtr<IProject> free = Fetch<IProject>([&](IProject*& p) { return w->GetFreeDocumentsProject(p); });
    ASSERT_TRUE(free);
    // Documents added to this project are found by path like those of a named project, although it
    // has no file name itself.
    ASSERT_EQ(free->AddSourceDocument(AnsiToWide(work_ + "loose.SchLib")), S_OK);
    EXPECT_EQ(FileNameOf(free.get()), u"");

    // The rows cover a project's own file, its source and generated documents, a path in other
    // case ("TOP.schdoc" for "top.SchDoc") and a path no project holds. That last one gives null
    // with S_OK, since Fetch checks the result as well.
    const struct {
        std::string path;
        IProject* project;
    } cases[] = {
        {work_ + "A.PrjPcb", a.get()},    {work_ + "top.SchDoc", a.get()}, {work_ + "TOP.schdoc", a.get()},
        {work_ + "B.LOG", b.get()},       {work_ + "loose.SchLib", free.get()},
        {work_ + "other.SchDoc", nullptr}, {"", b.get()},  // no path: the focused project
    };
    for (const auto& c : cases) {
        auto found = Fetch<IProject>([&](IProject*& p) { return w->GetProjectByPath(AnsiToWide(c.path), p); });
        EXPECT_EQ(found.get(), c.project) << c.path;
    }

    // A closed project leaves the workspace and the focus.
    auto doc = Fetch<IServerDocument>(
        [&](IServerDocument*& d) { return Client()->GetDocumentByPath(AnsiToWide(work_ + "B.PrjPcb"), d); });
    ASSERT_EQ(Client()->CloseDocument(doc.get()), S_OK);
    doc = nullptr;
    // A is still open, yet the focus does not fall back to it. The variable b still holds the
    // closed project, so these lookups come back empty because it left the workspace, not because
    // the object is gone.
    EXPECT_FALSE(Fetch<IProject>([&](IProject*& p) { return w->GetFocusedProject(p); }));
    EXPECT_FALSE(Fetch<IProject>([&](IProject*& p) { return w->GetProjectByPath(AnsiToWide(work_ + "B.LOG"), p); }));
}

TEST_F(HearthWorkspace, ProjectsThatCannotBeOpened) {
    StartHearth();
    ComPtr<IWorkspace> w = Workspace();
    // A missing file: no project, and the host says why.
    IProject* raw = reinterpret_cast<IProject*>(1);
    // raw starts as an invalid non-null pointer, so the null below proves that the call wrote it.
    // A missing file is answered with S_OK and null, unlike the unreadable files below, which give
    // an error code.
    EXPECT_EQ(w->OpenProjectByPath(AnsiToWide(work_ + "missing.PrjPcb"), 1, raw), S_OK);
    EXPECT_EQ(raw, nullptr);
    EXPECT_FALSE(host_->Messages().empty());

    // A file that is no project fails with the reason, and is left as it was.
    const struct {
        const char* name;
        const char* content;
        // A fragment that must occur somewhere in the error description, not the whole text.
        const char* why;
    } cases[] = {
        {"garbage.PrjPcb", "this is { not json", "is not a QuorinProject file"},
        {"other.PrjPcb", R"({"format": "QuorinOutputJob", "version": 1})", "is not a QuorinProject file"},
        {"newer.PrjPcb", R"({"format": "QuorinProject", "version": 7, "documents": []})", "of version 7"},
    };
    for (const auto& c : cases) {
        WriteFile(work_ + c.name, c.content);
        // Drops the error of the previous case, so the reason found below belongs to this file.
        host::ClearThreadError();
        raw = nullptr;
        // Called directly rather than through OpenProject, which would record the expected error
        // code as a test failure.
        EXPECT_EQ(w->OpenProjectByPath(AnsiToWide(work_ + c.name), 1, raw), E_UNEXPECTED) << c.name;
        EXPECT_EQ(raw, nullptr);
        EXPECT_NE(LastError().find(c.why), std::string::npos) << c.name;
        EXPECT_EQ(ReadFile(work_ + c.name), c.content);
    }
    // The target project forgets a name it could not open.
    EXPECT_FALSE(OpenTargetProject(work_ + "missing.PrjPcb"));
    EXPECT_EQ(GetTargetProjectFileName(), "");
    // A missing file gives a null project, while a file that is no project throws; the remembered
    // name is empty after both.
    EXPECT_THROW(OpenTargetProject(work_ + "garbage.PrjPcb"), Exception);
    EXPECT_EQ(GetTargetProjectFileName(), "");
}

TEST_F(HearthWorkspace, TheTargetProjectIsFoundOrOpenedAgain) {
    StartHearth();
    const std::string path = work_ + "Target.PrjPcb";
    WriteFile(path, "");
    ComPtr<IProject> project = OpenTargetProject(path);
    ASSERT_TRUE(project);
    EXPECT_EQ(GetTargetProjectFileName(), path);
    EXPECT_EQ(GetTargetProject().get(), project.get());

    // Closed in the host: the next ask opens it again.
    auto doc = Fetch<IServerDocument>([&](IServerDocument*& d) { return Client()->GetDocumentByPath(AnsiToWide(path), d); });
    ASSERT_EQ(Client()->CloseDocument(doc.get()), S_OK);
    doc = nullptr;
    // With the document closed and both references dropped, GetTargetProject has only the
    // remembered file name to work from.
    project = nullptr;
    ComPtr<IProject> again = GetTargetProject();
    ASSERT_TRUE(again);
    EXPECT_EQ(FileNameOf(again.get()), AnsiToWide(path));

    // Null clears the target, so the next ask finds nothing and opens nothing.
    SetTargetProjectFromDocument(nullptr);
    EXPECT_FALSE(GetTargetProject());
    SetTargetProjectFromDocument(again.get());
    EXPECT_EQ(GetTargetProjectFileName(), path);
    again = nullptr;
    // The target is reached through free functions and not through the fixture, so the test leaves
    // none set for whatever runs next.
    SetTargetProjectFromDocument(nullptr);
}

TEST_F(HearthWorkspace, TheLockedFileMessageGoesToTheMessageList) {
    StartHearth();
    const std::string target = work_ + "board.PcbDoc";
    WriteFile(target, "theirs");
    // The lock file stands beside its target as "~$" + name + "_loc". Its UserName and
    // ComputerName values reappear in the message text checked below.
    WriteFile(work_ + "~$board.PcbDoc_loc", "ComputerName=FARAWAY\r\nUserName=someone\r\nProcessID=4242\r\n");
    WriteFile(work_ + "new.tmp", "mine");
    // A refused replacement also deletes the new file, so no temporary file stays behind, and the
    // target keeps its bytes.
    EXPECT_FALSE(ReplaceFileCheckingOwnership(work_ + "new.tmp", target));
    EXPECT_FALSE(Exists(work_ + "new.tmp"));
    EXPECT_EQ(ReadFile(target), "theirs");

    ComPtr<hearth::IHearthMessageLog> log = MessageLog();
    ASSERT_TRUE(log);
    int32_t count = 0;
    log->GetMessageCount(count);
    ASSERT_EQ(count, 1);
    hearth::HearthMessage m;
    ASSERT_EQ(log->GetMessage(0, m), S_OK);
    EXPECT_EQ(m.messageClass, u"[Locked File]");
    EXPECT_EQ(m.text, u"board.PcbDoc is used by someone on FARAWAY. You will not be able to save your changes.");
    EXPECT_EQ(m.source, u"Quorin Designer");
    EXPECT_EQ(m.document, AnsiToWide(target));
    EXPECT_EQ(m.process, u"Hearth:OpenObject");
    // Process and parameters together form the command stored with the message; it names the
    // locked file by its full path.
    EXPECT_EQ(m.parameters, AnsiToWide("FileName=" + target));
    EXPECT_EQ(m.imageIndex, 73);
    // The host shows it among its messages too.
    bool shown = false;
    for (const auto& line : host_->Messages()) shown = shown || line.find("is used by someone on FARAWAY") != std::string::npos;
    EXPECT_TRUE(shown);

    // Saving text over it is refused the same way.
    TStringList lines;
    lines.Add("report");
    EXPECT_FALSE(SaveStringsCheckingOwnership(lines, target));
    EXPECT_EQ(ReadFile(target), "theirs");
    log->GetMessageCount(count);
    // The second refusal adds a message of its own, although it concerns the same file and the
    // same lock.
    EXPECT_EQ(count, 2);
}

namespace {

// The ids a sheet import gives the components it places.
TEST_F(HearthWorkspace, UniqueIdsAreEightCapitalsNeverHandedOutTwice) {
    StartHearth();
    ComPtr<IWorkspace> workspace = Workspace();
    ASSERT_TRUE(workspace);
    std::set<WideString> seen;
    WideString id;
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(workspace->GetNewUniqueId(id), S_OK);
        EXPECT_EQ(id.size(), 8u);
        EXPECT_TRUE(std::all_of(id.begin(), id.end(), [](char16_t c) { return c >= u'A' && c <= u'Z'; }));
        // insert answers false in second when the id is already in the set, so a repeat fails here
        // and prints the id.
        EXPECT_TRUE(seen.insert(id).second) << WideToAnsiString(id);
    }
    // The ids count up like base-26 numbers with A as 0. The thirtieth id has the value 29 = 1 *
    // 26 + 3, which is B followed by D, so a fresh host starts at AAAAAAAA.
    EXPECT_EQ(id, u"AAAAAABD");
}

}  // namespace
