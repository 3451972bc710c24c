// The Logic model: families, part types, pins, connections, references.
#include "PadsLogicModel.h"
#include "PadsTestHelper.h"

// Checks the in-memory Logic model: prefixes by family, connections and their ends, reference
// symbols, part types with their gates and pins, and the sheet and file that hold them. Most tests
// fill an object by hand and then read it back through its lookups. Two things vary between
// methods and matter to callers: whether a name is matched by exact case, and whether a bad index
// throws, gives null or falls back to a default.
TEST(PadsLogicFamily, PrefixesIgnoreCase) {
    EXPECT_EQ(GetPrefix("res"), "R");
    EXPECT_EQ(GetPrefix("SCR"), "SC");
    EXPECT_EQ(GetPrefix("ZEN"), "Z");
    EXPECT_EQ(GetPrefix("ANA"), "B");
    EXPECT_EQ(GetPrefix("XYZ"), "");
    EXPECT_EQ(GetPrefix(""), "");
}

TEST(PadsLogicConnection, EndsAndSharedEnds) {
    TPadsLogicConnection a, b, empty;
    // The repeated "U1.1" is stored once, which leaves two ends and makes index 2 the first
    // invalid one.
    for (const char* e : {"U1.1", "U2.3", "U1.1"}) a.AddEnd(e);
    EXPECT_EQ(a.Ends.size(), 2u);
    b.AddEnd("u1.1");
    // Ends are compared without regard to case, so "u1.1" meets "U1.1". A connection with no ends
    // shares none.
    EXPECT_TRUE(a.SharesEndWith(b));
    EXPECT_FALSE(empty.SharesEndWith(a));
    EXPECT_THROW(a.GetEnd(2), EAssertionFailed);
    EXPECT_THROW(a.AddAttribute(nullptr), EAssertionFailed);
}

TEST(PadsLogicReference, PowerGroundAndTerminalSymbols) {
    TPadsLogicOffPageReference r;
    // The mixed spelling is on purpose: "$gnd_syms" must be recognised in lower case too.
    for (const char* symbol : {"$gnd_syms", "$PWR_SYMS", "$OSR_SYMS", "@term"}) {
        r.SymbolName = symbol;
        EXPECT_FALSE(r.IsPlainReference()) << symbol;
    }
    r.SymbolName = "OFFPAGE";
    EXPECT_TRUE(r.IsPlainReference());
}

TEST(PadsLogicPartType, AssignPinNameNamesSignalPinsAndTheFirstGatePin) {
    TPadsLogicPartTypeDefinition type;
    type.SetGateCount(2);
    for (int g = 0; g < 2; ++g) {
        auto* gate = new TPadsLogicGate;
        // Number 3 occurs twice in each gate, to show which of the equal pins gets the name.
        for (int n : {3, 3, 4}) {
            auto* pin = new TPadsLogicGatePin;
            pin->PinNumber = n;
            gate->AddPin(pin);
        }
        type.SetGate(g, gate);
    }
    auto* signal = new TPadsLogicSignalPin;
    signal->PinNumber = 3;
    type.AddSignalPin(signal);
    // One call names the signal pin and, in both gates, the first pin with number 3. The second
    // pin with that number stays unnamed.
    type.AssignPinName(3, "CLK");
    EXPECT_EQ(signal->PinName, "CLK");
    for (int g = 0; g < 2; ++g) {
        EXPECT_EQ(type.GetGate(g)->GetPin(0)->PinName, "CLK");
        EXPECT_EQ(type.GetGate(g)->GetPin(1)->PinName, "");
    }
    EXPECT_THROW(type.SetGate(2, nullptr), EAssertionFailed);
    EXPECT_THROW(type.GetGate(0)->GetPin(3), EAssertionFailed);
    type.AddPinName("Alpha");
    // The search ignores case and returns an index, so 0 is a hit and only -1 means not found.
    EXPECT_EQ(type.FindPinName("ALPHA"), 0);
    EXPECT_EQ(type.FindPinName("beta"), -1);
    // An announced gate that never came stays empty.
    TPadsLogicPartTypeDefinition announced;
    // Setting the count makes empty slots, so GetGate can return null for a valid index and
    // callers have to check for it.
    announced.SetGateCount(3);
    EXPECT_EQ(announced.GetGate(2), nullptr);
}

TEST(PadsLogicGate, PinTypesAndDecalNames) {
    TPadsLogicGatePin pin;
    // A new pin already has type 9, the same code as "U".
    EXPECT_EQ(pin.PinType, 9);
    const std::pair<const char*, int> types[] = {{"S", 0}, {"B", 1}, {"C", 2}, {"O", 3}, {"T", 4},
                                                 {"L", 5}, {"Z", 6}, {"P", 7}, {"G", 8}, {"U", 9}};
    for (auto [word, type] : types) {
        pin.SetPinType(word);
        EXPECT_EQ(pin.PinType, type) << word;
    }
    // Letters are matched by exact case: "s" does not give the 0 of "S".
    pin.SetPinType("s");
    EXPECT_EQ(pin.PinType, 9);
    TPadsLogicGate gate;
    gate.AddDecalName("A");
    gate.AddDecalName("B");
    EXPECT_EQ(gate.GetDecalName(1), "B");
    // An index past the end gives the first name instead of throwing, unlike the pin and gate
    // getters.
    EXPECT_EQ(gate.GetDecalName(7), "A");
}

TEST(PadsLogicSheet, ConnectionsNeedReservedRoom) {
    TPadsLogicSheet sheet;
    // Room for one connection is used up by the first, so the next add throws and the count stays
    // 1.
    sheet.ReserveConnections(1);
    sheet.AddConnection(new TPadsLogicConnection);
    EXPECT_THROW(sheet.AddConnection(nullptr), EAssertionFailed);
    EXPECT_EQ(sheet.ConnectionCount(), 1);
    EXPECT_THROW(sheet.GetPart(0), EAssertionFailed);
    auto* pt = new TPadsLogicPartTypeDefinition;
    pt->Name = "NAND";
    sheet.AddPartType(pt);
    EXPECT_EQ(sheet.FindPartType("NAND"), pt);
    // Part types on a sheet are found by exact case only.
    EXPECT_EQ(sheet.FindPartType("nand"), nullptr);
}

TEST(PadsLogicRoot, SheetAndFieldIndexesAreChecked) {
    TPadsFileStructure s;
    EXPECT_THROW(s.GetSheet(0), EAssertionFailed);
    s.AddLogicField(new TPadsLogicField("Title", "T"));
    EXPECT_EQ(s.GetLogicField(0)->Value, "T");
    EXPECT_THROW(s.GetLogicField(1), EAssertionFailed);
}
