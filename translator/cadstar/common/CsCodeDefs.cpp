/*
 * Reads the drawing-style records of an archive into typed objects: line, text and terminal codes,
 * attribute names, technology and layers. For each record the inherited ParseNode first runs
 * ParseTokens on the record's own value and, only if that succeeds, passes the children one by one
 * to HandleChild with an upper-cased keyword. TCsAssignments routes children to the code table and
 * the technology record, and the table keeps its codes by Id. A HandleChild result of 0 tells that
 * nothing was taken or a value could not be read; ParseNode ignores it.
 */
#include "CsCodeDefs.h"

#include "TranslateUtils.h"

namespace {
// Id (blank-delimited, required), then the quoted name.
bool ReadIdAndName(TStringTokenizer& t, AnsiString& id, AnsiString& name) {
    // The delimiters change between the two reads because a quoted name may hold blanks. An empty
    // name is accepted; only the Id is required.
    t.SetDelimiters(cArchiveBlanks);
    id = t.NextToken();
    if (id.empty()) return false;
    t.SetDelimiters("\"");
    name = t.NextQuoted();
    return true;
}
}  // namespace

bool TCsLineCode::ParseTokens(TStringTokenizer& t) {
    if (!ReadIdAndName(t, Id, Name)) return false;
    t.SetDelimiters(cArchiveBlanks);
    return t.TryReadDouble(Width);
}

// The one-line form: the first word is skipped and the second is the Id. Hyphens count as
// delimiters before the width, so a hyphen there separates and is not a sign.
bool TCsLineCode::ParseLineTokens(TStringTokenizer& t) {
    t.SetDelimiters(" ");
    t.NextToken();
    Id = t.NextToken();
    if (Id.empty()) return false;
    t.SetDelimiters("- ");
    return t.TryReadDouble(Width);
}

int TCsLineCode::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword != "STYLE") return 0;
    Style = UpperCase(child.Value);
    return 1;
}

int TCsLineCode::SchLineWidth() const {
    // Each limit belongs to the class above it: 0.5 mil gives 0, 1 gives 1, 20 gives 2, and 40 or
    // more gives 3.
    const double w = ArchiveUnitsToMils(Width);
    if (w < 1) return 0;
    if (w < 20) return 1;
    if (w < 40) return 2;
    return 3;
}

bool TCsFont::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters("\"");
    Name = t.NextQuoted();
    if (Name.empty()) return false;
    t.SetDelimiters(cArchiveBlanks);
    double weight = 0;
    if (!t.TryReadDouble(weight)) return false;
    // Only a weight of exactly 700 sets Bold; the number itself is not kept.
    Bold = weight == 700;
    return true;
}

int TCsFont::HandleChild(const AnsiString& keyword, TNode&) {
    if (keyword != "ITALIC") return 0;
    Italic = true;
    return 1;
}

bool TCsTextCode::ParseTokens(TStringTokenizer& t) {
    if (!ReadIdAndName(t, Id, Name)) return false;
    t.SetDelimiters(cArchiveBlanks);
    // The order is fixed, and the first number that fails stops the reading and rejects the
    // record.
    return t.TryReadDouble(LineWidth) && t.TryReadDouble(Height) && t.TryReadDouble(Width);
}

int TCsTextCode::HandleChild(const AnsiString& keyword, TNode& child) {
    return keyword == "FONT" ? Font.ParseNode(&child) : 0;
}

bool TCsTerminalCode::ParseTokens(TStringTokenizer& t) { return ReadIdAndName(t, Id, Name); }

int TCsTerminalCode::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "FILLED") {
        Filled = true;
        return 1;
    }
    // Worked out in a local so that an unknown keyword leaves a Shape read earlier untouched.
    uint8_t shape = 0;
    if (keyword == "ROUND") shape = 1;
    else if (keyword == "PLUS") shape = 3;
    else if (keyword == "CROSS") shape = 4;
    else if (keyword == "STAR") shape = 5;
    if (!shape) return 0;
    // Set before the sizes are read, so the shape stays even when a size fails.
    Shape = shape;
    TStringTokenizer t(child.Value);
    t.SetDelimiters(cArchiveBlanks);
    if (!t.TryReadDouble(Size1)) return 0;
    // A round terminal needs one size; the other shapes must also have a second.
    if (shape == 1) return 1;
    return t.TryReadDouble(Size2);
}

bool TCsAttributeName::ParseTokens(TStringTokenizer& t) { return ReadIdAndName(t, Id, Name); }

int TCsAttributeName::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword != "ATTROWNER") return 0;
    Owner = UpperCase(child.Value);
    return 1;
}

int TCsCodeDefs::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "LINECODE") return LineCodes.AddNew(child);
    if (keyword == "TEXTCODE") return TextCodes.AddNew(child);
    if (keyword == "ATTRNAME") return AttributeNames.AddNew(child);
    return 0;
}

bool TCsCodeDefs::AddLineCode(std::unique_ptr<TCsLineCode>& code) {
    // Testing for a duplicate before the move is what leaves the code with the caller on failure.
    if (!code || LineCodes.Contains(code->Id)) return false;
    // Copied because the object that holds the Id is moved away in the next call.
    const AnsiString id = code->Id;
    return LineCodes.AddObject(id, std::move(code));
}

int TCsTechnology::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword != "INTERLINEGAP") return 0;
    return ReadNodeDouble(child, InterLineGap);
}

int TCsAssignments::HandleChild(const AnsiString& keyword, TNode& child) {
    // The table must exist before the children are visited; while CodeDefs is null a CODEDEFS
    // record is skipped.
    if (keyword == "CODEDEFS") return CodeDefs ? CodeDefs->ParseNode(&child) : 0;
    if (keyword == "TECHNOLOGY") return Technology.ParseNode(&child);
    return 0;
}

bool TCsLayer::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    Id = t.NextToken();
    if (Id.empty()) return false;
    t.SetDelimiters("\"");
    Name = t.NextQuoted();
    // One enclosing pair of brackets is removed: (Top) becomes Top, while () becomes empty and so
    // rejects the layer. The size test also keeps front and back off an empty string.
    if (Name.size() >= 2 && Name.front() == '(' && Name.back() == ')') Name = Name.substr(1, Name.size() - 2);
    return !Name.empty();
}

int TCsLayer::HandleChild(const AnsiString& keyword, TNode& child) {
    static const std::pair<const char*, uint8_t> plainTypes[] = {
        {"ALLLAYER", 1}, {"ALLELEC", 2}, {"ALLDOC", 3}, {"NOLAYER", 4},
        {"ASSCOMPCOPP", 5}, {"DOC", 9}, {"CONSTRUCTION", 11}};
    for (const auto& [word, type] : plainTypes)
        if (keyword == word) {
            LayerType = type;
            return 1;
        }
    if (keyword == "DESCRIPTION") {
        Description = FirstQuoted(child.Value);
        return 1;
    }
    if (keyword == "ELEC" || keyword == "POWER" || keyword == "NONELEC") {
        LayerType = keyword == "ELEC" ? 7 : keyword == "POWER" ? 10 : 8;
        if (LayerType != 8) {
            if (const TNode* bias = child.FindChild("BIAS")) Bias = bias->Value;
            if (const TNode* make = child.FindChild("MAKE")) {
                TStringTokenizer m(make->Value);
                m.SetDelimiters(cArchiveBlanks);
                Material = m.NextToken();
                // Goes through a local so that Thickness changes only when the number could be
                // read.
                double thickness = 0;
                if (m.TryReadDouble(thickness)) Thickness = thickness;
            }
        }
        // The layer number is the record's own value. Without it Number returns to 0, but the
        // type, bias and material set above remain.
        if (!ReadNodeInteger(child, Number)) {
            Number = 0;
            return 0;
        }
        return 1;
    }
    if (keyword == "LASUBTYP") {
        const AnsiString v = UpperCase(child.Value);
        SubType = v == "LAYERSUBTYPE_SOLDERRESIST" ? 1
                  : v == "LAYERSUBTYPE_PASTE"      ? 2
                  : v == "LAYERSUBTYPE_SILKSCREEN" ? 3
                  : v == "LAYERSUBTYPE_PLACEMENT"  ? 4
                                                   : 0;
        return 1;
    }
    return 0;
}

AnsiString TCsLayer::LayerTypeText() const {
    switch (LayerType) {
        case 7: return "Electrical";
        case 9: return "Documentation";
        case 10: return "Power Plane";
        case 11: return "Construction";
        case 8: {
            static const char* const suffixes[] = {"", " (Solder Resist)", " (Paste)", " (Silkscreen)", " (Placement)"};
            // The bound test guards the five-entry table, as SubType is a public field: 3 gives
            // "Non-Electrical (Silkscreen)", and a value above 4 adds no suffix.
            return AnsiString("Non-Electrical") + (SubType <= 4 ? suffixes[SubType] : "");
        }
        default: return AnsiString();
    }
}
