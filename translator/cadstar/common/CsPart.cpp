/*
 * Reads parts-library text into part objects and decides what kind of CADSTAR file a path names.
 * Loading cuts the file at each line that starts with a dot and gives each block to a new part,
 * which joins continued lines and then picks a parser by the first character. Symbol references
 * hold only names after that; they must be resolved against a list of archives before a part with
 * schematic symbols counts as complete. The file-kind check reads a parts library as raw lines and
 * an archive through the node tree, and shares the header parser with loading.
 */
#include "CsPart.h"

#include <fstream>

#include "AsciiReader.h"
#include "CsReader.h"

// Both halves of the name pair must match. When no archive has the symbol, Symbol and Archive keep
// what they held before, so after a repeated call test the result, not the pointers.
bool TCsSymbolRef::Resolve(const std::vector<TCsArchive*>& archives) {
    for (TCsArchive* a : archives) {
        if (!a || !a->Library) continue;
        if (TCsSymbol* s = a->Library->FindSymbolByNames(*this)) {
            Symbol = s;
            Archive = a;
            return true;
        }
    }
    return false;
}

// A piece that does not parse is left out while the rest are still read, so the maps after it move
// down one index; the false result tells the caller that positions no longer match terminals.
bool TCsSchSymbolRef::ParsePinMap(std::string_view text) {
    std::vector<AnsiString> pieces;
    SplitString(text, " ", pieces);
    bool ok = true;
    for (const AnsiString& piece : pieces) {
        auto map = std::make_unique<TPinPadMap>();
        TStringTokenizer t(piece);
        if (map->Parse(t)) PinMaps.push_back(std::move(map));
        else ok = false;
    }
    return ok;
}

TPinPadMap* TCsSchSymbolRef::PinMap(int index) const {
    if (index < 0 || index >= PinMapCount()) return nullptr;
    return PinMaps[static_cast<size_t>(index)].get();
}

// The semicolon is looked for first, so a colon inside the description is never taken for the one
// before the number. "ABC:2.5;Fuse" gives the name text "ABC", the number 2.5 and the description
// "Fuse". A missing or non-numeric number leaves 0 and is no failure; only the name decides the
// result.
bool ParsePartHeader(const AnsiString& line, TNamePair& header, double& partNumber, AnsiString& description) {
    const size_t semi = line.find(';');
    const AnsiString head = line.substr(0, semi);
    description = semi == AnsiString::npos ? AnsiString() : Trim(line.substr(semi + 1));
    const size_t colon = head.find(':');
    partNumber = 0;
    if (colon != AnsiString::npos) {
        double n = 0;
        int code = 0;
        Val(Trim(head.substr(colon + 1)), n, code);
        if (code == 0) partNumber = n;
    }
    return header.ParseString(Trim(head.substr(0, colon)));
}

bool TCsPart::ParseHeaderLine(const AnsiString& line) {
    return ParsePartHeader(line.substr(1), Header, PartNumber, Description);
}

// Keywords match in any letter case, and an unknown one returns true so that the part still loads.
// An MXP without a readable integer returns false, which makes ParsePart give up the part.
bool TCsPart::ParseStarLine(const AnsiString& line) {
    TStringTokenizer t(std::string_view(line).substr(1));
    t.SetDelimiters(" ");
    const AnsiString keyword = UpperCase(t.NextToken());
    if (keyword == "STM") {
        Stem = t.NextToken();
        return true;
    }
    if (keyword == "MXP") return t.TryReadInteger(MaxPin);
    if (keyword != "PNM" && keyword != "PLB") return true;
    std::vector<AnsiString> pieces;
    t.ReadAll(pieces);
    bool ok = true;
    for (const AnsiString& piece : pieces) {
        TStringTokenizer p(piece);
        if (keyword == "PNM") {
            auto name = std::make_unique<TPinName>();
            if (name->Parse(p)) PinNames.push_back(std::move(name));
        } else {
            auto label = std::make_unique<TPinLabel>();
            if (label->Parse(p)) PinLabels.push_back(std::move(label));
            else ok = false;
        }
    }
    return ok;
}

namespace {
// Joins physical lines ending with "&" with the next non-empty line.
std::vector<AnsiString> LogicalLines(const std::vector<AnsiString>& lines) {
    std::vector<AnsiString> out;
    bool continuing = false;
    for (const AnsiString& raw : lines) {
        AnsiString line = Trim(raw);
        if (line.empty()) continue;
        const bool more = line.back() == '&';
        if (more) line.pop_back();
        // out.back() exists here because continuing is set only after a line was pushed. Only the
        // "&" itself is removed: "A &" and "B" become "A B", but "A&" and "  B" become "AB", since
        // the indent was trimmed.
        if (continuing) out.back() += line;
        else out.push_back(line);
        continuing = more;
    }
    return out;
}

// A trial parse of the first word, whose map is thrown away. It lets ParsePart look ahead without
// consuming the line.
bool StartsWithPinMap(const AnsiString& line) {
    TStringTokenizer t(line);
    t.SetDelimiters(" ");
    const AnsiString first = t.NextToken();
    if (first.empty()) return false;
    TPinPadMap map;
    TStringTokenizer m(first);
    return map.Parse(m);
}
}  // namespace

// Stops at the first bad line and leaves the fields read so far in place, so the object is then
// only half filled; LoadFromFile throws such a part away.
bool TCsPart::ParsePart(const std::vector<AnsiString>& physical) {
    const std::vector<AnsiString> lines = LogicalLines(physical);
    for (size_t i = 0; i < lines.size(); ++i) {
        const AnsiString& line = lines[i];
        const char lead = line[0];
        if (lead == '.') {
            if (!ParseHeaderLine(line)) return false;
        } else if (lead == '*') {
            if (!ParseStarLine(line)) return false;
        } else if (lead == '$' || lead == '%' || lead == '@' || lead == '~') {
            if (line.size() < 2) return false;
            auto attribute = std::make_unique<TCsPartAttribute>();
            attribute->AttrKind = lead == '~' ? 0 : lead == '@' ? 1 : 2;
            size_t from = 1;
            // A "!" after the lead character is not part of the name: "$!X" and "$X" both parse as
            // "X" with AttrKind 2.
            if (line[1] == '!') from = 2;
            if (!attribute->ParseString(std::string_view(line).substr(from))) return false;
            Attributes.push_back(std::move(attribute));
        } else {
            const AnsiString* next = i + 1 < lines.size() ? &lines[i + 1] : nullptr;
            // A plain line is the footprint while none is set, unless the line after it starts
            // with a pin map; then it is already a schematic symbol. With lines F, S and a map, F
            // is followed by no map and becomes PcbSymbolRef, and S goes to SchSymbolRefs.
            if (!PcbSymbolRef.Name.empty() || (next && StartsWithPinMap(*next))) {
                auto ref = std::make_unique<TCsSchSymbolRef>();
                if (!ref->ParseString(line)) return false;
                if (!ref->ParsePinMap(next ? std::string_view(*next) : std::string_view())) return false;
                SchSymbolRefs.push_back(std::move(ref));
                // The map line was used up with its symbol; without this step the loop would read
                // it again as a line of its own.
                if (next) ++i;
            } else if (!PcbSymbolRef.ParseString(line)) {
                return false;
            }
        }
    }
    return true;
}

// "R" gives "R?", "R?" stays as it is, and an empty stem stays empty rather than turning into a
// lone "?".
AnsiString TCsPart::GetStem() const {
    if (Stem.empty() || Stem.back() == '?') return Stem;
    return Stem + "?";
}

namespace {
// The first pair with exactly this name wins. An empty result can mean either no such pin or a pin
// with an empty value.
template <class L>
AnsiString ValueOf(const L& pairs, const AnsiString& name) {
    for (const auto& p : pairs)
        if (p->Name == name) return p->Value;
    return AnsiString();
}
}  // namespace

AnsiString TCsPart::PinNameOf(const AnsiString& pin) const { return ValueOf(PinNames, pin); }
AnsiString TCsPart::PinLabelOf(const AnsiString& pin) const { return ValueOf(PinLabels, pin); }

TCsPartAttribute* TCsPart::Attribute(int index) const {
    if (index < 0 || index >= AttributeCount()) return nullptr;
    return Attributes[static_cast<size_t>(index)].get();
}

TCsSchSymbolRef* TCsPart::SchSymbolRef(int index) const {
    if (index < 0 || index >= SchSymbolRefCount()) return nullptr;
    return SchSymbolRefs[static_cast<size_t>(index)].get();
}

// Stops at the first reference that is not found, so the ones after it are not touched.
bool TCsPart::ResolveSchSymbols(const std::vector<TCsArchive*>& archives) {
    for (auto& ref : SchSymbolRefs)
        if (!ref->Resolve(archives)) return false;
    return true;
}

// Call ResolveSchSymbols first if the part has schematic symbols; without any, a part name is
// enough. The footprint reference is not looked at.
bool TCsPart::IsComplete() const {
    if (PartName().empty()) return false;
    for (const auto& ref : SchSymbolRefs)
        if (!ref->Symbol || !ref->Archive) return false;
    return true;
}

// A part that does not parse is dropped and loading goes on, so PartCount can be lower than the
// number of blocks while the result is still true.
bool TCsPartLib::LoadFromFile(const AnsiString& fileName) {
    TAsciiReader reader;
    if (!reader.Open(fileName)) return false;
    AnsiString line;
    // Everything before the first part is the file head.
    while (reader.ReadLine(line))
        if (!line.empty() && line[0] == '.') break;
    while (!line.empty() && line[0] == '.' && line != ".END") {
        std::vector<AnsiString> lines{line};
        // Cleared so that running out of lines ends the outer loop; only another "." line fills it
        // again, and the outer condition then tells a header from ".END".
        line.clear();
        AnsiString next;
        while (reader.ReadLine(next)) {
            if (next.empty()) continue;
            if (next[0] == '.') {
                line = next;
                break;
            }
            lines.push_back(next);
        }
        auto part = std::make_unique<TCsPart>();
        if (part->ParsePart(lines)) Parts.push_back(std::move(part));
    }
    return true;
}

TCsPart* TCsPartLib::Part(int index) const {
    if (index < 0 || index >= PartCount()) return nullptr;
    return Parts[static_cast<size_t>(index)].get();
}

namespace {
// Accepts CR, LF and CRLF endings, even mixed, and keeps empty lines: "A\r\n\nB" gives "A", "" and
// "B".
bool ReadRawLines(const AnsiString& fileName, std::vector<AnsiString>& lines) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return false;
    AnsiString data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find_first_of("\r\n", start);
        if (end == AnsiString::npos) end = data.size();
        lines.push_back(data.substr(start, end - start));
        if (end < data.size() && data[end] == '\r' && end + 1 < data.size() && data[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return true;
}

AnsiString UpperExtension(const AnsiString& fileName) {
    // Searching for the slash too keeps a dot in a folder name from counting: in "lib.v2/parts"
    // the last hit is the slash, so there is no extension.
    const size_t dot = fileName.find_last_of("./");
    if (dot == AnsiString::npos || fileName[dot] != '.') return AnsiString();
    return UpperCase(fileName.substr(dot));
}
}  // namespace

namespace {
// The format of a format line: "# FORMAT 32", or "# Format 31" as library
// export services write it (any case); 0 for any other line.
int FormatOfLine(const AnsiString& line) {
    if (line == "# FORMAT 32") return 32;
    if (UpperCase(line) == "# FORMAT 31") return 31;
    return 0;
}

// The file's format line: its first non-empty line, or the first after the
// lone "#" lines that frame it; nil when the file has none.
const AnsiString* FormatLine(const std::vector<AnsiString>& lines) {
    for (const AnsiString& l : lines) {
        if (l.empty() || l == "#") continue;
        return &l;
    }
    return nullptr;
}
}  // namespace

int PartsLibraryFormat(const AnsiString& fileName) {
    std::vector<AnsiString> lines;
    if (!ReadRawLines(fileName, lines)) return 0;
    const AnsiString* line = FormatLine(lines);
    return line ? FormatOfLine(*line) : 0;
}

// The last non-empty line must be exactly ".END". A library without parts passes; otherwise only
// the first part's header is tested, so true does not promise that each part will load.
bool IsCADSTARPartsLibrary(const AnsiString& fileName) {
    std::vector<AnsiString> lines;
    if (!ReadRawLines(fileName, lines)) return false;
    const AnsiString* first = FormatLine(lines);
    const AnsiString* last = nullptr;
    const AnsiString* firstPart = nullptr;
    for (const AnsiString& l : lines) {
        if (l.empty()) continue;
        last = &l;
        if (!firstPart && l[0] == '.' && l != ".END") firstPart = &l;
    }
    if (!first || !FormatOfLine(*first) || !last || *last != ".END") return false;
    if (!firstPart) return true;
    TNamePair header;
    double number = 0;
    AnsiString description;
    return ParsePartHeader(firstPart->substr(1), header, number, description);
}

// Only ".CDI" is settled by the extension alone. For ".CSA" and ".CPA" the header record decides,
// whichever of the two the file has: a CADSTARPCB header of kind "LAYOUT" gives cfkPcbLayout. An
// archive that cannot be read whole is cfkNone.
int GetCADSTARFileKind(const AnsiString& fileName) {
    const AnsiString ext = UpperExtension(fileName);
    if (ext == ".LIB") return IsCADSTARPartsLibrary(fileName) ? cfkPartsLibrary : cfkNone;
    if (ext == ".CDI") return cfkFootprintText;
    if (ext != ".CSA" && ext != ".CPA") return cfkNone;
    TCsReader reader;
    if (!reader.LoadFromFile(fileName)) return cfkNone;
    TNode root;
    reader.Parse(root);
    if (TNode* node = root.FindPath("CADSTARSCM\\HEADER", '\\')) {
        TCsHeader header;
        header.ParseNode(node);
        return header.Format.Kind == "LIBRARY" ? cfkSchLibrary : header.Format.Kind == "DESIGN" ? cfkSchDesign : cfkNone;
    }
    if (TNode* node = root.FindPath("CADSTARPCB\\HEADER", '\\')) {
        TCsHeader header;
        header.ParseNode(node);
        return header.Format.Kind == "LIBRARY" ? cfkPcbLibrary : header.Format.Kind == "LAYOUT" ? cfkPcbLayout : cfkNone;
    }
    return cfkNone;
}
