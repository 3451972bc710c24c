// The reader's mended faults: version words matched whole, versions newer
// than the table, netlist files, and event lines only for a log that keeps
// them.
#include "LogReport.h"
#include "PadsParts.h"
#include "PadsTestHelper.h"
#include "RealData.h"

using namespace padstest;

namespace {

TMappedAdaptedObjectManager g_manager;
TAdaptedObjectManager& TestManager() { return g_manager; }

}  // namespace

TEST(PadsVersionWords, AVersionIsMatchedAsAWholeWord) {
    const struct {
        const char* Header;
        uint8_t Version;
    } cases[] = {
        {"!PADS-POWERPCB-V10.0-BASIC-250L!", 21},  // holds "V1" but is no V1 file
        {"!PADS-POWERPCB-V1-MILS!", 12},
        {"!PADS-POWERPCB-V1.5-MILS!", 12},
        {"!PADS-POWERPCB-V2-MILS!", 13},
        {"!PADS-POWERPCB-V20-MILS!", 21},
        {"!PADS-POWERPCB-V2005.2-MILS!", 20},
        {"!PADS-POWERPCB-V30.1-MILS!", 21},
        {"!PADS-POWERPCB-V3.5-MILS!", 15},
        {"!PADS-POWERPCB-V9.5-BASIC!", 21},
        {"!PADS-PCB-V5.0-MILS!", 5},
    };
    for (const auto& c : cases) EXPECT_EQ(IdentifyPadsProgram(c.Header), c.Version) << c.Header;
    EXPECT_EQ(PadsHeaderVersion("!PADS-POWERPCB-V10.0-BASIC-250L!"), "V10.0");
    EXPECT_EQ(PadsHeaderVersion("!PADS-POWERPCB-MILS!"), "");
}

// A version-10 board: read with the newest layout, one warning naming the
// version, every decal, part and net, and no error line.
TEST(PadsVersionWords, ANewerBoardIsReadWithTheNewestLayout) {
    const std::string file = RealFile("pads_pcb/PCB_ClaySight_MK2_REV.asc");
    QUORIN_NEED_REALDATA(file);
    TLoaded l = LoadPads(file);
    ASSERT_TRUE(l.Result);
    EXPECT_EQ(l.S().FileVersion, 21);
    EXPECT_TRUE(l.S().NewerLayout);
    EXPECT_TRUE(l.S().Is250LayerFile);
    EXPECT_EQ(l.S().LayerCount, 250);
    EXPECT_EQ(l.S().Board->Parts->Count(), 10);
    EXPECT_EQ(l.S().Board->Signals->Count(), 2);
    EXPECT_EQ(l.S().Board->Footprints->Count(), 3);  // every decal of the file
    EXPECT_TRUE(l.S().LayersLoaded);
    EXPECT_EQ(l.Log->Count(cLogError), 0) << l.Log->Dump(cLogError);
    EXPECT_EQ(l.Log->Count(cLogWarning), 1) << l.Log->Dump(cLogWarning);
    EXPECT_TRUE(l.Log->Contains(cLogWarning, "PADS PowerPCB version V10.0 is newer"));
    // The free texts take their text, not their font line.
    for (int i = 0; i < l.S().Board->Texts->Count(); ++i)
        EXPECT_EQ(l.S().Board->GetText(i)->Text.find("Regular"), AnsiString::npos);
}

TEST(PadsVersionWords, ANetlistFileIsRefusedWithOneLine) {
    TLoaded l = LoadPads(Fixture("netlist_pads_pcb.asc"));
    EXPECT_FALSE(l.Result);
    EXPECT_EQ(l.Log->Count(cLogError), 1) << l.Log->Dump(cLogError);
    EXPECT_TRUE(l.Log->Contains(cLogError, "is a PADS netlist"));
    EXPECT_EQ(l.S().Board->Parts->Count(), 0);
}

// The reader asks the log's report which kinds it keeps: with events off no
// event line is made (and none is built), errors still are.
TEST(PadsLogCost, EventLinesOnlyForALogThatKeepsThem) {
    static const bool mapped = (MapLogReportAdapters<TestManager>(g_manager), true);
    ASSERT_TRUE(mapped);
    for (bool events : {false, true}) {
        TLogReport report("p");
        report.Option->LogAllEvents = events;
        TLogSection* section = report.AddSection("Load Messages");
        ComPtr<ILogSection> log;
        ASSERT_TRUE(g_manager.GetInterface(section, log));
        TPadsFileStructure structure;
        TPADSReader reader;
        reader.LogSection = log;
        reader.LoadFile(structure, Fixture("wrong_numbers.asc"));
        int eventLines = 0, errorLines = 0;
        for (int i = 0; i < section->TextCount(); ++i) {
            eventLines += section->Text(i)->Kind == cLogEvent;
            errorLines += section->Text(i)->Kind == cLogError;
        }
        EXPECT_EQ(eventLines > 0, events);
        EXPECT_GT(errorLines, 0);
    }
}
