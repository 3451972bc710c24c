/*
 * Checks two ways of handling INI files against exact file contents. TIniFile goes to the file on
 * each call, so changes are on disk at once and other objects see them, and it edits single lines
 * while leaving comments and layout alone. TMemIniFile works on a copy in memory and rewrites the
 * whole file on UpdateFile. The two also differ on quotes and on repeated section names, which the
 * shared fixture file contains on purpose to show.
 */
#include <gtest/gtest.h>

#include <vector>

#include "IniFiles.h"
#include "TempHome.h"

namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a failed
// read the caller goes on with whatever was read.
std::string Fixture(const std::string& name) {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(std::string(QUORIN_FIXTURES_DIR) + "/ini/" + name, bytes)) << name;
    return bytes;
}

std::string Content(const std::string& path) {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
    return bytes;
}

// Copies the list into a vector so that one comparison covers content, order and count.
std::vector<AnsiString> Lines(const TStrings& s) {
    std::vector<AnsiString> r;
    for (int i = 0; i < s.Count(); ++i) r.push_back(s[i]);
    return r;
}

TEST(IniFiles, ReadsLikeTheProfileCalls) {
    std::string file = TempFolder() + "/prefs.ini";
    ASSERT_TRUE(WriteFileAtomically(file, Fixture("comments_and_sections.ini")));
    TIniFile ini(file);
    // Names ignore case, so "report" finds [Report] with 1, not the later [report] with 0.
    EXPECT_EQ(ini.ReadString("report", "showerrors", "?"), "1");  // first section of the name wins
    EXPECT_EQ(ini.ReadString("Report", "Title", "?"), "Importer Log Report");  // quotes dropped
    EXPECT_EQ(ini.ReadString("Report", "Missing", "def"), "def");
    EXPECT_EQ(ini.ReadString("Nothing", "Top", "def"), "def");
    EXPECT_EQ(ini.ReadInteger("LayerMap", "Bottom", 0), 32);
    EXPECT_TRUE(ini.ReadBool("Report", "ShowErrors", false));
    TStringList sections, keys, values;
    ini.ReadSections(sections);
    // The second [report] is not listed, because it counts as a repeat of the first.
    EXPECT_EQ(Lines(sections), (std::vector<AnsiString>{"Report", "LayerMap"}));
    ini.ReadSection("LAYERMAP", keys);
    EXPECT_EQ(Lines(keys), (std::vector<AnsiString>{"Top", "Bottom"}));
    ini.ReadSectionValues("LayerMap", values);
    EXPECT_EQ(Lines(values), (std::vector<AnsiString>{"Top=1", "Bottom=32"}));
    EXPECT_TRUE(ini.SectionExists("layermap"));
    EXPECT_FALSE(ini.SectionExists("Other"));
    EXPECT_TRUE(ini.ValueExists("LayerMap", "top"));
    EXPECT_FALSE(ini.ValueExists("LayerMap", "Mid1"));
}

TEST(IniFiles, WritesKeepEverythingElseAsItWas) {
    std::string file = TempFolder() + "/prefs.ini";
    ASSERT_TRUE(WriteFileAtomically(file, Fixture("comments_and_sections.ini")));
    TIniFile ini(file);
    ini.WriteString("LayerMap", "Mid1", "2");      // new value: after the section's last value
    ini.WriteInteger("Report", "ShowErrors", 0);   // existing value: its line replaced
    ini.WriteString("Wizard", "Width", "640");     // new section: at the end
    // The file is read straight after the writes, with no flush: each write has already reached
    // the disk. The lower [report] section keeps its own line, as only the first match is edited.
    EXPECT_EQ(Content(file),
              "; Settings written by hand\r\n[Report]\r\nShowErrors=0\r\nTitle=\"Importer Log Report\"\r\n"
              "; a comment inside a section\r\n\r\n[LayerMap]\r\nTop=1\r\nBottom=32\r\nMid1=2\r\n\r\n"
              "[report]\r\nShowErrors=0\r\n[Wizard]\r\nWidth=640\r\n");
    ini.DeleteKey("LayerMap", "top");
    // Removes the first matching section with its comment and blank line. The later [report]
    // stays, so a section of that name still exists afterwards.
    ini.EraseSection("Report");
    EXPECT_EQ(Content(file), "; Settings written by hand\r\n[LayerMap]\r\nBottom=32\r\nMid1=2\r\n\r\n"
                             "[report]\r\nShowErrors=0\r\n[Wizard]\r\nWidth=640\r\n");
}

TEST(IniFiles, RoundTripOfEveryType) {
    std::string file = TempFolder() + "/types.ini";
    {
        TIniFile ini(file);  // the file does not exist yet
        // A file that does not exist reads as empty and gives the default; the first write creates
        // it.
        EXPECT_EQ(ini.ReadString("S", "missing", "d"), "d");
        ini.WriteString("S", "Text", "a b");
        ini.WriteInteger("S", "Int", -42);
        ini.WriteBool("S", "Yes", true);
        ini.WriteBool("S", "No", false);
        ini.WriteFloat("S", "Float", 2.5);
        ini.WriteString("S", "Hex", "0x1F");
        ini.WriteString("S", "Dollar", "$10");
        ini.WriteString("S", "Junk", "12abc");
    }
    EXPECT_EQ(Content(file), "[S]\r\nText=a b\r\nInt=-42\r\nYes=1\r\nNo=0\r\nFloat=2.5\r\nHex=0x1F\r\nDollar=$10\r\nJunk=12abc\r\n");
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("s", "text", ""), "a b");
    EXPECT_EQ(ini.ReadInteger("S", "Int", 0), -42);
    EXPECT_TRUE(ini.ReadBool("S", "Yes", false));
    EXPECT_FALSE(ini.ReadBool("S", "No", true));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "Float", 0), 2.5);
    // Both hex prefixes are understood: 0x1F is 31 and $10 is 16.
    EXPECT_EQ(ini.ReadInteger("S", "Hex", 0), 31);
    EXPECT_EQ(ini.ReadInteger("S", "Dollar", 0), 16);
    // Text that is not a number as a whole gives the default, not its leading digits: "12abc"
    // reads as 7 here, not 12.
    EXPECT_EQ(ini.ReadInteger("S", "Junk", 7), 7);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "Junk", 1.5), 1.5);
}

TEST(IniFiles, SeesChangesMadeByOthers) {
    std::string file = TempFolder() + "/shared.ini";
    TIniFile a(file), b(file);
    a.WriteString("S", "K", "1");
    // b was created before a wrote the value, so it must read the file now rather than rely on an
    // earlier copy.
    EXPECT_EQ(b.ReadString("S", "K", ""), "1");
    b.WriteString("S", "K", "2");
    EXPECT_EQ(a.ReadString("S", "K", ""), "2");
}

TEST(IniFiles, UnwritableFileRaises) {
    // Created outside the try because only the write is expected to raise; naming a file in a
    // folder that does not exist is accepted.
    TIniFile ini(TempFolder() + "/no/such/folder.ini");
    try {
        ini.WriteString("S", "K", "V");
        FAIL();
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message(), "Unable to write to " + ini.FileName());
    }
}

TEST(IniFiles, MemIniFileWritesOnUpdate) {
    std::string file = TempFolder() + "/mem.ini";
    ASSERT_TRUE(WriteFileAtomically(file, Fixture("comments_and_sections.ini")));
    TMemIniFile mem(file);
    EXPECT_EQ(mem.ReadString("REPORT", "ShowErrors", "?"), "1");
    // Unlike TIniFile, the in-memory version keeps the quotes as part of the value.
    EXPECT_EQ(mem.ReadString("Report", "Title", "?"), "\"Importer Log Report\"");
    mem.WriteInteger("LayerMap", "Top", 5);
    mem.WriteString("New", "Key", "Value");
    mem.DeleteKey("LayerMap", "Bottom");
    EXPECT_EQ(Content(file), Fixture("comments_and_sections.ini"));  // nothing written yet
    mem.UpdateFile();
    // The file is rebuilt from memory, so comments are gone and each section ends with a blank
    // line. The two sections whose names differ only in case both survive.
    EXPECT_EQ(Content(file),
              "[Report]\r\nShowErrors = 1\r\nTitle=\"Importer Log Report\"\r\n\r\n"
              "[LayerMap]\r\nTop=5\r\n\r\n[report]\r\nShowErrors=0\r\n\r\n[New]\r\nKey=Value\r\n\r\n");
    TMemIniFile again(file);
    TStringList sections;
    again.ReadSections(sections);
    // Both spellings are listed here, where TIniFile reports just the first.
    EXPECT_EQ(Lines(sections), (std::vector<AnsiString>{"Report", "LayerMap", "report", "New"}));
    EXPECT_EQ(again.ReadInteger("layermap", "top", 0), 5);
    again.EraseSection("New");
    // The section is gone from memory at once, without a call to UpdateFile.
    EXPECT_FALSE(again.SectionExists("New"));
    TStringList lines;
    again.GetStrings(lines);
    EXPECT_EQ(lines[0], "[Report]");
}

}  // namespace
