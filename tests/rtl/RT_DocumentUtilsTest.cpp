/*
 * Tests the helpers that name, save, open and create documents and that delete a library
 * component. Some of them work on strings, lists or real files in a temporary folder; the others
 * act through the client, and for those the DocumentUtils fixture installs a fake one. The fake
 * records in posted each process it is asked to run, with its parameter text, so the tests compare
 * complete parameter strings. A request that cannot be carried out must leave that record
 * unchanged.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Classes.h"
#include "FakeHost.h"
#include "RT_ClientAPI.h"
#include "RT_DocumentUtils.h"
#include "RT_Startup.h"
#include "SysUtils.h"

QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

namespace {

class DocumentUtils : public ::testing::Test {
protected:
    void SetUp() override {
        client = ComPtr<fake::Client>(new fake::Client);
        SetClient(client.get());
    }
    void TearDown() override { SetClient(nullptr); }
    ComPtr<fake::Client> client;
};

// Reads in binary mode, so line ends arrive unchanged. A file that cannot be opened gives an empty
// text, the same as an empty file.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(UniqueNames, TheFirstFreeNameOfTheSeries) {
    const struct {
        std::vector<const char*> names;
        const char* base;
        const char* unique;
    } cases[] = {
        {{"U1", "U1_1"}, "U1", "U1_2"},
        {{}, "U1", "U1"},
        {{"R2"}, "R1", "R1"},
        {{"u1"}, "U1", "U1_1"},  // the list finds without case
        {{"C", "C_1", "C_2", "C_3"}, "C", "C_4"},
    };
    for (const auto& c : cases) {
        TStringList names;
        names.SetSorted(true);
        for (const char* n : c.names) names.Add(n);
        // With false the name is worked out but not added, which the count below confirms. For the
        // first case "U1" and "U1_1" are taken, so the result is "U1_2".
        EXPECT_EQ(MakeUniqueName(names, c.base, false), c.unique) << c.base;
        EXPECT_EQ(names.Count(), static_cast<int>(c.names.size()));
    }
    TStringList names;
    names.SetSorted(true);
    // With true each result is added to the list, so the same request moves on from "U1" to "U1_1"
    // and "U1_2".
    EXPECT_EQ(MakeUniqueName(names, "U1", true), "U1");
    EXPECT_EQ(MakeUniqueName(names, "U1", true), "U1_1");
    EXPECT_EQ(MakeUniqueName(names, "U1", true), "U1_2");
    EXPECT_EQ(names.Count(), 3);
    // A list that tells case apart keeps "u1" apart from "U1".
    TStringList exact;
    exact.SetSorted(true);
    exact.SetCaseSensitive(true);
    exact.Add("u1");
    EXPECT_EQ(MakeUniqueName(exact, "U1", false), "U1");
}

TEST(FolderNames, TheLastFolderOfAPath) {
    // One trailing separator is ignored, but not two: "/data/boards//" still ends in a separator
    // after the first is dropped, so its last name is empty.
    const struct {
        const char* path;
        const char* last;
    } cases[] = {{"/data/boards/", "boards"}, {"/data/boards", "boards"}, {"/", ""},
                 {"boards", "boards"},        {"", ""},                     {"/data/boards//", ""}};
    for (const auto& c : cases) EXPECT_EQ(ExtractLastFolderName(c.path), c.last) << c.path;
}

TEST_F(DocumentUtils, SaveDocumentAsRunsTheSaveProcess) {
    ComPtr<fake::Document> doc(new fake::Document);
    SaveDocumentAs(doc.get(), true, "BINARY");
    SaveDocumentAs(doc.get(), false, "");
    ASSERT_EQ(client->posted.size(), 2u);
    EXPECT_EQ(client->posted[0].name, "Hearth:SaveObject");
    EXPECT_EQ(client->posted[0].parameters, "SaveMode=Standard|ObjectKind=Document|FileFormat=BINARY");
    EXPECT_EQ(client->posted[0].bufferSize, 1024);
    // Neither the context nor the parameters say which document is meant. The document is shown on
    // each save instead, as the two entries in shown confirm.
    EXPECT_EQ(client->posted[0].context, nullptr);
    // An empty format is sent as a single space, so the FileFormat key still has a value.
    EXPECT_EQ(client->posted[1].parameters, "SaveMode=Standard|ObjectKind=Document|FileFormat= ");
    ASSERT_EQ(client->shown.size(), 2u);
    EXPECT_EQ(client->shown[0], doc.get());

    // A null document is ignored without an exception, and nothing is posted.
    SaveDocumentAs(nullptr, true, "BINARY");
    EXPECT_EQ(client->posted.size(), 2u);
    // A format too long for the buffer is refused rather than cut.
    EXPECT_THROW(SaveDocumentAs(doc.get(), true, std::string(1100, 'F')), Exception);
    EXPECT_EQ(client->posted.size(), 2u);
}

TEST_F(DocumentUtils, DeletingAComponentEscapesItsName) {
    ComPtr<fake::Document> library(new fake::Document);
    library->path = u"/libs/parts.SchLib";
    // The library is found among the client's open documents by its path, so it has to be
    // registered under the exact name passed in below.
    client->openDocuments[library->path] = ComPtr<IServerDocument>(library.get());
    ComPtr<fake::View> view(new fake::View);
    client->currentView = ComPtr<IServerDocumentView>(view.get());

    // In a parameter text '|' separates the pairs and '=' ends a key, so inside a name they become
    // "[]" and "{}". Unescaped, the last name would smuggle in a NoDialog=False pair of its own
    // ahead of the real one.
    const struct {
        const char* name;
        const char* parameters;
    } cases[] = {
        {"R1", "Name=R1|NoDialog=True"},
        {"R|1", "Name=R[]1|NoDialog=True"},
        {"A=B|NoDialog=False", "Name=A{}B[]NoDialog{}False|NoDialog=True"},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so that the entry examined belongs to this name.
        client->posted.clear();
        EXPECT_TRUE(DeleteComponentFromLibrary("/libs/parts.SchLib", c.name));
        ASSERT_EQ(client->posted.size(), 1u);
        EXPECT_EQ(client->posted[0].name, "SCH:DeleteComponentFromLibrary");
        EXPECT_EQ(client->posted[0].parameters, c.parameters);
        EXPECT_EQ(client->posted[0].bufferSize, 1024);
        EXPECT_EQ(client->posted[0].context, static_cast<IUnknown*>(static_cast<IServerDocumentView*>(view.get())));
    }
    // No document of that library: nothing runs on whatever library is current.
    client->posted.clear();
    EXPECT_FALSE(DeleteComponentFromLibrary("/libs/other.SchLib", "R1"));
    EXPECT_TRUE(client->posted.empty());
    // A name that does not fit the buffer is refused, not cut.
    EXPECT_THROW(DeleteComponentFromLibrary("/libs/parts.SchLib", std::string(1020, 'X')), Exception);
    // "Name=" and 1020 letters already make 1025 characters, more than the 1024 of the buffer, and
    // the refusal comes before the host is asked.
    EXPECT_TRUE(client->posted.empty());
}

TEST_F(DocumentUtils, OpenOrCreateOpensAnExistingFileUnlessForced) {
    // The process id in the name keeps test runs that go on at the same time out of each other's
    // folder.
    const std::string folder = std::filesystem::temp_directory_path().string() + "/helpers-" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(folder);
    // The temporary stream is destroyed at the end of the statement, so the text is on disk before
    // the document is opened.
    std::ofstream(folder + "sheet.SchDoc") << "content";
    ComPtr<IServerDocument> doc;
    OpenOrCreateDocument(folder + "sheet.SchDoc", "SCH", "BINARY", doc, false);
    ASSERT_TRUE(doc);
    ASSERT_EQ(client->opened.size(), 1u);
    EXPECT_EQ(client->opened[0].first, u"SCH");
    EXPECT_TRUE(client->posted.empty());  // opened, not saved
    EXPECT_EQ(Read(folder + "sheet.SchDoc"), "content");

    // Forced: the fake host makes no new document, so nothing else happens.
    OpenOrCreateDocument(folder + "sheet.SchDoc", "SCH", "BINARY", doc, true);
    // The variable still held the document from the first call; it must be reset and not left
    // pointing there when no new document is made.
    EXPECT_FALSE(doc);
    EXPECT_EQ(Read(folder + "sheet.SchDoc"), "content");
    std::filesystem::remove_all(folder);
}

TEST_F(DocumentUtils, EmptyFilesAreMadeInPlace) {
    const std::string folder = std::filesystem::temp_directory_path().string() + "/empty-" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(folder);
    const std::string file = folder + "board.PrjPcb";
    std::ofstream(file) << "kept";
    // The flag decides about an existing file: false leaves its content alone, true empties it.
    // Both count as success, and a missing file is created in either case.
    EXPECT_TRUE(CreateEmptyFile(file, false));
    EXPECT_EQ(Read(file), "kept");
    EXPECT_TRUE(CreateEmptyFile(file, true));
    EXPECT_EQ(Read(file), "");
    EXPECT_TRUE(CreateEmptyFile(folder + "new.PrjPcb", false));
    EXPECT_TRUE(std::filesystem::exists(folder + "new.PrjPcb"));
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) files += e.is_regular_file();
    EXPECT_EQ(files, 2u);  // no temporary file is left behind
    // Missing folders are not created; the failure is reported by the return value and not by an
    // exception.
    EXPECT_FALSE(CreateEmptyFile(folder + "no/such/folder/x.PrjPcb", true));
    // The file keeps its permissions; a new one gets those of any new file.
    ::chmod(file.c_str(), 0640);
    EXPECT_TRUE(CreateEmptyFile(file, true));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // umask can be read only by setting it, so it is set to 0 and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ASSERT_EQ(::stat((folder + "new.PrjPcb").c_str(), &st), 0);
    // For example, a mask of 022 turns 0666 into 0644.
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
    std::filesystem::remove_all(folder);
}
