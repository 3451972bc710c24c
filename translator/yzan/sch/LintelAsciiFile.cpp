/*
 * Reads one Y-ZAN ASCII schematic or library through a parser it does not own and turns it into
 * objects in two passes. A caller can first test the header to learn the file's kind; Load then
 * walks the top sections in file order and keeps one object for each, and Build works on those
 * objects without going back to the text. Both passes redirect the shared message section while
 * they run and put the earlier one back on leaving. The library is built first, and for a design
 * it is handed the parts the sheets place.
 */
#include "LintelAsciiFile.h"

#include "IniFiles.h"
#include "LintelDesign.h"
#include "LintelKeywords.h"
#include "LintelLibrary.h"
#include "LintelNetlist.h"
#include "LintelSchUtil.h"
#include "RT_Runtime.h"
#include "SysUtils.h"
#include "YZANParser.h"

namespace lintel {

AnsiString GetSimIniPath() { return IncludeTrailingPathDelimiter(GetUserDataFolder()) + "QelSim.ini"; }

void TOrvelAsciiHeader::Load() {
    // Each case takes its own values from the group and answers eRead; eUnknown hands any other
    // token back to LoadGroup.
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkAsciiVersion:
                VersionMajor = ReadInteger();
                VersionMinor = ReadInteger();
                return eRead;
            case tkTimeStamp:
                for (int32_t& value : TimeStamp) value = ReadInteger();
                return eRead;
            case tkProgram:
                ProgramName = ReadString();
                ProgramVersion = ReadString();
                return eRead;
            case tkCopyright: Copyright = ReadString(); return eRead;
            case tkFileAuthor: FileAuthor = ReadString(); return eRead;
            case tkHeaderString: HeaderString = ReadString(); return eRead;
            case tkGuidString: GuidString = ReadString(); return eRead;
            case tkFileUnits: {
                const AnsiString units = ReadString();
                // SameText ignores letter case, so "MM" also gives cUnitsMM. Any other text, an
                // empty one included, counts as mils.
                FileUnitsCode = SameText(units, "mm") ? cUnitsMM : SameText(units, "in") ? cUnitsInch : cUnitsMil;
                return eRead;
            }
            default: return eUnknown;
        }
    });
}

// A root has no parent. The parser is kept as a plain pointer, so it must outlive the calls to
// Load and the file tests; a null one makes Load do nothing and both tests answer false.
TOrvelAsciiFile::TOrvelAsciiFile(TYZANParser* parser, bool isDesign, const AnsiString& filePath)
    : TOrvelObject(nullptr), FilePath(filePath), FileName(ExtractFileName(filePath)), IsDesign(isDesign) {
    Kind = 76;
    Parser = parser;
    ModelPath() = DefaultModelPath();
    ++LiveRoots();
}

TOrvelAsciiFile::~TOrvelAsciiFile() { --LiveRoots(); }

// Returned by reference so that the constructor and destructor change the same count.
int32_t& TOrvelAsciiFile::LiveRoots() {
    static int32_t count = 0;
    return count;
}

// Every push needs its pop, or the section's text stays on the status display. With no status
// handler both do nothing.
void TOrvelAsciiFile::SectionStatus(const AnsiString& section, bool push) {
    if (!Status) return;
    if (push) {
        Status->PushTexts();
        Status->SetText2(AnsiToWide("Loading " + FileName + " : " + section));
    } else {
        Status->PopTexts();
    }
}

void TOrvelAsciiFile::LoadHeader() {
    SectionStatus("Header", true);
    Header = std::make_unique<TOrvelAsciiHeader>(this);
    Header->Load();
    // The root takes the header's units only here, so sections that follow the header in the file
    // are read with them already set.
    FileUnits = Header->FileUnitsCode;
    Units = FileUnits;
    SectionStatus("Header", false);
}

// A second library or netlist section adds what it holds to the first: the
// sections read before point at the first, which must stay theirs.
void TOrvelAsciiFile::LoadLibrary() {
    SectionStatus("Library", true);
    if (OwnedLibrary) {
        LogMessage(cLogWarning, "The file holds a second library section; its definitions are added to the first");
        const AnsiString name = OwnedLibrary->Name;
        OwnedLibrary->Load();
        OwnedLibrary->Name = name;
    } else {
        // The library is published only once it has loaded; during its own load the root has none
        // set. A second section, by contrast, loads with the first already published.
        SetLibrary(nullptr);
        OwnedLibrary = std::make_unique<TOrvelLibrary>(this);
        OwnedLibrary->Load();
        SetLibrary(OwnedLibrary.get());
    }
    SectionStatus("Library", false);
}

void TOrvelAsciiFile::LoadNetlist() {
    SectionStatus("netlist", true);
    if (OwnedNetlist) {
        LogMessage(cLogWarning, "The file holds a second netlist section; its instances and nets are added to the first");
        // Load runs again on the same object, so the first section's name is saved and put back
        // afterwards.
        const AnsiString name = OwnedNetlist->Name;
        OwnedNetlist->Load();
        OwnedNetlist->Name = name;
    } else {
        SetNetlist(nullptr);
        OwnedNetlist = std::make_unique<TOrvelNetlist>(this);
        OwnedNetlist->Load();
        SetNetlist(OwnedNetlist.get());
    }
    SectionStatus("netlist", false);
}

void TOrvelAsciiFile::LoadDesign() {
    SectionStatus("schematicDesign", true);
    ConvertFlag = true;
    Design = std::make_unique<TOrvelSchDesign>(this);
    Design->Load();
    // Only a design group left open by the end of the text is cut short; a
    // file that ends right at its closing parenthesis is complete.
    designCutShort_ = Design->Depth > 0 && Parser->AtEnd();
    if (designCutShort_) LogMessage(cLogError, "Unexpected End Of File");
    SectionStatus("schematicDesign", false);
}

void TOrvelAsciiFile::Load() {
    if (!Parser) return;
    Parser->AttachStatusHandler(Status.get());
    ComPtr<IYZANImporter_LogSection> previous = MessageSection();
    MessageSection() = nullptr;
    // Without a log section, or when the new one can't be added, the message section stays null
    // throughout the parse.
    if (LogSection) {
        IYZANImporter_LogSection* raw = nullptr;
        if (SUCCEEDED(LogSection->AddSection(u"Parsing Messages", raw)) && raw)
            MessageSection() = ComPtr<IYZANImporter_LogSection>::attach(raw);
    }
    // The destructor does the restoring, so an exception in a section also puts back the caller's
    // message section and detaches the status handler.
    struct TRestore {
        TYZANParser* parser;
        ComPtr<IYZANImporter_LogSection> previous;
        ~TRestore() {
            MessageSection() = previous;
            parser->DetachStatusHandler();
        }
    } restore{Parser, previous};
    const bool endsEarly = EndsInsideGroup(*Parser);
    Parser->NextToken();  // the root word
    StoredName = ReadString();
    // Each pass takes one token. Parentheses and unknown words fall to the default and are dropped
    // singly, so an unknown group is walked through, not jumped over.
    while (!ParserDone()) {
        switch (Parser->NextToken()) {
            case tkAsciiHeader: LoadHeader(); break;
            case tkLibrary: LoadLibrary(); break;
            case tkNetlist: LoadNetlist(); break;
            case tkSchematicDesign: LoadDesign(); break;
            default: break;
        }
    }
    // A cut inside the design is logged there; a cut before it (in the
    // library or the netlist) is logged here.
    if (endsEarly && !designCutShort_) LogMessage(cLogError, "Unexpected End Of File");
}

void TOrvelAsciiFile::WriteSimulationSettings() {
    // Nothing is written, and the settings file is not opened, when no simulation attributes were
    // counted or the model path is empty.
    if (SimAttributeCount() <= 0 || ModelPath().empty()) return;
    TIniFile ini(GetSimIniPath());
    // The user's own model folder is a setting of every simulation: it is
    // only given when there is none yet.
    if (ini.ValueExists("Tolvar", "ModelPath")) return;
    ini.WriteString("Tolvar", "ModelPath", ModelPath());
}

void TOrvelAsciiFile::Build() {
    ComPtr<IYZANImporter_LogSection> previous = MessageSection();
    MessageSection() = LogSection;
    struct TRestore {
        ComPtr<IYZANImporter_LogSection> previous;
        ~TRestore() { MessageSection() = previous; }
    } restore{previous};
    if (OwnedLibrary) {
        OwnedLibrary->SourcePath = FilePath;
        // The library learns which definitions and symbols are in use only when both the design
        // and the netlist were loaded; otherwise it is built without them.
        if (IsDesign && Design && OwnedNetlist) {
            OwnedLibrary->UsedCompDefs = Design->UsedCompDefs();
            OwnedLibrary->Netlist = OwnedNetlist.get();
            // Emptied first so that a repeated Build does not list the symbols twice.
            OwnedLibrary->PlacedSymbols.clear();
            for (const auto& sheet : Design->Sheets)
                for (const auto& object : sheet->Objects)
                    if (object->Kind == 27) {
                        // The cast is unchecked and relies on kind 27 being given to TOrvelSymbol
                        // objects alone.
                        const auto* symbol = static_cast<const TOrvelSymbol*>(object.get());
                        OwnedLibrary->PlacedSymbols.push_back({symbol->SymbolRef, symbol->RefDes, symbol->PartNum});
                    }
        }
        OwnedLibrary->Build();
    }
    WriteSimulationSettings();
    if (IsDesign) {
        if (OwnedNetlist) OwnedNetlist->Build();
        if (Design) Design->Build();
    }
}

// Runs the real header load, so StoredName and Header are overwritten even when the answer is
// false. The rewind happens on every return, which lets Load start from the root word again.
bool TOrvelAsciiFile::HeaderTest(bool library) {
    struct TRewind {
        TYZANParser* parser;
        ~TRewind() { RewindParser(*parser); }
    } rewind{Parser};
    if (Parser->NextToken() != tkORVEL_ASCII) return false;
    StoredName = ReadString();
    if (library) {
        // The name stored in the file decides, not the name on disk: "parts.lib" passes as ".LIB",
        // while "parts.asc" is refused as a library.
        const AnsiString extension = UpperCase(ExtractFileExt(StoredName));
        if (extension != ".LIA" && extension != ".LIB") return false;
    }
    if (Parser->AtEnd()) return false;
    Parser->NextToken();  // "("
    if (Parser->NextToken() != tkAsciiHeader) return false;
    LoadHeader();
    // Only the major version counts: 3.0 and 3.1 both pass, 2.9 does not. A text that ends right
    // after the header is refused too.
    if (Header->VersionMajor != 3 || Parser->AtEnd()) return false;
    if (library ? HasLibrarySections(*Parser) : HasSchematicSections(*Parser)) return true;
    // A file cut short after an intact header is still taken by its header,
    // so that what was read is imported and the log says the file ends early.
    return EndsInsideGroup(*Parser) && (!library || Parser->Data.find("schematicDesign") == std::string::npos);
}

bool TOrvelAsciiFile::IsDesignFile() { return Parser && HeaderTest(false); }
bool TOrvelAsciiFile::IsLibraryFile() { return Parser && HeaderTest(true); }

}  // namespace lintel
