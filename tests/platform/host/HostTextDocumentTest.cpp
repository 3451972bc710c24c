/*
 * Opens text documents through a host with a text server registered and checks how their bytes,
 * their file and their cursor behave. Start must come first in each test, since it registers the
 * server and ties the kind TEXT to the editor that the client's calls then use. The documents come
 * back as plain server documents, and the tests ask them for further interfaces to reach the text,
 * the file and the dump.
 */
#include "HostTextDocument.h"
#include "HostTestHelper.h"

using namespace hosttest;

namespace {

class HostTextDocuments : public HostTest {
protected:
    host::Host& Start() {
        host::Host& h = StartWith();
        server_ = ComPtr<host::HostTextServer>(new host::HostTextServer);
        EXPECT_TRUE(h.RegisterServerModule(server_.get()));
        h.ServeKinds(u"TextEdit", {u"TEXT"});
        return h;
    }
    // The fixture's reference to the server is dropped before the base class stops the host, so it
    // does not outlast the host.
    void TearDown() override {
        server_ = nullptr;
        HostTest::TearDown();
    }
    ComPtr<host::HostTextServer> server_;
};

std::string TextOf(IServerDocument* d) {
    std::string text;
    ComPtr<IServerDocument>(d).as<host::IHostTextDocument>()->GetText(text);
    return text;
}

}  // namespace

TEST_F(HostTextDocuments, BytesGoInAndOutUnchanged) {
    host::Host& h = Start();
    const std::string path = folder_.path() + "report.LOG";
    // The length is given because the text has a zero in its middle, where a plain C string would
    // end. The 28 bytes are the 27 written out and the literal's own closing zero.
    const std::string bytes = std::string("line one\r\nline\ttwo \xE9\r\n\0tail", 28);
    WriteFile(path, bytes);
    IServerDocument* raw = nullptr;
    ASSERT_EQ(h.Client()->OpenDocument(u"TEXT", AnsiToWide(path), raw), S_OK);
    ComPtr<IServerDocument> doc = ComPtr<IServerDocument>::attach(raw);
    ASSERT_TRUE(doc);
    EXPECT_EQ(TextOf(doc.get()), bytes);
    auto file = doc.as<host::IHostDocumentFile>();
    ASSERT_TRUE(file);
    ASSERT_EQ(file->SaveToFile(AnsiToWide(folder_.path() + "copy.LOG")), S_OK);
    EXPECT_EQ(ReadFile(folder_.path() + "copy.LOG"), bytes);

    auto dump = doc.as<host::IHostDocumentDump>();
    ASSERT_TRUE(dump);
    std::string text;
    // The file now differs from both the old and the new text, so the dump below can only match if
    // it comes from the document in memory. The dump also ends the last line: "a\r\nb" gains a
    // final "\n".
    WriteFile(path, "short");
    doc.as<host::IHostTextDocument>()->SetText("a\r\nb");
    ASSERT_EQ(dump->DumpToText(text), S_OK);
    EXPECT_EQ(text, "a\r\nb\n");
    EXPECT_EQ(file->LoadFromFile(AnsiToWide(folder_.path() + "missing.LOG")), E_UNEXPECTED);
}

TEST_F(HostTextDocuments, AnUnchangedDocumentReadsItsFileAfterAnExternalSave) {
    host::Host& h = Start();
    const std::string path = folder_.path() + "log.txt";
    WriteFile(path, "before");
    IServerDocument* raw = nullptr;
    ASSERT_EQ(h.Client()->OpenDocument(u"TEXT", AnsiToWide(path), raw), S_OK);
    ComPtr<IServerDocument> doc = ComPtr<IServerDocument>::attach(raw);
    ASSERT_TRUE(doc);
    // The two calls enclose a write by somebody else. An unmodified document takes up the new
    // content after the second call.
    doc->BeforeExternalSave();
    WriteFile(path, "after");
    doc->AfterExternalSave();
    EXPECT_EQ(TextOf(doc.get()), "after");

    // Changes of the user's are not thrown away.
    doc.as<host::IHostTextDocument>()->SetText("edited");
    doc->BeforeExternalSave();
    WriteFile(path, "outside");
    doc->AfterExternalSave();
    EXPECT_EQ(TextOf(doc.get()), "edited");
    // Both calls are counted, also the second one, which left the edited text as it was.
    EXPECT_EQ(static_cast<host::HostDocument*>(doc.get())->AfterSaveCount(), 2);
}

TEST_F(HostTextDocuments, TheCursorGoesToTheTop) {
    host::Host& h = Start();
    IServerDocument* raw = nullptr;
    ASSERT_EQ(h.Client()->CreateNewDocument(u"TEXT", u"a.txt", u"a.txt", 0, raw), S_OK);
    ComPtr<IServerDocument> doc = ComPtr<IServerDocument>::attach(raw);
    auto* base = static_cast<host::HostDocument*>(doc.get());
    // The view is first put on another line, so that Line=1 below can only come from the process.
    base->Views().front()->SetParameters(u"Line=40");
    char none[1] = {0};
    EXPECT_EQ(h.RunProcess("TextEdit:MoveCursorToTopOfDocument", none, 1, base->Views().front().get()), S_OK);
    EXPECT_EQ(base->Views().front()->Parameters(), u"Line=1");
    // The process works on the view passed as context and fails when there is none.
    EXPECT_EQ(h.RunProcess("TextEdit:MoveCursorToTopOfDocument", none, 1, nullptr), E_UNEXPECTED);
}
