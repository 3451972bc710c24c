/*
 * Checks a registry that is kept as a JSON file: its keys, values and handles, and what happens
 * when several processes use the same file. The fixture moves the store into a fresh folder for
 * each test. RegReloadStore makes the store read the file again, which proves that a change was
 * really saved. Other processes are played either by replacing the file directly or by forked
 * children that write through the same calls.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TempHome.h"
#include "WinFiles.h"
#include "WinRegistry.h"

namespace {

// Each test gets a store of its own in a fresh folder.
class WinRegistry : public ::testing::Test {
protected:
    // The folder must be set before the first registry call of a test, or that call would use
    // another store.
    void SetUp() override {
        folder_ = TempFolder();
        RegSetStoreFolder(folder_);
    }
    // Takes the store off the test's folder again, so that code running later in this process does
    // not keep using it.
    void TearDown() override { RegSetStoreFolder(""); }

    // The root may itself be an opened key, and the path may have several levels, which are
    // created as needed. A failure is reported but does not stop the test. The caller closes the
    // handle.
    HKEY Create(HKEY root, const char* path, REGSAM access = KEY_ALL_ACCESS) {
        HKEY k = nullptr;
        EXPECT_EQ(RegCreateKeyEx(root, path, access, k), ERROR_SUCCESS) << path;
        return k;
    }
    // Reads a value that must be of type REG_SZ. The text comes back without a terminator.
    static std::string QueryString(HKEY k, const char* name) {
        DWORD type = 0;
        std::string data;
        EXPECT_EQ(RegQueryValueEx(k, name, &type, &data), ERROR_SUCCESS) << name;
        EXPECT_EQ(type, REG_SZ);
        return data;
    }

    std::string folder_;
};

TEST_F(WinRegistry, StoreLivesInTheSettingsFolderUnlessMoved) {
    RegSetStoreFolder("");
    EXPECT_EQ(RegStoreFileName(), SettingsFolder() + "/registry.json");
    RegSetStoreFolder(folder_);
    EXPECT_EQ(RegStoreFileName(), folder_ + "/registry.json");
}

TEST_F(WinRegistry, ValuesSurviveANewLoadOfTheStore) {
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Quorin2004\\Options");
    ASSERT_EQ(RegSetStringValue(k, "Name", "Caf\xE9 board"), ERROR_SUCCESS);  // Windows-1252 e acute
    ASSERT_EQ(RegSetDWordValue(k, "Width", 640), ERROR_SUCCESS);
    // Holds a zero byte and bytes above 0x7F, which would be lost or changed if the data were
    // handled as text.
    const unsigned char blob[] = {0x00, 0xFF, 0x10, 0x7F};
    ASSERT_EQ(RegSetValueEx(k, "Blob", REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
    RegCloseKey(k);

    RegReloadStore();  // what a second process does: read the file afresh
    HKEY again = nullptr;
    // The path is spelled with other capitals than at its creation, since keys are found without
    // regard to case.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\quorin2004\\options", 0, KEY_READ, again), ERROR_SUCCESS);
    EXPECT_EQ(QueryString(again, "name"), "Caf\xE9 board");
    DWORD type = 0;
    std::string data;
    ASSERT_EQ(RegQueryValueEx(again, "WIDTH", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    // 640 is 0x280, stored with the low byte first: 80 02 00 00. The length is given because the
    // text form would end at the first zero.
    EXPECT_EQ(data, std::string("\x80\x02\x00\x00", 4));
    ASSERT_EQ(RegQueryValueEx(again, "Blob", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(data, std::string(reinterpret_cast<const char*>(blob), sizeof blob));
    RegCloseKey(again);
}

// A value set again to what it holds leaves the file alone (an import sets
// the same preferences many times); a changed value or type writes it.
TEST_F(WinRegistry, SettingAValueToWhatItHoldsDoesNotRewriteTheFile) {
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Quorin2004\\Same");
    ASSERT_EQ(RegSetStringValue(k, "Name", "one"), ERROR_SUCCESS);
    // Every write goes to a new file renamed over the old one: a new inode.
    auto inode = [] {
        struct stat st {};
        // Answers 0 when the file is missing, which is why the first result is checked against 0.
        return ::stat(RegStoreFileName().c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_ino) : 0;
    };
    const auto first = inode();
    ASSERT_NE(first, 0u);
    // The name differs in case but means the same value, so nothing has changed and nothing is
    // written.
    EXPECT_EQ(RegSetStringValue(k, "NAME", "one"), ERROR_SUCCESS);
    EXPECT_EQ(inode(), first);
    EXPECT_EQ(RegSetStringValue(k, "Name", "two"), ERROR_SUCCESS);
    const auto second = inode();
    // The new file exists beside the old one until the rename, so their inode numbers must differ.
    EXPECT_NE(second, first);
    EXPECT_EQ(RegSetValueEx(k, "Name", REG_EXPAND_SZ, "two", 3), ERROR_SUCCESS);  // same bytes, other type
    // Compared with the file just before it, not with the first one, whose inode number may be in
    // use again by now.
    EXPECT_NE(inode(), second);
    RegReloadStore();
    HKEY again = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Quorin2004\\Same", 0, KEY_READ, again), ERROR_SUCCESS);
    DWORD type = 0;
    std::string data;
    ASSERT_EQ(RegQueryValueEx(again, "Name", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_EXPAND_SZ);
    EXPECT_EQ(data, "two");
    RegCloseKey(again);
    RegCloseKey(k);
}

TEST_F(WinRegistry, FileIsReadableJsonWithTheSpellingKept) {
    HKEY k = Create(HKEY_LOCAL_MACHINE, "Software\\Quorin\\TestMode");
    RegSetStringValue(k, "Text", "Caf\xE9");
    RegSetDWordValue(k, "Count", 7);
    RegCloseKey(k);
    std::string text;
    // Reads the file with plain file calls, not through the registry, to check what is really on
    // disk.
    ASSERT_TRUE(ReadWholeFile(folder_ + "/registry.json", text));
    nlohmann::json doc = nlohmann::json::parse(text);
    EXPECT_EQ(doc["format"], "quorin-registry");
    EXPECT_EQ(doc["version"], 1);
    // Sub-keys sit under "keys" and values under "values" at each level, so a key and a value of
    // the same name do not collide.
    const auto& key = doc["HKEY_LOCAL_MACHINE"]["keys"]["Software"]["keys"]["Quorin"]["keys"]["TestMode"];
    EXPECT_EQ(key["values"]["Text"]["type"], "REG_SZ");
    EXPECT_EQ(key["values"]["Text"]["data"], "Caf\xC3\xA9");  // UTF-8 in the file
    EXPECT_EQ(key["values"]["Count"]["data"], 7);
    // The temporary file of the last write has been renamed, so none is left behind.
    EXPECT_FALSE(FileExists(folder_ + "/registry.json.tmp"));
}

TEST_F(WinRegistry, ChangesWrittenByAnotherProcessAreSeen) {
    // The handle stays open while the file is replaced below, so it must lead to the same path in
    // the new content.
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\A");
    RegSetStringValue(k, "V", "old");
    // Another process replaces the file (as the store itself does: new file,
    // rename).
    nlohmann::ordered_json doc = {
        {"format", "quorin-registry"},
        {"version", 1},
        {"HKEY_CURRENT_USER",
         {{"keys", {{"Software", {{"keys", {{"A", {{"values", {{"V", {{"type", "REG_SZ"}, {"data", "new"}}}}}}}}}}}}}}}};
    ASSERT_TRUE(WriteFileAtomically(folder_ + "/registry.json", doc.dump()));
    // There is no reload before this read: the store notices by itself that the file has changed.
    EXPECT_EQ(QueryString(k, "V"), "new");
    RegCloseKey(k);
}

TEST_F(WinRegistry, UnreadableFileIsKeptAsideAndTheStoreStartsEmpty) {
    ASSERT_TRUE(WriteFileAtomically(folder_ + "/registry.json", "{ not json"));
    // Makes the store read the broken file instead of going on with what it has in memory.
    RegReloadStore();
    HKEY k = nullptr;
    // The broken file does not show as an error of its own; the key is simply not there.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, k), ERROR_FILE_NOT_FOUND);
    std::string kept;
    // The old content is kept under another name, so the writes below cannot destroy it.
    ASSERT_TRUE(ReadWholeFile(folder_ + "/registry.json.bad", kept));
    EXPECT_EQ(kept, "{ not json");
    // The store works on.
    HKEY c = Create(HKEY_CURRENT_USER, "Software\\B");
    EXPECT_EQ(RegSetDWordValue(c, "X", 1), ERROR_SUCCESS);
    RegCloseKey(c);
}

TEST_F(WinRegistry, SubKeysEnumerateByNameWithoutCaseValuesInCreationOrder) {
    HKEY root = Create(HKEY_CURRENT_USER, "Software\\Enum");
    // The names are created out of order and in mixed case. Sorting by bytes would put "ALPHA2"
    // before "Alpha".
    for (const char* name : {"beta", "Alpha", "gamma", "ALPHA2"}) {
        HKEY c = Create(root, name);
        RegCloseKey(c);
    }
    for (const char* name : {"z", "a", "m"}) RegSetDWordValue(root, name, 1);
    std::vector<std::string> keys, values;
    std::string name;
    // The index counts from 0 until the call answers something other than success. A key created
    // or deleted during such a loop would shift the indexes.
    for (DWORD i = 0; RegEnumKeyEx(root, i, name) == ERROR_SUCCESS; ++i) keys.push_back(name);
    for (DWORD i = 0; RegEnumValue(root, i, name) == ERROR_SUCCESS; ++i) values.push_back(name);
    EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "ALPHA2", "beta", "gamma"}));
    EXPECT_EQ(values, (std::vector<std::string>{"z", "a", "m"}));
    // The four keys have the indexes 0 to 3, so 4 is the first one past the end.
    EXPECT_EQ(RegEnumKeyEx(root, 4, name), ERROR_NO_MORE_ITEMS);
    DWORD subKeys = 0, maxLen = 0, nValues = 0;
    ASSERT_EQ(RegQueryInfoKey(root, &subKeys, &maxLen, &nValues, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 4u);
    // The longest name is "ALPHA2" with 6 characters; a terminator is not counted.
    EXPECT_EQ(maxLen, 6u);
    EXPECT_EQ(nValues, 3u);
    RegCloseKey(root);
}

TEST_F(WinRegistry, CreatingAnExistingKeyOpensItAndKeepsItsSpelling) {
    DWORD disposition = 0;
    HKEY a = nullptr, b = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\MixedCase", KEY_ALL_ACCESS, a, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    // The second spelling finds the first key, so there are two handles to one key.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "software\\MIXEDCASE", KEY_ALL_ACCESS, b, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    HKEY software = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, software), ERROR_SUCCESS);
    std::string name;
    // The store is fresh, so index 0 is the one key under "Software", and it has the spelling of
    // its creation.
    ASSERT_EQ(RegEnumKeyEx(software, 0, name), ERROR_SUCCESS);
    EXPECT_EQ(name, "MixedCase");
    RegSetStringValue(a, "Value", "1");
    RegSetStringValue(b, "VALUE", "2");  // the same value
    DWORD values = 0;
    RegQueryInfoKey(a, nullptr, nullptr, &values, nullptr, nullptr);
    EXPECT_EQ(values, 1u);
    // What was written last through one handle is read through the other.
    EXPECT_EQ(QueryString(a, "value"), "2");
    for (HKEY k : {a, b, software}) RegCloseKey(k);
}

TEST_F(WinRegistry, ReadOnlyHandlesCannotWrite) {
    // The key is made first with a handle that may write, because opening does not create it.
    HKEY w = Create(HKEY_CURRENT_USER, "Software\\RO");
    RegCloseKey(w);
    HKEY r = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\RO", 0, KEY_READ, r), ERROR_SUCCESS);
    // The right to write comes from the access asked for when the handle was opened, not from the
    // key.
    EXPECT_EQ(RegSetDWordValue(r, "X", 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValue(r, "X"), ERROR_ACCESS_DENIED);
    HKEY child = nullptr;
    // Creating a sub-key counts as a write to the parent. Asking for full access to the child does
    // not help.
    EXPECT_EQ(RegCreateKeyEx(r, "Child", KEY_ALL_ACCESS, child), ERROR_ACCESS_DENIED);
    RegCloseKey(r);
}

TEST_F(WinRegistry, DeletingKeysAndValues) {
    HKEY parent = Create(HKEY_CURRENT_USER, "Software\\Del");
    // Creates both levels. The handle belongs to the last one, the grandchild.
    HKEY child = Create(parent, "Child\\Grandchild");
    RegSetDWordValue(parent, "V", 1);
    EXPECT_EQ(RegDeleteValue(parent, "v"), ERROR_SUCCESS);
    // The second delete finds nothing, which is an error of its own and not a silent success.
    EXPECT_EQ(RegDeleteValue(parent, "v"), ERROR_FILE_NOT_FOUND);
    // A key with sub-keys stays.
    EXPECT_EQ(RegDeleteKey(parent, "Child"), ERROR_ACCESS_DENIED);
    // The path may lead further down than a direct child, and here too case does not matter.
    EXPECT_EQ(RegDeleteKey(parent, "child\\grandchild"), ERROR_SUCCESS);
    // A handle of a deleted key answers so.
    EXPECT_EQ(RegSetDWordValue(child, "X", 1), ERROR_KEY_DELETED);
    // The sub-key is gone, so the delete that was refused above now works. A tree has to be
    // deleted from its leaves up.
    EXPECT_EQ(RegDeleteKey(parent, "Child"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(parent, "Child"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(child);
    RegCloseKey(parent);
}

TEST_F(WinRegistry, ProcessesWritingAtOnceKeepEachOthersValues) {
    // Each process writes names of its own, P0_0 to P3_24 in all, so 4 * 25 = 100 values must be
    // there at the end.
    constexpr int kProcesses = 4, kValues = 25;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child leaves through _exit, so it does not return into the test runner or run the
        // exit handlers it inherited. The code tells which step failed.
        if (pid == 0) {
            // The child starts with a copy of the parent's memory, so it drops the inherited state
            // and reads the file.
            RegReloadStore();
            HKEY k = nullptr;
            if (RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Race", KEY_ALL_ACCESS, k) != ERROR_SUCCESS) ::_exit(2);
            for (int v = 0; v < kValues; ++v)
                if (RegSetDWordValue(k, "P" + std::to_string(p) + "_" + std::to_string(v), 1) != ERROR_SUCCESS)
                    ::_exit(3);
            RegCloseKey(k);
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        // Each child is waited for before the values are counted, so no write is still under way.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A child killed by a signal has no exit code, so the normal end is checked first.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The changes were made in other processes; the reload makes the parent count what the file
    // holds.
    RegReloadStore();
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Race", 0, KEY_READ, k), ERROR_SUCCESS);
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKey(k, nullptr, nullptr, &values, nullptr, nullptr), ERROR_SUCCESS);
    // A process that saved its own old copy of the store over another's work would leave fewer
    // than 100.
    EXPECT_EQ(values, static_cast<DWORD>(kProcesses * kValues));
    RegCloseKey(k);
}

// A batch writes the file once, at its end; reads in between see its changes.
// What another process wrote meanwhile is kept, and the batch's creates,
// writes and deletes are made again on top of it.
TEST_F(WinRegistry, ABatchWritesOnceAtItsEndMergedWithWhatOthersWrote) {
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Batch");
    // The value and the section below are there before the batch begins, so that its deletes have
    // something to remove.
    ASSERT_EQ(RegSetDWordValue(k, "Gone", 1), ERROR_SUCCESS);
    HKEY old = Create(k, "OldSection");
    RegCloseKey(old);
    auto text = [] {
        // Reads the file itself, because the registry calls would show the changes of the open
        // batch.
        std::ifstream in(RegStoreFileName(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string before = text();

    RegBeginBatch();
    RegBeginBatch();  // nested: only the outer end writes
    // Both new levels exist only in memory until the outer batch ends.
    HKEY fresh = Create(k, "New\\Deep");
    EXPECT_EQ(RegSetStringValue(fresh, "Name", "mine"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(k, "Gone"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(k, "OldSection"), ERROR_SUCCESS);
    // Inside the batch reads answer the new state, though the file still holds the old one.
    EXPECT_EQ(QueryString(fresh, "Name"), "mine");
    EXPECT_EQ(RegQueryValueEx(k, "Gone", nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    // The inner end succeeds without writing, so the text of the file is still the same.
    EXPECT_TRUE(RegEndBatch());
    EXPECT_EQ(text(), before);
    // Another host saves meanwhile: a value of its own.
    ASSERT_TRUE(WriteFileAtomically(folder_ + "/registry.json", R"({"format":"quorin-registry","version":1,
      "HKEY_CURRENT_USER":{"keys":{"Software":{"keys":{"Batch":{"values":{"Gone":{"type":"REG_DWORD","data":1},
      "Theirs":{"type":"REG_SZ","data":"kept"}},"keys":{"OldSection":{}}}}}}}})"));
    // The file now holds "Gone" and "OldSection" again. The batch must therefore repeat its
    // deletes on the new content, not just add its values to it.
    EXPECT_TRUE(RegEndBatch());
    EXPECT_NE(text().find("mine"), std::string::npos);
    RegCloseKey(fresh);
    RegCloseKey(k);

    // Reads the merged result from the file, so the checks below do not see leftovers of the batch
    // in memory.
    RegReloadStore();
    HKEY again = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Batch", 0, KEY_READ, again), ERROR_SUCCESS);
    // This value was unknown to the batch when it began. Writing out the batch's own view would
    // have lost it.
    EXPECT_EQ(QueryString(again, "Theirs"), "kept");
    EXPECT_EQ(RegQueryValueEx(again, "Gone", nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    HKEY gone = nullptr;
    EXPECT_EQ(RegOpenKeyEx(again, "OldSection", 0, KEY_READ, gone), ERROR_FILE_NOT_FOUND);
    HKEY deep = nullptr;
    ASSERT_EQ(RegOpenKeyEx(again, "new\\deep", 0, KEY_READ, deep), ERROR_SUCCESS);
    EXPECT_EQ(QueryString(deep, "Name"), "mine");
    RegCloseKey(deep);
    RegCloseKey(again);
    EXPECT_TRUE(RegEndBatch());  // no batch open: nothing to do
}

// Imports running at once, each one batch that erases and rewrites a shared
// section and writes values of its own: nothing any of them wrote is lost.
TEST_F(WinRegistry, ProcessesWritingBatchesAtOnceKeepEachOthersValues) {
    constexpr int kProcesses = 4, kValues = 25;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // As in the test without batches, the child first drops the state it inherited from
            // the parent.
            RegReloadStore();
            RegBeginBatch();
            HKEY k = nullptr;
            if (RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Race", KEY_ALL_ACCESS, k) != ERROR_SUCCESS) ::_exit(2);
            // The answer is not checked: the section may not exist yet, depending on which process
            // came first.
            RegDeleteKey(k, "Shared");
            HKEY shared = nullptr;
            if (RegCreateKeyEx(k, "Shared", KEY_ALL_ACCESS, shared) != ERROR_SUCCESS) ::_exit(4);
            // Each process writes the same value to the shared section, so the result does not
            // depend on who is last.
            RegSetDWordValue(shared, "Same", 7);
            for (int v = 0; v < kValues; ++v)
                if (RegSetDWordValue(k, "P" + std::to_string(p) + "_" + std::to_string(v), 1) != ERROR_SUCCESS)
                    ::_exit(3);
            // The handles are closed before the batch ends; its changes do not depend on them
            // staying open.
            RegCloseKey(shared);
            RegCloseKey(k);
            ::_exit(RegEndBatch() ? 0 : 5);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // Exit code 5 stands for a batch that could not be saved, 2 to 4 for a registry call that
        // failed before that.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    RegReloadStore();
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Race", 0, KEY_READ, k), ERROR_SUCCESS);
    DWORD values = 0, keys = 0;
    ASSERT_EQ(RegQueryInfoKey(k, &keys, nullptr, &values, nullptr, nullptr), ERROR_SUCCESS);
    // Repeating the delete of the shared section must not touch the values beside it, so again 100
    // are expected.
    EXPECT_EQ(values, static_cast<DWORD>(kProcesses * kValues));
    // The section was erased and made by four processes and is there once.
    EXPECT_EQ(keys, 1u);
    RegCloseKey(k);
}

TEST_F(WinRegistry, AKeyAnotherProcessDeletedComesBackOnTheNextWrite) {
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Section");
    ASSERT_EQ(RegSetDWordValue(k, "Old", 1), ERROR_SUCCESS);
    // Another host erased the section and saved before this one writes.
    ASSERT_TRUE(WriteFileAtomically(folder_ + "/registry.json", R"({"format":"quorin-registry","version":1})"));
    // The handle is still open although the file no longer has its key. The write creates the key
    // again, unlike a key deleted in this process, whose handle answers ERROR_KEY_DELETED.
    ASSERT_EQ(RegSetDWordValue(k, "New", 2), ERROR_SUCCESS);
    RegCloseKey(k);
    RegReloadStore();
    HKEY again = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Section", 0, KEY_READ, again), ERROR_SUCCESS);
    std::string data;
    EXPECT_EQ(RegQueryValueEx(again, "New", nullptr, &data), ERROR_SUCCESS);
    // The key comes back with the new value alone; what the other process erased stays erased.
    EXPECT_EQ(RegQueryValueEx(again, "Old", nullptr, &data), ERROR_FILE_NOT_FOUND);
    RegCloseKey(again);
}

TEST_F(WinRegistry, BadHandlesAndMissingValues) {
    // A value that was not obtained from the registry calls and must be recognised as such.
    HKEY bogus = reinterpret_cast<HKEY>(uintptr_t{0x1234567});
    std::string data;
    EXPECT_EQ(RegQueryValueEx(bogus, "x", nullptr, &data), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(bogus), ERROR_INVALID_HANDLE);
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Missing");
    EXPECT_EQ(RegQueryValueEx(k, "nothing", nullptr, &data), ERROR_FILE_NOT_FOUND);
    // A REG_DWORD is exactly 4 bytes, so data of 2 bytes is refused and not padded.
    EXPECT_EQ(RegSetValueEx(k, "short", REG_DWORD, "ab", 2), ERROR_INVALID_PARAMETER);
    HKEY none = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Missing\\Deeper", 0, KEY_READ, none), ERROR_FILE_NOT_FOUND);
    // Opening does not create the missing key, and the handle stays null on failure.
    EXPECT_EQ(none, nullptr);
    RegCloseKey(k);
}

TEST_F(WinRegistry, StringsStopAtATerminatorTheCallerCounted) {
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Z");
    // The length 4 includes the terminator, as callers of this function often pass it. The stored
    // text is the 3 characters before it.
    ASSERT_EQ(RegSetValueEx(k, "S", REG_SZ, "abc\0", 4), ERROR_SUCCESS);
    EXPECT_EQ(QueryString(k, "S"), "abc");
    RegCloseKey(k);
}

}  // namespace

namespace {

// A store in the layout the JSON library gives its content, with every kind
// of awkward value: quotes and backslashes, control characters, the letters
// of Windows-1252 beyond ASCII (and its unassigned bytes), the largest
// numbers, empty texts and keys, types the store has no name for.
const char* const kAwkwardStore =
    "{\n"
    "  \"format\": \"quorin-registry\",\n"
    "  \"version\": 1,\n"
    "  \"HKEY_CURRENT_USER\": {\n"
    "    \"keys\": {\n"
    "      \"Software\": {\n"
    "        \"keys\": {\n"
    "          \"Awkward \\\"Quoted\\\" Key\": {\n"
    "            \"values\": {\n"
    "              \"Text \\\"q\\\" \\\\ name\": {\n"
    "                \"type\": \"REG_SZ\",\n"
    "                \"data\": \"say \\\"hi\\\" \\\\ \\b\\f\\n\\r\\t \\u0001\\u001f \x7f end\"\n"
    "              },\n"
    "              \"Caf\xC3\xA9 \xE2\x82\xAC\": {\n"
    "                \"type\": \"REG_SZ\",\n"
    "                \"data\": \"\xC3\xBC\xC2\x81\xC3\xBF\xE2\x84\xA2\"\n"
    "              },\n"
    "              \"\": {\n"
    "                \"type\": \"REG_SZ\",\n"
    "                \"data\": \"\"\n"
    "              },\n"
    "              \"Max\": {\n"
    "                \"type\": \"REG_DWORD\",\n"
    "                \"data\": 4294967295\n"
    "              },\n"
    "              \"Zero\": {\n"
    "                \"type\": \"REG_DWORD\",\n"
    "                \"data\": 0\n"
    "              },\n"
    "              \"Path\": {\n"
    "                \"type\": \"REG_EXPAND_SZ\",\n"
    "                \"data\": \"%HOME%\\\\x\"\n"
    "              },\n"
    "              \"Blob\": {\n"
    "                \"type\": \"REG_BINARY\",\n"
    "                \"data\": \"00FF7F80\"\n"
    "              },\n"
    "              \"Multi\": {\n"
    "                \"type\": \"REG_MULTI_SZ\",\n"
    "                \"data\": \"610062000000\"\n"
    "              },\n"
    "              \"Quad\": {\n"
    "                \"type\": 11,\n"
    "                \"data\": \"FFFFFFFFFFFFFFFF\"\n"
    "              },\n"
    "              \"Odd\": {\n"
    "                \"type\": 4294967295,\n"
    "                \"data\": \"\"\n"
    "              }\n"
    "            }\n"
    "          },\n"
    "          \"empty\": {},\n"
    "          \"Z\xC3\xBCrich\": {\n"
    "            \"values\": {\n"
    "              \"\\u0002\": {\n"
    "                \"type\": \"REG_SZ\",\n"
    "                \"data\": \"\\u0000\"\n"
    "              }\n"
    "            }\n"
    "          }\n"
    "        }\n"
    "      }\n"
    "    }\n"
    "  },\n"
    "  \"HKEY_LOCAL_MACHINE\": {\n"
    "    \"values\": {\n"
    "      \"Top\": {\n"
    "        \"type\": \"REG_DWORD\",\n"
    "        \"data\": 1\n"
    "      }\n"
    "    }\n"
    "  }\n"
    "}\n";

}  // namespace

// The store is written as it is walked, not dumped from a tree: a file in the
// JSON library's own layout comes back byte for byte after two changes that
// undo each other, and its awkward values read as they were stored.
TEST_F(WinRegistry, AStoredFileComesBackByteForByte) {
    // The sample is first checked against the library's dump with an indent of 2. The ordered form
    // of the document is used because it keeps the names in the order of the file.
    const std::string stored = kAwkwardStore;
    // The layout is the library's indented dump of the same content.
    ASSERT_EQ(nlohmann::ordered_json::parse(stored).dump(2) + "\n", stored);
    const std::string file = folder_ + "/registry.json";
    ASSERT_TRUE(WriteFileAtomically(file, stored));
    // The file was put there behind the store's back; the reload makes the store work from it.
    RegReloadStore();
    // Creating a key makes the store write the file. Without a write in between, the final
    // comparison would only show that the file was left alone.
    HKEY scratch = Create(HKEY_CURRENT_USER, "Software\\Scratch");
    RegCloseKey(scratch);
    std::string between;
    ASSERT_TRUE(ReadWholeFile(file, between));
    EXPECT_NE(between.find("\"Scratch\": {}"), std::string::npos);  // the store wrote the file
    // The delete undoes the creation, so the content is the same again and the bytes must be too.
    ASSERT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Scratch"), ERROR_SUCCESS);
    std::string written;
    ASSERT_TRUE(ReadWholeFile(file, written));
    EXPECT_EQ(written, stored);

    // The values below are read from the file the store wrote, not from memory.
    RegReloadStore();
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software\\awkward \"quoted\" key", 0, KEY_READ, k), ERROR_SUCCESS);
    // The expected data are the bytes a caller sees. Text goes from UTF-8 in the file to
    // Windows-1252: C3 BC becomes FC and E2 84 A2 becomes 99. Other types are held as hex digits,
    // so "610062000000" becomes six bytes. Data with zero bytes is given with its length.
    struct {
        const char* name;
        DWORD type;
        std::string data;
    } const cases[] = {
        {"Text \"q\" \\ name", REG_SZ, std::string("say \"hi\" \\ \b\f\n\r\t \x01\x1f \x7f end")},
        {"caf\xC9 \x80", REG_SZ, std::string("\xFC\x81\xFF\x99")},  // names without case
        {"", REG_SZ, std::string()},
        {"Max", REG_DWORD, std::string("\xFF\xFF\xFF\xFF", 4)},
        {"Zero", REG_DWORD, std::string(4, '\0')},
        {"Path", REG_EXPAND_SZ, std::string("%HOME%\\x")},
        {"Blob", REG_BINARY, std::string("\x00\xFF\x7F\x80", 4)},
        {"Multi", REG_MULTI_SZ, std::string("a\0b\0\0\0", 6)},
        {"Quad", 11, std::string(8, '\xFF')},
        {"Odd", 0xFFFFFFFF, std::string()},
    };
    for (const auto& c : cases) {
        // Puts the name of the value in the message of a failed check, since the loop runs the
        // same checks for each case.
        SCOPED_TRACE(c.name);
        DWORD type = 0;
        std::string data;
        ASSERT_EQ(RegQueryValueEx(k, c.name, &type, &data), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(data, c.data);
    }
    RegCloseKey(k);
}
