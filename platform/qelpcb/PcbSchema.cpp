/*
 * Turns the text of the entry-point table into a map from each parameter of each entry to the
 * field ids its value is kept under. The preprocessor makes two arrays by slot, parameter lists
 * and entry names; ParseParams splits a list and FieldsOf picks a field name for each parameter
 * and interns it. RegisterFields runs this once for every slot, then fills the ids the editor uses
 * by name, and publishes both through global pointers. Ids follow the order of interning, so the
 * order of calls there is part of the result. The accessors at the end register on first use if
 * start-up has not done so.
 */
#include "PcbSchema.h"

#include <array>
#include <cctype>
#include <cstring>
#include <string>

#include "RT_PcbApi.h"

namespace qelpcb {

namespace {

#define QELPCB_STR(...) #__VA_ARGS__
// The extra step expands macros in the arguments before they become text. Both macros are variadic
// because a parameter list brings its own commas.
#define QELPCB_XSTR(...) QELPCB_STR(__VA_ARGS__)
// PARAMS is a parenthesised list, so it serves as the argument list of QELPCB_XSTR, and the text
// comes out without the outer parentheses.
#define QELPCB_PARAM_TEXT(PREFIX, NAME, RESULT, NEUTRAL, WRAP, PARAMS, ARGS) QELPCB_XSTR PARAMS,
// The parameter lists as the table writes them, one text per entry.
const char* const kParamTexts[PcbSlotCount] = {PCBAPI_ENTRIES(QELPCB_PARAM_TEXT)};
#undef QELPCB_PARAM_TEXT

// Names and parameter texts come from the same PCBAPI_ENTRIES list, so one slot number fits both
// arrays. The list must have PcbSlotCount entries: more would not compile, and fewer would leave
// null pointers, which FieldsOf cannot turn into strings.
#define QELPCB_ENTRY_NAME(PREFIX, NAME, RESULT, NEUTRAL, WRAP, PARAMS, ARGS) #NAME,
const char* const kEntryNames[PcbSlotCount] = {PCBAPI_ENTRIES(QELPCB_ENTRY_NAME)};
#undef QELPCB_ENTRY_NAME

struct Param {
    std::string type;
    std::string name;
};

// Text that is all blanks gives an empty string, since both ends meet. The casts to unsigned char
// are needed because isspace is undefined for negative char values.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// "(uint8_t d, PcbHandle h, int32_t* x)" -> {"uint8_t", "d"}, ...
std::vector<Param> ParseParams(const char* text) {
    std::vector<Param> out;
    std::string t = Trim(text);
    // The outer parentheses are optional here, so a text with or without them parses alike.
    if (!t.empty() && t.front() == '(') t.erase(0, 1);
    if (!t.empty() && t.back() == ')') t.pop_back();
    size_t start = 0;
    while (start <= t.size()) {
        size_t comma = t.find(',', start);
        if (comma == std::string::npos) comma = t.size();
        const std::string piece = Trim(t.substr(start, comma - start));
        start = comma + 1;
        if (piece.empty()) {
            // An empty piece at the end stops the loop, which covers an entry without parameters;
            // one between two commas is skipped and yields no Param.
            if (comma >= t.size()) break;
            continue;
        }
        size_t e = piece.size();
        // The name is the run of identifier characters at the end, the type all before it. For
        // "int32_t* x" b stops at 9, giving "int32_t*" and "x". A lone word such as "void" becomes
        // a name with an empty type, so it is never taken for a pointer.
        size_t b = e;
        while (b > 0 && (std::isalnum(static_cast<unsigned char>(piece[b - 1])) || piece[b - 1] == '_')) --b;
        out.push_back({Trim(piece.substr(0, b)), piece.substr(b, e - b)});
        if (comma >= t.size()) break;
    }
    return out;
}

// A name that says nothing beyond its position: kept per entry. These are
// a stem and a number ("value3", "byte1"), or a bare stem that only says
// what kind of value it is.
bool IsPositionalName(const std::string& n) {
    static const char* const kStems[] = {"value", "byte", "text", "real", "option", "block", "scratch", "link"};
    static const char* const kBare[] = {"value", "block", "info", "plot", "flip"};
    for (const char* bare : kBare)
        if (n == bare) return true;
    for (const char* stem : kStems) {
        const size_t len = std::strlen(stem);
        // A bare stem is turned away here, because with no characters left to test digits would
        // stay true. So "byte12" is positional, while "byte" alone is a shared field.
        if (n.size() <= len || n.compare(0, len, stem) != 0) continue;
        bool digits = true;
        for (size_t i = len; i < n.size(); ++i) digits = digits && std::isdigit(static_cast<unsigned char>(n[i]));
        if (digits) return true;
    }
    return false;
}

// The constraint entries of rules keep all their values per entry: one rule
// may be asked for several constraints whose values share names.
bool IsRuleConstraintEntry(const std::string& entry) {
    // rfind with position 0 is a prefix test. The four entries excluded by name share their fields
    // with other entries in the usual way.
    return entry.rfind("QueryRule", 0) == 0 && entry != "QueryRule" && entry != "QueryRuleEx" &&
           entry != "QueryRuleExt" && entry != "QueryRuleExtEx";
}

std::string Capitalised(std::string n) {
    if (!n.empty()) n[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(n[0])));
    return n;
}

// Parameter names that the table gives a meaning the object already has
// under another name.
struct Rename {
    const char* entry;
    const char* param;
    const char* field;
};
// Without the first two rows both "bits" parameters would become the one field "Bits" and
// overwrite each other.
constexpr Rename kRenames[] = {
    {"GetObjectBitField2", "bits", "BitField2"},
    {"GetObjectBitField3", "bits", "BitField3"},
    {"QueryComponentKind", "kind", "ComponentKind"},
    {"QueryComponentChannelOffset", "offset", "ChannelOffset"},
    {"QueryDefaultPCB3DModel", "model", "Default3DModel"},
    {"QueryBoardSplitPlaneMode", "mode", "SplitPlaneMode"},
    {"QueryEmbedded", "data", "EmbeddedData"},
    {"QueryPadConnectToLayer", "connection", "PlaneConnection"},
    {"QueryPadConnectToLayer", "connectMode", "PlaneConnectMode"},
};

// Entries whose values are those of another entry's record.
const char* QualifierOf(const std::string& entry) {
    // The result may point into entry, so it is valid only while that string lives; FieldsOf
    // copies it at once. With this, a "value1" of QueryInternalPlane is kept as
    // "QueryLayer.value1".
    if (entry == "QueryInternalPlane") return "QueryLayer";
    return entry.c_str();
}

std::array<std::vector<ParamField>, PcbSlotCount>& Table() {
    // Allocated once and never deleted, so g_entryFields, which points into it, stays valid until
    // the process ends.
    static auto* table = new std::array<std::vector<ParamField>, PcbSlotCount>;
    return *table;
}

bool g_registered = false;
FieldId g_firstLater = 0;

std::vector<ParamField> FieldsOf(int slot) {
    const std::string entry = kEntryNames[slot];
    std::vector<ParamField> out;
    const std::vector<Param> params = ParseParams(kParamTexts[slot]);
    // Values kept per legacy layer: (direction, handle, layer, values...).
    const bool perLayer = params.size() > 3 && params[0].name == "d" && params[2].name == "layer" &&
                          params[2].type.find('*') == std::string::npos;
    for (const Param& p : params) {
        ParamField f;
        f.pointer = p.type.find('*') != std::string::npos;
        // A const pointer is input only: it stays marked as a pointer but gets no field id.
        if (f.pointer && p.type.find("const") == std::string::npos) {
            std::string field;
            // Renames are looked up first and so win over the positional and rule-constraint
            // naming below.
            for (const Rename& r : kRenames)
                if (entry == r.entry && p.name == r.param) field = r.field;
            if (field.empty()) {
                if (p.name == "legacyLayer") {
                    field = "Layer";
                    f.conv = Conv::LegacyLayer;
                } else if (IsPositionalName(p.name) || IsRuleConstraintEntry(entry)) {
                    field = std::string(QualifierOf(entry)) + "." + p.name;
                } else {
                    field = Capitalised(p.name);
                }
            }
            const bool layerValue = p.type.find("uint32_t") != std::string::npos &&
                                    (p.name == "layer" || p.name == "currentLayer" || p.name == "layer1" ||
                                     p.name == "layer2");
            // A pair takes two ids: a parameter "scale" would give "Scale.First" and
            // "Scale.Second".
            if (p.type.find("PcbDoublePair") != std::string::npos) {
                f.id = InternField(field + ".First");
                f.second = InternField(field + ".Second");
            } else {
                f.id = InternField(field, layerValue ? FieldForm::Layer
                                          : perLayer ? FieldForm::LayerIndex
                                                     : FieldForm::Auto);
            }
        }
        // Parameters without a field are added too, since callers find a ParamField by its
        // position in the list.
        out.push_back(f);
    }
    return out;
}

}  // namespace

namespace fld {
const Ids* g_ids = nullptr;
}  // namespace fld

const std::vector<ParamField>* g_entryFields = nullptr;

void RegisterFields() {
    if (g_registered) return;
    g_registered = true;
    // The fields a reader looks for first lead every record.
    for (const char* lead : {"Name", "Layer", "Net", "X", "Y", "X2", "Y2", "Width", "Rotation"})
        InternField(lead, std::strcmp(lead, "Layer") == 0 ? FieldForm::Layer : FieldForm::Auto);
    auto& table = Table();
    // Slots go in table order, as each new name met here takes the next id; reordering entries
    // changes the ids.
    for (int slot = 0; slot < PcbSlotCount; ++slot) table[slot] = FieldsOf(slot);

    auto* ids = new fld::Ids;
    auto F = [](const char* n) { return InternField(n); };
    ids->Name = F("Name");
    ids->Layer = F("Layer");
    ids->Net = F("Net");
    ids->X = F("X");
    ids->Y = F("Y");
    ids->X2 = F("X2");
    ids->Y2 = F("Y2");
    ids->Width = F("Width");
    ids->Rotation = F("Rotation");
    ids->StateFlags = F("StateFlags");
    ids->ObjectWord = F("ObjectWord");
    ids->Moveable = F("Moveable");
    ids->ObjectLink = F("ObjectLink");
    ids->BitField2 = F("BitField2");
    ids->BitField3 = F("BitField3");
    ids->Size = F("Size");
    ids->HoleSize = F("HoleSize");
    ids->Radius = F("Radius");
    ids->StartAngle = F("StartAngle");
    ids->EndAngle = F("EndAngle");
    ids->LineWidth = F("LineWidth");
    ids->TopXSize = F("TopXSize");
    ids->TopYSize = F("TopYSize");
    ids->MidXSize = F("MidXSize");
    ids->MidYSize = F("MidYSize");
    ids->BotXSize = F("BotXSize");
    ids->BotYSize = F("BotYSize");
    ids->TopShape = F("TopShape");
    ids->MidShape = F("MidShape");
    ids->BotShape = F("BotShape");
    ids->StackMode = F("StackMode");
    ids->XSizeOnLayer = InternField("XSizeOnLayer", FieldForm::LayerIndex);
    ids->YSizeOnLayer = InternField("YSizeOnLayer", FieldForm::LayerIndex);
    ids->ShapeOnLayer = InternField("ShapeOnLayer", FieldForm::LayerIndex);
    ids->CRPercentOnLayer = InternField("CRPercentOnLayer", FieldForm::LayerIndex);
    ids->Text = F("Text");
    ids->Mirrored = F("Mirrored");
    ids->FontName = F("FontName");
    ids->Bold = F("Bold");
    ids->Italic = F("Italic");
    ids->TextKind = F("TextKind");
    ids->StrokeFont = F("StrokeFont");
    ids->Pattern = F("Pattern");
    ids->NameText = F("NameText");
    ids->CommentText = F("CommentText");
    ids->NameOn = F("NameOn");
    ids->CommentOn = F("CommentOn");
    ids->RuleKind = F("RuleKind");
    ids->Scope1Expression = F("Scope1Expression");
    ids->Scope2Expression = F("Scope2Expression");
    ids->DimensionKind = F("DimensionKind");
    ids->ClassKind = F("ClassKind");
    ids->FileName = F("FileName");
    ids->CurrentLayer = InternField("CurrentLayer", FieldForm::Layer);
    ids->SplitPlaneMode = F("SplitPlaneMode");
    ids->CopperThickness = F("CopperThickness");
    ids->PrevLayer = F("PrevLayer");
    ids->NextLayer = F("NextLayer");
    ids->NetName = F("NetName");
    ids->Material = F("Material");
    ids->DielectricByte = F("DielectricByte");
    ids->Constant = F("Constant");
    ids->Height = F("Height");
    ids->PolyHatchStyle = F("HatchStyle");
    ids->PolyValue1 = F("PolyValue1");
    ids->PolyValue2 = F("PolyValue2");
    ids->Members = F("Members");
    ids->SubScopes1 = F("SubScopes1");
    ids->SubScopes2 = F("SubScopes2");
    ids->References = F("References");
    ids->TextLocations = F("TextLocations");
    ids->LayerPairs = F("LayerPairs");
    // Records in the lists share ids with the object's own fields: MemberName and SubName are both
    // "Name", and RefX and LocX are "X".
    ids->MemberName = F("Name");
    ids->SubKind = F("Kind");
    ids->SubName = F("Name");
    ids->SubByte1 = F("Byte1");
    ids->SubByte2 = F("Byte2");
    ids->SubValue1 = F("Value1");
    ids->SubValue2 = F("Value2");
    ids->SubValue3 = F("Value3");
    ids->SubValue4 = F("Value4");
    ids->RefObject = F("Object");
    ids->RefX = F("X");
    ids->RefY = F("Y");
    ids->RefAnchor = F("Anchor");
    ids->LocX = F("X");
    ids->LocY = F("Y");
    ids->PairLayer1 = InternField("Layer1", FieldForm::Layer);
    ids->PairLayer2 = InternField("Layer2", FieldForm::Layer);
    ids->PairByte2 = F("PairByte2");
    ids->PairByte1 = F("PairByte1");
    ids->PlaneConnection = InternField("PlaneConnection", FieldForm::LayerIndex);
    // The active layer of a named layer set is a layer before any document
    // is read, so a saved set reads back with it.
    InternField("ActiveLayer", FieldForm::Layer);
    ids->XPadOffsetOnLayer = InternField("XPadOffsetOnLayer", FieldForm::LayerIndex);
    fld::g_ids = ids;
    g_entryFields = table.data();
    // Taken after the last InternField above. A name interned below this line would count as a
    // later field, whose order each document has to keep for itself.
    g_firstLater = static_cast<FieldId>(FieldCount());
}

FieldId FirstLaterField() {
    if (!g_registered) RegisterFields();
    return g_firstLater;
}

const std::vector<ParamField>& EntryFields(int slot) {
    if (!g_registered) RegisterFields();
    static const std::vector<ParamField>* none = new std::vector<ParamField>;
    // A slot outside the table gets an empty list, so callers can loop over the result without a
    // check.
    return slot >= 0 && slot < PcbSlotCount ? Table()[slot] : *none;
}

namespace fld {
const Ids& Registered() {
    if (!g_ids) RegisterFields();
    return *g_ids;
}
}  // namespace fld

}  // namespace qelpcb
