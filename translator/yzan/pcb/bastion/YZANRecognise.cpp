#include "YZANRecognise.h"

#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>

#include "RT_ClientAPI.h"
#include "SysUtils.h"
#include "YZANParser.h"

namespace {

bool HasHeaderWord(const std::string& text) {
    for (const char* word : {"ORVEL_ASCII", "YZAN_ASCII", "WemboPRO_ASCII"})
        if (text.find(word) != std::string::npos) return true;
    return false;
}

bool HoldsAny(const std::string& text, std::initializer_list<const char*> words) {
    for (const char* word : words)
        if (text.find(word) != std::string::npos) return true;
    return false;
}

// The whole text through the reader; a read error raises.
std::string WholeText(const AnsiString& fileName) {
    TTextFileReader reader(fileName);
    if (!reader.Load()) return std::string();
    return std::move(reader.Data);  // not copied: the reader goes with this call
}

bool HasExtension(const AnsiString& fileName, const char* extension) {
    return UpperCase(ExtractFileExt(fileName)) == extension;
}

}  // namespace

bool RecognisedPCBFile(const AnsiString& fileName) {
    if (fileName.empty() || !Host_ExistSpecific(fileName)) return false;
    std::string line;
    {
        std::ifstream in(fileName, std::ios::binary);
        if (in) std::getline(in, line);
    }
    if (line.size() > 255) line.resize(255);
    line = UpperCase(line);
    for (const char* word : {"ORVEL_ASCII", "YZAN_ASCII", "WEMBOPRO_ASCII"})
        if (line.find(word) != std::string::npos) return true;
    return false;
}

bool IsYZANPcbDesignFile(const AnsiString& fileName) {
    if (!HasExtension(fileName, ".PCB")) return false;
    const std::string text = WholeText(fileName);
    if (!HasHeaderWord(text)) return false;
    if (HoldsAny(text, {"pcbDesign"}) && HoldsAny(text, {"pcbDesignHeader"})) return true;
    // A design cut before its design record still has the header: it is
    // taken, so that what was read is imported and the log says the file
    // ends early, instead of refusing it as unknown.
    return !HoldsAny(text, {"pcbDesign", "schematicDesign", "netlist"});
}

AnsiString HeaderlessPcbDesignReason(const AnsiString& fileName) {
    if (!HasExtension(fileName, ".PCB")) return AnsiString();
    try {
        const std::string text = WholeText(fileName);
        if (!HasHeaderWord(text) || !HoldsAny(text, {"pcbDesign"}) || HoldsAny(text, {"pcbDesignHeader"}))
            return AnsiString();
    } catch (const std::exception&) {
        return AnsiString();
    }
    return "a Y-ZAN PCB design without its \"pcbDesignHeader\" record is not imported: save the design again "
           "from Y-ZAN as an ASCII file (the header record is written with it) and import that file";
}

bool IsYZANNetlistFile(const AnsiString& fileName) {
    if (!HasExtension(fileName, ".NET")) return false;
    try {
        const std::string text = WholeText(fileName);
        return HasHeaderWord(text) && HoldsAny(text, {"netlist"}) && !HoldsAny(text, {"pcbDesign", "schematicDesign"});
    } catch (const std::exception&) {
        return false;
    }
}

bool IsYZANLibraryFile(const AnsiString& fileName) {
    if (!HasExtension(fileName, ".LIA")) return false;
    const std::string text = WholeText(fileName);
    if (!HasHeaderWord(text) || !HoldsAny(text, {"library"}) || HoldsAny(text, {"pcbDesign", "schematicDesign", "netlist"}))
        return false;
    // A library cut short before its first component or pattern is still
    // taken by its header, so that what was read is imported and the log
    // says the file ends early.
    return HoldsAny(text, {"compDef", "patternDefExtended"}) || EndsInsideGroup(text);
}

bool HoldsPcbDesign(const AnsiString& fileName) {
    if (!RecognisedPCBFile(fileName)) return false;
    std::ifstream in(fileName, std::ios::binary);
    std::string line;
    while (std::getline(in, line))
        if (line.find("pcbDesign") != std::string::npos) return true;
    return false;
}
