// The standard device groups: which host library each known device goes
// into. Names are upper case and compared exactly.
#include <cstring>

#include "PW_Types.h"
#include "SysUtils.h"

// The fallback that LibraryNameOfDevice returns for a device found in no group. It is not an entry
// of the table, so no group index leads to it.
const char* const cUserLibraryName = "PW_User_Library";

namespace {

// One output library and the devices that belong in it. The names are held in a fixed array, so
// adding a device means adding a string to the right group and nothing else.
struct TDeviceGroup {
    const char* library;
    // Unused places are null: PW_Transducers lists 2 names and leaves 38 nulls. A full group has
    // no null at its end (PW_Digital_01 and PW_Digital_03 use all 40 places), so a loop must be
    // bounded by the array size and not by a terminator. A 41st name does not compile; it needs a
    // larger array or another group.
    const char* devices[40];
};

// The position in this table is the group number the functions below take: 0 is PW_SPICE_Controls,
// 2 is PW_Sources. Inserting or reordering groups therefore renumbers them for every caller that
// passes an index. cDeviceGroupCount must match the number of entries: too small a value does not
// compile, while too large a value leaves entries at the end whose library pointer is null.
// Suffixed names count as devices of their own, so "RESISTOR" and "RESISTOR:A" both have to be
// listed.
const TDeviceGroup cDeviceGroups[cDeviceGroupCount] = {
    {"PW_SPICE_Controls", {".IC", ".NODESET", "ANALYSIS PROBE", "PLOT VAR", "SAVE-"}},
    {"PW_Instruments", {"MULTIMETER", "DATA SEQ", "SIGNAL GEN", "PULSER", "SCOPE"}},
    {"PW_Sources",
     {"V SOURCE", "I SOURCE", "NLV SOURCE", "NLI SOURCE", "V->V SOURCE", "V->I SOURCE", "I->V SOURCE",
      "I->I SOURCE", "F->V SOURCE", "VCO", "+V", "BATTERY", "GROUND"}},
    {"PW_Functions",
     {"DDT",        "DDT:A",        "DIVIDER",     "DIVIDER:A",   "INTEGRATOR", "INTEGRATOR:A", "MULTIPLIER",
      "MULTIPLIER:A", "SUMMER",     "SUMMER:A",    "SXFER",       "SXFER:A",    "CLIMITER",     "CLIMITER:A",
      "ILIMITER",   "ILIMITER:A",   "LIMITER",     "LIMITER:A",   "PWLCS",      "PWLCS:A",      "CMETER",
      "CMETER:A",   "GAIN",         "GAIN:A",      "HYSTERESIS",  "HYSTERESIS:A", "LMETER",     "LMETER:A",
      "ONE SHOT",   "ONE SHOT:A",   "SLEWRATE",    "SLEWRATE:A",  "I-MATH1",    "I-MATH2",      "V-MATH1",
      "V-MATH1 REF", "V-MATH2",     "V-MATH2 REF"}},
    {"PW_TransmissionLine", {"LOSSLESSLINE", "LOSSYLINE", "URC-LINE"}},
    {"PW_Digital_Animated",
     {"CAR", "ROCKET", "WINDOW", "ASCII DISPLAY", "CA 7-SEG", "CC 7-SEG", "HEX DISPLAY", "LED", "LAMP",
      "LOGIC DISPLAY", "STOPLIGHT", "DC MOTOR", "STEPPER", "OPTO ISOLATOR"}},
    {"PW_Connectors",
     {"INPUT",      "OUTPUT",     "TERMINAL",  "TERMINAL:A", "TERMINAL:B", "TERMINAL:C", "TERMINAL:D", "TERMINAL:E",
      "TERMINAL:F", "DB-15",      "DB-15HD",   "DB-25",      "DB-9",       "IDC10",      "IDC16",      "IDC20",
      "IDC26",      "IDC34",      "IDC36",     "IDC40",      "IDC50",      "13W3",       "AC OUTLET",  "AC PLUG",
      "MONO JACK",  "PHONE JACK", "PHONE PLUG", "STEREO JACK", "SIP10",    "SIP12",      "SIP16",      "SIP2",
      "SIP20",      "SIP3",       "SIP4",      "SIP5",       "SIP6",       "SIP7",       "SIP8",       "SIP9"}},
    {"PW_Transducers", {"PIEZO BUZZER", "SPEAKER"}},
    {"PW_Switches",
     {"I->SWITCH", "V->SWITCH", "ASCII KEY", "HEX KEY", "LOGIC SWITCH", "4X4 SWITCH", "ADG406", "ADG407", "ADG408",
      "ADG409", "NC PUSHBUTTON", "NO PUSHBUTTON", "SPDT PB", "ADG41X", "ADG44X", "SPDT SWITCH", "SPST SWITCH"}},
    {"PW_Relays",
     {"RELAY COIL:C", "LATCH COIL", "POLAR COIL", "POLAR LATCH", "RELAY COIL:B", "SOLENOID", "RELAY COIL:A",
      "SPDT RELAY", "CONTACTS:A", "CONTACTS:B", "CONTACTS:C", "CONTACTS:D", "CONTACTS:E"}},
    {"PW_Digital_01",
     {"4008",    "74LS181", "74S182",  "74LS283",  "74LS83",   "4041",    "4049",     "BUFFER",  "4502",
      "2-IN NAND", "4-IN NAND", "74LS125", "BUFFA 3S", "74LS126", "BUFFER 3S", "74LS240", "74LS241", "74LS242",
      "74LS243", "74LS244", "74LS245", "QUAD 3-STATE", "7405", "7407",     "7403",    "7401",     "7445",
      "4585",    "74LS85",  "4017",    "4018",     "4020",     "CD4022",  "4024",     "4029",    "4040",
      "4510",    "4516",    "4518",    "CD4520"}},
    {"PW_Digital_02",
     {"4522",    "4526",    "74LS160", "74LS161", "74LS162", "74LS163", "74LS168", "74LS169", "74LS190", "74LS191",
      "74LS192", "74LS193", "74LS197", "74LS290", "74LS293", "74LS568", "74LS569", "74LS90",  "74LS92",  "74LS93",
      "4028",    "4511",    "4514",    "4515",    "4543",    "4555",    "4556",    "74LS138", "74LS139", "74LS154",
      "74LS155", "74LS247", "74LS248", "74LS42",  "74LS47",  "74LS48"}},
    {"PW_Digital_03",
     {"4013",    "4027",    "4076",    "74LS107", "JK RN",   "74LS109", "74109",   "74LS112", "74112",    "74LS113",
      "74113",   "74LS173", "74LS174", "74LS175", "74LS273", "74LS374", "74LS377", "74LS378", "74LS73",   "74LS74",
      "7474",    "74LS76",  "4073",    "4081",    "4082",    "2-IN AND", "7415",   "7409",    "3-IN AND", "4-IN AND",
      "4000",    "4085",    "4086",    "4069",    "INVERTER", "7414",   "4011",    "4012",    "4023",     "4068"}},
    {"PW_Digital_04",
     {"4093",    "3-IN NAND", "7412",    "7413",    "74S133",   "74LS22",  "8-IN NAND", "4001",    "4-IN NOR",
      "4025",    "8-IN NOR",  "2-IN NOR", "7425",   "3-IN NOR", "7433",    "74136",     "74266",   "4071",
      "4-IN OR", "3-IN OR",   "2-IN OR", "2-IN XNOR", "4030",   "4070",    "2-IN XOR",  "4042",    "4043",
      "4044",    "4508",      "74LS256", "74LS259", "74LS373",  "74LS375", "74LS75",    "4104",    "4019",
      "CD4512",  "4519",      "4539",    "74LS151"}},
    {"PW_Digital_05",
     {"74LS153",     "74LS157",      "74LS158",     "74LS251",      "74LS253",     "74LS257",     "74LS258",
      "74LS298",     "74LS352",      "74LS353",     "PROM32",       "4531",        "74LS280",     "4532",
      "4505",        "1K RAM",       "4006",        "4014",         "4015",        "4021",        "4031",
      "4035",        "4094",         "4517",        "4731",         "74LS164",     "74LS165",     "74LS166",
      "74LS194",     "74LS195",      "74LS199",     "74LS95",       "74LS96",      "INVERTER:DM", "D FLIP-FLOP",
      "QUAD D FLOP", "SR FLIP-FLOP", "2-IN AND:DM", "2-IN NAND:DM", "2-IN NOR:DM"}},
    {"PW_Digital_06",
     {"2-IN OR:DM",   "3-IN AND:DM",  "3-IN NAND:DM", "3-IN NOR:DM",  "3-IN OR:DM",   "4-IN AND:DM",  "4-IN NAND:DM",
      "4-IN NOR:DM",  "4-IN OR:DM",   "8-IN NAND:DM", "8-IN NOR:DM",  "2-INPUT AND",  "2-INPUT OR",   "2-INPUT NAND",
      "2-INPUT NOR",  "2-INPUT XOR",  "3-INPUT AND",  "3-INPUT OR",   "3-INPUT NAND", "3-INPUT NOR",  "4-INPUT AND",
      "4-INPUT OR",   "4-INPUT NAND", "4-INPUT NOR",  "74147",        "74148",        "7422"}},
    {"PW_Schematic_Symbols",
     {"ANTENNA", "COAX", "TWINLEAD", "TWISTEDPAIR", "DIAC:A", "DIAC:B", "DIAC:C", "DIAC:D", "SHOCKLEY", "TUNNEL"}},
    {"PW_Diodes",
     {"DIODE", "DIODE ACK", "DIODE AKA", "DIODE KAK", "FW BRIDGE", "SCHOTTKY", "VARACTOR", "VARACTOR:A",
      "ZENER AKA", "ZENER DIODE", "SCR"}},
    {"PW_Passive_Components",
     {"CAPACITOR",  "POLAR CAP",    "SEMICAPACITOR", "VAR CAPACITOR", "COIL 3T",       "COIL 5T",  "INDUCTOR",
      "VAR INDUCTOR", "RDIP14",     "RDIP14:A",      "RDIP16",        "RDIP16:A",      "RSIP10",   "RSIP10:A",
      "RSIP6",      "RSIP6:A",      "RSIP8",         "RSIP8:A",       "RESISTOR",      "RESISTOR:A", "SEMIRESISTOR",
      "SEMIRESISTORA", "VAR RESISTOR", "VAR RESISTORA", "CRYSTAL",    "FUSE",          "FUSE:A",   "FUSE:THERMAL",
      "PHOTO RESIST", "PHOTO DIODE"}},
    {"PW_Linear_IC",
     {"AD2205X",   "AD620",     "AD624",   "AD626",    "AD8036",    "AD816",     "AD830",     "AMP01",
      "AMP0X",     "AMP10",     "AMP8",    "ANALOG MUX2", "BUF04",  "BUFFER/AMP", "CDA-5",    "CFA-AMP8",
      "DIFF-AMP7", "DIFF-AMP8", "AD8561",  "COMPARATOR5", "COMPARATOR6", "AD630", "MC1496",    "AD633",
      "AD734",     "MLT04",     "OP AMP",  "OP-AMP5",  "OP-AMP5:A", "OP-AMP6",   "OP-AMP6:A", "OP-AMP7",
      "OP-AMP7:A", "PLL",       "AD581",   "AD584",    "AD587",     "AD588",     "AD680",     "AD780"}},
    {"PW_Linear_IC_Extra",
     {"REF19X", "REFXX", "REFERENCE3", "SHUNTREF", "REGULATOR3", "555 TIMER", "GAINAMP1", "GAINAMP2", "ADC0800",
      "ADC8", "DAC8"}},
    {"PW_Transformers_Triacs",
     {"CTTRANSFORMER", "TRANSFORMER", "TRANS1", "TRANS2", "TRANS3", "CORE", "LCOUPLE", "XFMR", "TRIAC:A", "TRIAC:B",
      "TRIAC", "PENTODE", "PENTODE:H", "TETRODE", "TETRODE:H", "TRIODE", "TRIODE:H", "VAC DIODE", "VAC DIODE:H"}},
    {"PW_BJTs",
     {"NPN TRANS", "NPN TRANS:A", "NPN TRANS:B", "NPN TRANS:C", "PNP TRANS", "PNP TRANS:A", "PNP TRANS:B",
      "PNP TRANS:C", "DUALPNP", "DUALNPN", "QUADNPN", "PHOTO NPN"}},
    {"PW_IGBTs",
     {"N-IGBT", "N-IGBT:A", "N-IGBT:B", "N-IGBT:C", "P-IGBT", "P-IGBT:A", "P-IGBT:B", "P-IGBT:C"}},
    {"PW_Darlingtons",
     {"NPN DARLING1", "NPN DARLING2", "NPN DARLING3", "PNP DARLING1", "PNP DARLING2", "PNP DARLING3"}},
    {"PW_MOSFET_MESFET",
     {"N-DMOS 3T",    "N-DMOS 3T:A",  "N-DMOS 4T",    "N-DMOS 4T:A",    "N-EMOS 3T",    "N-EMOS 3T:A",
      "N-EMOS SUB3",  "N-EMOS SUB3:A", "N-EMOS 4T",   "N-EMOS 4T:A",    "P-DMOS 3T",    "P-DMOS 3T:A",
      "P-DMOS 4T",    "P-DMOS 4T:A",  "P-EMOS 3T",    "P-EMOS 3T:A",    "P-EMOS SUB3",  "P-EMOS SUB3:A",
      "P-EMOS 4T",    "P-EMOS 4T:A",  "N-MOSFET 3T",  "N-MOSFET 3T:A",  "N-MOSFET 4T",  "N-MOSFET 4T:A",
      "P-MOSFET 3T",  "P-MOSFET 3T:A", "P-MOSFET 4T", "P-MOSFET 4T:A",  "N-MESFET",     "N-MESFET:A",
      "P-MESFET",     "P-MESFET:A"}},
    {"PW_JFET_UNIJUNCTION", {"N-JFET", "N-JFET:A", "P-JFET", "P-JFET:A", "N-UJT", "PUT"}},
};

}  // namespace

// An index outside the table, such as -1 or cDeviceGroupCount itself, gives an empty string and
// not a null pointer, so the result can be turned into a string without a test.
const char* DeviceGroupLibraryName(int32_t group) {
    return group >= 0 && group < cDeviceGroupCount ? cDeviceGroups[group].library : "";
}

// Returns the group's library name when the device is in that group, so the answer serves both as
// the test and as the result. Empty covers three cases alike: a bad index, an empty name and a
// device the group does not list. The caller must pass the name in upper case: "SCOPE" in group 1
// gives "PW_Instruments", while "scope" gives nothing.
AnsiString FindDeviceGroup(int32_t group, const AnsiString& upperName) {
    if (group < 0 || group >= cDeviceGroupCount || upperName.empty()) return AnsiString();
    // The null test comes first because the places after a short group's last name hold null
    // pointers, which must not reach the string comparison. The whole string has to match: "4017"
    // is found in PW_Digital_01, but "CD4017" is not, although some other devices are listed with
    // that prefix.
    for (const char* device : cDeviceGroups[group].devices)
        if (device && upperName == device) return cDeviceGroups[group].library;
    return AnsiString();
}

// Gives every device a library, whatever its name, so callers need no case for an unknown one. For
// "npn trans" the name becomes "NPN TRANS", groups 0 to 21 return empty, and group 22 answers
// "PW_BJTs".
AnsiString LibraryNameOfDevice(const AnsiString& deviceName) {
    // Converted once here, since FindDeviceGroup compares exactly and is called for each group in
    // turn.
    const AnsiString upper = UpperCase(deviceName);
    // Groups are tried in table order and the first match ends the search, so if a name were
    // entered in two groups the earlier one would decide.
    for (int32_t g = 0; g < cDeviceGroupCount; ++g) {
        AnsiString library = FindDeviceGroup(g, upper);
        if (!library.empty()) return library;
    }
    // Reached by devices the table does not know, such as "RESISTOR:B", and by an empty name,
    // which FindDeviceGroup turns away in each group.
    return cUserLibraryName;
}
