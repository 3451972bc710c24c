// The workspace's documents as the host writes them, with the values that are
// hardest to write: quotes, backslashes, control characters, texts beyond
// Latin-1 and beyond the 16-bit plane, integers at the 32-bit limits and reals
// whose shortest form is long, tiny or huge. Each stored file, opened and
// saved again, gives its own bytes.
#include <gtest/gtest.h>

#include "HearthTestHelper.h"
#include "HostDocument.h"

using namespace hearthtest;

namespace {

const std::string kFixtures = HEARTH_TEST_FIXTURES;

class HearthSavedBytes : public HearthTest {};

TEST_F(HearthSavedBytes, StoredDocumentsComeBackByteForByte) {
    StartHearth();
    struct Case {
        const char* file;
        const char16_t* kind;
    } cases[] = {
        {"awkward.PrjPcb", u"PCBPROJECT"},
        {"awkward.LibPkg", u"INTEGRATEDLIBRARY"},
        {"awkward.OutJob", u"OUTPUTJOB"},
        {"awkward.DbLib", u"DATABASELIB"},
    };
    for (const Case& c : cases) {
        const std::string stored = ReadFile(kFixtures + c.file);
        ASSERT_FALSE(stored.empty()) << c.file;
        const std::string path = work_ + c.file;
        WriteFile(path, stored);
        const size_t notes = host_->Messages().size();
        ComPtr<IServerDocument> document = OpenDocument(c.kind, path);
        ASSERT_TRUE(document) << c.file << ": " << LastError();
        for (size_t i = notes; i < host_->Messages().size(); ++i) ADD_FAILURE() << c.file << ": " << host_->Messages()[i];
        ComPtr<host::IHostDocumentFile> file = document.as<host::IHostDocumentFile>();
        ASSERT_TRUE(file) << c.file;
        ASSERT_EQ(file->SaveToFile(AnsiToWide(path)), S_OK) << c.file << ": " << LastError();
        const std::string saved = ReadFile(path);
        EXPECT_EQ(saved, stored) << c.file;
    }

    // The package's integrated library, written when it compiles.
    ComPtr<IServerDocument> package = OpenDocument(u"INTEGRATEDLIBRARY", work_ + "awkward.LibPkg");
    ASSERT_TRUE(package);
    ComPtr<IProject> project = package.as<IProject>();
    ASSERT_TRUE(project);
    int32_t unused = -1;
    ASSERT_EQ(project->Compile(unused), S_OK) << LastError();
    const std::string library = ReadFile(work_ + "awkward.IntLib");
    EXPECT_EQ(library, ReadFile(kFixtures + "awkward.IntLib"));
}

}  // namespace
