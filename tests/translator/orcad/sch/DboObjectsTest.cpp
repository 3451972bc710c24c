/*
 * Covers the building blocks shared by the design objects: the string table, fonts, object lists,
 * properties, the text dump, and version and time helpers. Properties hold indexes into the
 * design's string table, so the objects here are made with a design behind them. Lists store a
 * 16-bit count before their items and differ in how they treat items they cannot make. The screen
 * resolution hook and the fixed clock are global and are reset by the tests that set them.
 */
#include <gtest/gtest.h>

#include "DboTestHelper.h"

using namespace dbotest;

namespace {

TEST(DboObjects, TheStringTableSharesTextsThatDifferOnlyInCase) {
    TDboDesign d("t.DSN");
    TDboBaseLib& lib = *d.GetLib();
    // Clearing first makes the returned numbers predictable. AddString and StringOfRef use
    // references from 1, with 0 for blank text, while GetString and IndexOfString count from 0.
    lib.ClearStrings();
    EXPECT_EQ(lib.AddString("  "), 0);
    EXPECT_EQ(lib.AddString(""), 0);
    EXPECT_EQ(lib.GetStringCount(), 0);
    EXPECT_EQ(lib.AddString("gnd"), 1);
    // The first spelling stays in the table, so a later "GND" is read back as "gnd".
    EXPECT_EQ(lib.AddString("GND"), 1);
    EXPECT_EQ(lib.GetString(0), "gnd");
    EXPECT_EQ(lib.AddString(" VCC "), 2) << "kept untrimmed";
    EXPECT_EQ(lib.GetString(1), " VCC ");
    EXPECT_EQ(lib.IndexOfString("Gnd"), 0);
    EXPECT_EQ(lib.IndexOfString("none"), -1);
    EXPECT_EQ(lib.GetString(5), "");
    EXPECT_EQ(lib.GetString(-1), "");
    EXPECT_EQ(lib.StringOfRef(2), " VCC ");
    EXPECT_EQ(lib.StringOfRef(0), "");
    EXPECT_EQ(lib.AddString("\xE9t\xE9"), 3);
    EXPECT_EQ(lib.AddString("\xC9T\xC9"), 3) << "letters beyond ASCII fold too";
}

TEST(DboObjects, FontListsStoreOneMoreThanTheirFonts) {
    TDboDesign d("f.DSN");
    TDboFontList fonts(&d);
    fonts.AddFont(10, 0, false, false, false, false, "Arial");
    fonts.AddFont(8, 0, false, false, false, false, "Arial");
    Bytes b = WriteRecord(fonts);
    ASSERT_EQ(b.size(), 2u + 2 * 60);
    // Two fonts are stored as count 3, followed by 60 bytes for each font.
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(b[1], 0);

    TDboFontList none(&d);
    EXPECT_EQ(ReadRecord(none, TBytes().i16(1)), 0u);
    EXPECT_EQ(none.GetCount(), 0);
    // A stored 0 would give -1 fonts after taking one off, so it has to be handled as an empty
    // list as well.
    TDboFontList zero(&d);
    EXPECT_EQ(ReadRecord(zero, TBytes().i16(0)), 0u);
    EXPECT_EQ(zero.GetCount(), 0);

    TDboFontList back(&d);
    ReadRecord(back, b);
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back.Get(1)->LogFont.lfHeight, -8);
    EXPECT_EQ(back.Get(0)->LogFont.FaceName(), "Arial");
}

TEST(DboObjects, NewFontsFollowTheHostFont) {
    TDboDesign d("f.DSN");
    TDboFontList fonts(&d);
    const TDboLogFont& f = fonts.AddFont(10, 90, true, true, true, true, std::string(40, 'F'))->LogFont;
    // 10 * 96 / 95 is 10.1 and rounds to 10; the minus sign asks Windows for character height
    // instead of cell height.
    EXPECT_EQ(f.lfHeight, -10);  // -MulDiv(10, 96, 95)
    EXPECT_EQ(f.lfWidth, 0);
    // The escapement is in tenths of a degree, 90 * 10, while the orientation below keeps the
    // plain 90.
    EXPECT_EQ(f.lfEscapement, 900);
    EXPECT_EQ(f.lfOrientation, 90);
    EXPECT_EQ(f.lfWeight, 700);
    EXPECT_EQ(f.lfItalic, 1);
    EXPECT_EQ(f.lfUnderline, 0);
    EXPECT_EQ(f.lfStrikeOut, 1);
    EXPECT_EQ(f.lfOutPrecision, 7);
    EXPECT_EQ(f.lfClipPrecision, 2);
    EXPECT_EQ(f.lfQuality, 1);
    EXPECT_EQ(f.lfPitchAndFamily, 0x22);
    // The face name field has 32 bytes, so 40 characters are cut to 31 plus the terminating zero.
    EXPECT_EQ(f.FaceName(), std::string(31, 'F'));
    EXPECT_EQ(f.lfFaceName[31], 0);
    SetLogPixelsYProc([] { return 120; });
    EXPECT_EQ(fonts.AddFont(19, 0, false, false, false, false, "A")->LogFont.lfHeight, -24);  // 19*120/95
    // Passing null restores the default resolution for later tests.
    SetLogPixelsYProc(nullptr);
    EXPECT_EQ(fonts.AddFont(19, 0, false, false, false, false, "A")->LogFont.lfWeight, 400);
}

TEST(DboObjects, GetFontTakesMinusOneAsTheFirstFont) {
    TDboDesign d("f.DSN");
    TDboBaseLib& lib = *d.GetLib();
    for (int i = 0; i < 3; ++i) lib.Fonts.AddFont(10 + i, 0, false, false, false, false, "Arial");
    // Of the negative indexes, only -1 is accepted here; -2 and indexes past the end give null.
    EXPECT_EQ(lib.GetFont(-1), lib.Fonts.Get(0));
    EXPECT_EQ(lib.GetFont(2), lib.Fonts.Get(2));
    EXPECT_EQ(lib.GetFont(5), nullptr);
    EXPECT_EQ(lib.GetFont(-2), nullptr);
}

TEST(DboObjects, ASimpleListTakesOnlyItsOwnClass) {
    TDboDesign d("l.DSN");
    TDboSimpleObjectList<TDboLibSymbol> list(&d);
    auto* sub = new TDboPowerSymbol(&d);
    // A refused object is not taken over by the list, so the caller deletes it.
    EXPECT_FALSE(list.Add(sub));
    delete sub;
    EXPECT_TRUE(list.Add(new TDboLibSymbol(&d)));
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_THROW(list.GetItem(1), EListError);
}

TEST(DboObjects, ListsPackReplaceAndRefuseTooManyItems) {
    TDboDesign d("l.DSN");
    TDboSimpleObjectList<TDboPropNameVal> list(&d);
    for (int i = 0; i < 3; ++i) list.AddNew()->NameIdx = static_cast<int16_t>(i);
    // The replaced item is handed back and belongs to the caller. The null stays as an empty slot,
    // so the count is still 3 until Pack closes the gap and keeps the order 0, 2.
    TDboStorableObject* old = list.ReplaceItem(1, nullptr);
    ASSERT_NE(old, nullptr);
    delete old;
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_THROW(WriteRecord(list), EDboFileIO) << "an empty slot cannot be written";
    list.Pack();
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.Get(1)->NameIdx, 2);

    TDboSimpleObjectList<TDboNetRef> big(&d);
    // 65536 is one more than the 16-bit count can hold; written anyway, it would wrap to 0.
    for (int i = 0; i < 65536; ++i) big.AddNew();
    EXPECT_NE(FileIOMessage([&] { WriteRecord(big); }).find("at most 65535"), std::string::npos);
}

TEST(DboObjects, PropertiesAreFoundSetAndRemovedByName) {
    TDboDesign d("p.DSN");
    TDboPropNameValList props(&d);
    EXPECT_EQ(props.FindProperty("Value"), nullptr);
    props.SetProperty("Value", "10k");
    props.SetProperty("Footprint", "0805");
    // The name matches without regard to case, so this changes the value of the first item and
    // keeps its spelling "Value".
    props.SetProperty("value", "22k");
    ASSERT_EQ(props.GetCount(), 2);
    EXPECT_EQ(props.FindProperty("VALUE")->GetValue(), "22k");
    EXPECT_EQ(props.FindProperty("VALUE")->GetName(), "Value");
    props.AddNew()->NameIdx = props.FindProperty("Value")->NameIdx;  // a second item of the same name
    // Both items of this name go, not just the first match.
    props.RemoveProperty("Value");
    ASSERT_EQ(props.GetCount(), 1);
    EXPECT_EQ(props.Get(0)->GetName(), "Footprint");
    Bytes b = WriteRecord(props);
    EXPECT_EQ(Hex(b).substr(0, 5), "01 00");
    // A 2-byte count and 4 bytes for the item: the record holds indexes, and the texts stay in the
    // string table.
    EXPECT_EQ(b.size(), 6u);
}

TEST(DboObjects, AListSkipsTurnsForWhichItMakesNoItem) {
    TDboDesign d("w.DSN");
    // Both turns look at the same byte 22, which therefore remains unread after the list has
    // finished.
    TDboWireBusList wires(&d);
    // Count 2, but the first byte names no wire: nothing is consumed.
    EXPECT_EQ(ReadRecord(wires, TBytes().i16(2).u8(22)), 1u);
    EXPECT_EQ(wires.GetCount(), 0);
}

TEST(DboObjects, TheDumpIndentsListItems) {
    TDumpWriter w;
    w.WriteLine("<a>");
    w.Indent();
    w.WriteLine("<b>1</b>");
    // An empty line gets no indentation, so the dump has no trailing blanks.
    w.WriteLine("");
    w.Unindent();
    w.WriteLine("</a>");
    EXPECT_EQ(w.Text(), "<a>\n    <b>1</b>\n\n</a>\n");

    TDboDesign d("d.DSN");
    TDboLibAliasList aliases(&d);
    aliases.AddAlias("A1", "P1");
    EXPECT_EQ(DumpOf(aliases),
              "    <item i=\"0\">\n        <AliasName>A1</AliasName>\n        <PartName>P1</PartName>\n    </item>\n");
}

TEST(DboObjects, VersionsTimesAndDates) {
    for (int v : {1, 2, 0x10001, 0x10002}) EXPECT_TRUE(IsSupportedVersion(v)) << v;
    for (int v : {0, 3, 0x110000, 0x10003, 0x20003}) EXPECT_FALSE(IsSupportedVersion(v)) << v;
    // Seconds are counted from day 0 of the date value, not from 1970. The result, 2209161600, is
    // too large for a signed 32-bit integer, hence the 64-bit literal.
    EXPECT_EQ(DateTimeToSeconds(25569.0), 25569ll * 86400);  // 1970-01-01
    EXPECT_EQ(DateTimeToSeconds(25569.5) - DateTimeToSeconds(25569.0), 43200);
    int32_t now = CurrentTimeSeconds();
    EXPECT_GT(now, 1600000000);
    SetDboFixedClock(12345);
    EXPECT_EQ(CurrentTimeSeconds(), 12345);
    // Set back to 0 so that the fixed time does not reach later tests.
    SetDboFixedClock(0);
}

}  // namespace
