/*
 * Exercises an importer file directly and through the IImporterFile interface that the test
 * manager hands out for it. A subclass numbers its analysis runs and keeps the arguments of
 * Import, so the tests can see what passed through. Messages exist only after Analyze, which
 * refills them on a repeated run. Behind the interface, exceptions become E_UNEXPECTED and failed
 * queries reset their outputs. The interface does not own the file: once the file is deleted, the
 * interface can still be called but answers with failures.
 */
#include "ImporterFile.h"

#include <gtest/gtest.h>

#include "FrameworkTestHelper.h"
#include "StatusHandler.h"

namespace {

using fwtest::Fetch;

// Lives outside the class because it is read after the object is gone; the adapter test sets it to
// 0 just before its delete.
int gFreed = 0;

// Adds one message per analysis run, numbered by the run, and records what
// Import was given.
class TCountingFile : public TImporterFile {
    QUORIN_ADAPTED_CLASS(TCountingFile, TImporterFile)
public:
    using TImporterFile::TImporterFile;
    ~TCountingFile() override { ++gFreed; }
    bool IsValid() override { return true; }
    void Analyze(IHandler_Status* status) override {
        // The base call sets Analyzed and drops the messages of the previous run, so it has to
        // come before AddMessage. Called last, it would lose the new messages.
        TImporterFile::Analyze(status);
        ++runs;
        AddMessage("run " + IntToStr(runs) + " a");
        AddMessage("run " + IntToStr(runs) + " b");
        // Analyze may be called without a status, as the direct test does. OleCheck turns a
        // failing result into an exception.
        if (status) OleCheck(status->SetText1(u"analysed"));
    }
    void Import(IHandler_Status* status, ILogSection* section, const AnsiString& folder, IProject* project) override {
        gotStatus = status;
        gotSection = section;
        gotFolder = folder;
        gotProject = project;
        // Thrown after the arguments are stored, so they are recorded for a failing import too.
        if (folder == "fail") throw Exception("cannot import here");
    }
    int runs = 0;
    IHandler_Status* gotStatus = nullptr;
    ILogSection* gotSection = nullptr;
    AnsiString gotFolder;
    IProject* gotProject = nullptr;
};

TEST(ImporterFile, AnalyzeMarksTheFileAndRefillsItsMessages) {
    TCountingFile file("/designs/board.toy");
    EXPECT_FALSE(file.Analyzed);
    EXPECT_EQ(file.GetMessageCount(), 0);
    file.Analyze(nullptr);
    file.Analyze(nullptr);
    EXPECT_TRUE(file.Analyzed);
    ASSERT_EQ(file.GetMessageCount(), 2);
    EXPECT_EQ(file.GetMessage(0), "run 2 a");
    EXPECT_EQ(file.GetMessage(1), "run 2 b");
    // Two messages give the indexes 0 and 1; an index equal to the count raises when the class is
    // used directly, where the interface answers a status.
    EXPECT_THROW(file.GetMessage(2), EStringListError);
}

TEST(ImporterFile, TheBaseFileIsNeverValidAndImportsNothing) {
    TImporterFile file("x.dat");
    EXPECT_FALSE(file.IsValid());
    file.Import(nullptr, nullptr, "folder", nullptr);
    file.Analyze(nullptr);
    EXPECT_TRUE(file.Analyzed);
    EXPECT_EQ(file.GetMessageCount(), 0);
}

TEST(ImporterFileAdapter, EveryOperationReachesTheFile) {
    auto* file = new TCountingFile("/designs/board.toy");
    ComPtr<IImporterFile> intf;
    ASSERT_TRUE(fwtest::TestManager().GetInterface(file, intf));

    WideString name;
    EXPECT_EQ(intf->GetFileName(name), S_OK);
    EXPECT_EQ(name, u"/designs/board.toy");
    bool valid = false;
    EXPECT_EQ(intf->IsValid(valid), S_OK);
    EXPECT_TRUE(valid);

    // Filled beforehand so that the empty text below proves the failing call cleared it.
    WideString message = u"stale";
    EXPECT_EQ(intf->GetMessage(0, message), E_UNEXPECTED);  // never analysed
    EXPECT_TRUE(message.empty());

    ComPtr<IHandler_Status> status = NewStatusHandler();
    EXPECT_EQ(intf->Analyze(status.get()), S_OK);
    WideString text;
    status->GetText1(text);
    EXPECT_EQ(text, u"analysed");
    int32_t count = 0;
    EXPECT_EQ(intf->GetMessageCount(count), S_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(intf->GetMessage(1, message), S_OK);
    EXPECT_EQ(message, u"run 1 b");
    EXPECT_EQ(intf->GetMessage(count, message), E_UNEXPECTED);
    EXPECT_EQ(intf->GetMessage(-1, message), E_UNEXPECTED);

    auto* section = reinterpret_cast<ILogSection*>(0x10);  // only passed along
    auto* project = reinterpret_cast<IProject*>(0x20);
    EXPECT_EQ(intf->Import(status.get(), section, u"/out/Imported board", project), S_OK);
    EXPECT_EQ(file->gotStatus, status.get());
    EXPECT_EQ(file->gotSection, section);
    EXPECT_EQ(file->gotFolder, "/out/Imported board");
    EXPECT_EQ(file->gotProject, project);
    EXPECT_EQ(intf->Import(nullptr, nullptr, u"fail", nullptr), E_UNEXPECTED);
    EXPECT_EQ(fwtest::TakeErrorDescription(), "cannot import here");

    void* object = nullptr;
    EXPECT_EQ(intf->GetObject(object), S_OK);
    // The object travels as a void pointer, so both sides must be the TImporterObject address; a
    // pointer to a derived class need not have the same value.
    EXPECT_EQ(object, static_cast<TImporterObject*>(file));
    ComPtr<IImporterObject> base = intf.as<IImporterObject>();
    ASSERT_TRUE(base);
    object = nullptr;
    EXPECT_EQ(base->GetObject(object), S_OK);
    EXPECT_EQ(object, static_cast<TImporterObject*>(file));

    gFreed = 0;
    // From here on the outputs still hold the earlier results, the file name, 2 and true, so the
    // checks below show that each of these queries resets its output as well as failing.
    delete file;
    EXPECT_EQ(gFreed, 1);
    EXPECT_EQ(intf->GetFileName(name), E_UNEXPECTED);
    EXPECT_TRUE(name.empty());
    EXPECT_EQ(intf->GetMessageCount(count), E_UNEXPECTED);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(intf->IsValid(valid), E_UNEXPECTED);
    EXPECT_FALSE(valid);
    EXPECT_EQ(intf->Analyze(nullptr), E_UNEXPECTED);
    EXPECT_EQ(intf->Import(nullptr, nullptr, u"x", nullptr), E_UNEXPECTED);
    EXPECT_EQ(base->GetObject(object), E_UNEXPECTED);
    EXPECT_EQ(object, nullptr);
}

}  // namespace
