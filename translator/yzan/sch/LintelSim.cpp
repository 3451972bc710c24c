/*
 * Turns the simulation attributes of a component into a "SIM" implementation on the host
 * component. The factory reads the attributes once when it is made, then either updates the first
 * such implementation or creates one. Both ways turn the pin map into pin positions and expand the
 * netlist template field by field. That expansion also fills empty parameter values from the
 * defaults, so it has to run before the parameters are written to the host.
 */
#include "LintelSim.h"

#include <cctype>

#include "LintelDrawing.h"
#include "LintelSchUtil.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "Rt_Schematic.h"
#include "SysUtils.h"

namespace lintel {

namespace {

// Map tokens and pin-list tokens are both cut to this length, so that long names still compare
// equal.
constexpr size_t cMaxToken = 255;

// The cast to unsigned char matters: toupper is undefined for negative values, which characters
// above 127 can have.
AnsiString Upper(AnsiString s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Decides whether ExpandTemplate may write a name without quotes. "RES1" passes, "AC Phase" does
// not because of the blank, and an empty text passes.
bool IsPlainName(const AnsiString& s) {
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// The implementation's parameter of that name (case ignored), nil when none.
ComPtr<ISch_Parameter> ImplementationParameter(ISch_Implementation* implementation, const AnsiString& name) {
    std::unique_ptr<TList> children = GetSchChildObjects(implementation, MkSet({eSchParameter}));
    for (int32_t i = 0; i < children->Count(); ++i) {
        ComPtr<ISch_BasicContainer> object = SchObjectFromReference(children->Items(i));
        ComPtr<ISch_Parameter> parameter = object ? object.as<ISch_Parameter>() : nullptr;
        if (!parameter) continue;
        WideString n;
        parameter->GetState_Name(n);
        if (SameText(WideToAnsiString(n), name)) return parameter;
    }
    return nullptr;
}

// The result stays empty when there is no client or the client offers no model locator.
AnsiString LocateModelFile(const AnsiString& file) {
    ComPtr<IClient> client = GetClient();
    ComPtr<IClientModelLocator> locator = client ? client.as<IClientModelLocator>() : nullptr;
    WideString path;
    if (locator) locator->LocateSimulationModel(AnsiToWide(file), path);
    return WideToAnsiString(path);
}

}  // namespace

// Keeps the items sorted by key without regard to case and returns the place of the new one, or -1
// for a key already there. The order is that of text, not of numbers: F10 added to F1 and F2 lands
// at index 1.
int32_t TParameterDataList::Add(const AnsiString& key, const AnsiString& name, const AnsiString& value, int32_t p1,
                                int32_t p2) {
    const AnsiString upperKey = Upper(key);
    size_t at = 0;
    for (; at < items_.size(); ++at) {
        const AnsiString other = Upper(items_[at].Key);
        if (other == upperKey) return -1;
        if (upperKey < other) break;
    }
    TParameterData data{key, name, value, p1, p2, 0};
    // Key "F12" gives field number 12, the number that "%F12" in a template refers to; a rest that
    // is no number gives 0.
    if (upperKey.size() > 1 && upperKey[0] == 'F') data.FieldNumber = StrToIntDef(key.substr(1), 0);
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), data);
    return static_cast<int32_t>(at);
}

TSIMModelFactory::TSIMModelFactory(ISch_Component* component, const TOwnedList<TOrvelAttr>& attributes)
    : Component(component), Attributes(attributes) {
    // With no attributes SimType stays empty, and MakeModel then refuses to do anything.
    if (!Attributes.empty()) Read();
}

AnsiString TSIMModelFactory::AttributeValue(const AnsiString& name) const {
    for (const auto& attr : Attributes)
        if (SameText(attr->Name, name)) return attr->Value;
    return AnsiString();
}

// The steps build on each other: the model name falls back on SimType, and the file name may
// contain the model name. "Resistor(R)" without a SimModel gives the model name "RESISTOR" and the
// prefix "R"; without a bracket SimType is taken as it is and no prefix is set.
void TSIMModelFactory::Read() {
    SimType = AttributeValue("SimType");
    const size_t paren = SimType.find('(');
    ModelName = AttributeValue("SimModel");
    if (ModelName.empty()) ModelName = paren == AnsiString::npos ? SimType : Upper(SimType.substr(0, paren));
    if (SameText(ModelName, "<parttype>")) {
        WideString reference;
        if (Component) Component->GetState_LibReference(reference);
        ModelName = WideToAnsiString(reference);
    }
    ModelFile = AttributeValue("SimFile");
    if (ModelFile.find("<parttype>") != AnsiString::npos)
        for (size_t at; (at = Upper(ModelFile).find("<PARTTYPE>")) != AnsiString::npos;)
            ModelFile.replace(at, 10, ModelName);
    ModelFile = ExpandModelPath(ModelFile);
    PinList = AttributeValue("SimPins");
    NetlistTemplate = AttributeValue("SimNetlist");
    if (paren != AnsiString::npos && paren + 2 < SimType.size())
        SpicePrefix = Upper(SimType.substr(paren + 1, 1));
    Defaults = AttributeValue("SimDefaults");
    for (const auto& attr : Attributes) {
        // An attribute named SimField3 with the value "RES=10k=x" becomes key F3, name RES and
        // value 10k: the value ends at a second equals sign, if there is one. Without any equals
        // sign the whole text is the name.
        if (Upper(attr->Name).rfind("SIMFIELD", 0) != 0) continue;
        const size_t eq = attr->Value.find('=');
        const AnsiString name = attr->Value.substr(0, eq);
        AnsiString value;
        if (eq != AnsiString::npos) value = attr->Value.substr(eq + 1, attr->Value.find('=', eq + 1) - eq - 1);
        // A star stands for no value, which leaves the parameter open for ApplyDefaults.
        if (value == "*") value.clear();
        Parameters.Add("F" + attr->Name.substr(std::min<size_t>(8, attr->Name.size())), name, value);
    }
}

// Replaces the second half of each map pair by the position of the first half in PinList. With the
// map "(1:1), (2:2)" and the list "X:[2,1]", pin 2 is at position 1 and pin 1 at position 2,
// giving "(1:2), (2:1)". Pins that the list does not name keep their old partner.
AnsiString TSIMModelFactory::RewritePinMap(const AnsiString& map) const {
    std::vector<AnsiString> a, b;
    AnsiString token;
    bool toA = true;
    // Tokens go to the two lists in turn, and empty ones are skipped so that neighbouring
    // separators such as "), (" do not upset the turn.
    auto flush = [&] {
        if (token.empty()) return;
        (toA ? a : b).push_back(token.substr(0, cMaxToken));
        toA = !toA;
        token.clear();
    };
    for (char c : map) {
        if (c == ' ' || c == '(' || c == ')' || c == ',' || c == ':') flush();
        else token += c;
    }
    flush();
    // An odd number of tokens cannot be paired, so the map is returned unchanged.
    if (a.size() != b.size()) return map;
    int32_t counter = 0;
    token.clear();
    for (char c : PinList) {
        // A colon ends the leading name and starts the count at 1.
        if (c == ':') {
            counter = 1;
            token.clear();
        } else if (c == '[') {
            token.clear();
        } else if (c == ',' || c == ']') {
            const AnsiString t = token.substr(0, cMaxToken);
            for (size_t i = 0; i < a.size(); ++i)
                if (SameText(a[i], t)) {
                    b[i] = IntToStr(int64_t{counter});
                    break;
                }
            ++counter;
            token.clear();
        } else {
            token += c;
        }
    }
    // A map without pairs stays as it is (the bare "(" it would become is
    // no map).
    if (a.empty()) return map;
    AnsiString out = "(";
    for (size_t i = 0; i < a.size(); ++i) out += a[i] + ":" + b[i] + (i + 1 == a.size() ? ")" : "), (");
    return out;
}

// One pass for one parameter; FinalTemplate feeds the result of each pass into the next. Numbered
// references to other fields must therefore come through unchanged: "%F1 %F2" with the name RES
// and k = 1 becomes "&RES %F2", and the pass for field 2 handles the rest.
AnsiString TSIMModelFactory::ExpandTemplate(const AnsiString& text, const AnsiString& name, int32_t k) const {
    if (text.empty() || (name.empty() && k != 1)) return text;
    const AnsiString q = IsPlainName(name) ? name : "\"" + name + "\"";
    const bool named = !name.empty();
    AnsiString out;
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == '|') {
            // Bars become line breaks, as a backslash and an n, only in the pass for field 1.
            // Later passes must leave them alone, since the form written for a %P reference
            // contains bars of its own.
            out += k == 1 ? AnsiString("\\n") : AnsiString("|");
            continue;
        }
        if (c != '%' || i + 1 >= n) {
            out += c;
            continue;
        }
        const char d = text[i + 1];
        const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(d)));
        if (d == '"') {
            const size_t close = text.find('"', i + 2);
            i = close == AnsiString::npos ? n : close;
        } else if (d == '%') {
            // Both signs are kept, so that the next pass still sees an escaped percent sign and
            // not the start of a reference.
            out += "%%";
            ++i;
        } else if (u == 'D') {
            // The quoted form separates the name from text that follows directly: "%D 1" gives
            // "@DESIGNATOR 1", while in "%DX" the name is put in quotes before the X.
            out += i + 2 >= n || text[i + 2] == ' ' ? "@DESIGNATOR" : "@\"DESIGNATOR\"";
            ++i;
        } else if (u == 'M') {
            out += "@MODEL";
            ++i;
        } else if (u == 'T') {
            out += SpicePrefix == "B" ? "@VALUE" : "@NAME";
            ++i;
        } else if (u == 'V') {
            out += "@VALUE";
            ++i;
        } else if (u == 'F' || u == 'P') {
            size_t digits = 0;
            // At most two digits belong to the reference; a third one is ordinary text.
            while (digits < 2 && i + 2 + digits < n && std::isdigit(static_cast<unsigned char>(text[i + 2 + digits])))
                ++digits;
            const AnsiString fForm = "&" + q, pForm = "?" + q + "|" + q + "=@" + q + "|";
            if (digits > 0) {
                const AnsiString number = text.substr(i + 2, digits);
                if (named && StrToIntDef(number, -1) == k) out += u == 'F' ? fForm : pForm;
                else if (named) out += AnsiString(u == 'F' ? "%F" : "%P") + number;
                i += 1 + digits;
            } else {
                // A reference without a number takes every parameter in turn: this one is written
                // and " %P" is put back for the next pass. What remains after the last pass is
                // removed by CleanUpTemplate.
                if (named) out += (u == 'F' ? fForm : pForm) + " %P";
                ++i;
            }
        } else {
            out += '%';
            out += d;
            ++i;
        }
    }
    // A template that would vanish completely is returned as it was.
    return out.empty() ? text : out;
}

// Works on the expanded text, not on the raw template: "%IF(%V)", for example, reaches it as
// "%IF(@VALUE)" and becomes "&VALUE".
AnsiString TSIMModelFactory::CleanUpTemplate(const AnsiString& input) {
    AnsiString text = input;
    if (text.empty()) return text;
    const AnsiString dq = "\"";
    ReplaceFirstNoCase(text, " %P", "");
    ReplaceFirstNoCase(text, " %F", "");
    ReplaceFirstNoCase(text, "%IF(AC &" + dq + "AC MAGNITUDE" + dq + " &" + dq + "AC PHASE" + dq + ")",
                       "#" + dq + "AC Magnitude" + dq + "|AC @" + dq + "AC Magnitude" + dq + "| @" + dq +
                           "AC PHASE" + dq);
    ReplaceFirstNoCase(text, "DC &" + dq + "DC Magnitude" + dq, "DC @" + dq + "DC Magnitude" + dq);
    ReplaceFirstNoCase(text, "%IF(@VALUE)", "&VALUE");
    const size_t at = Upper(text).find("%IF(PARAMS:");
    if (at != AnsiString::npos) {
        text.replace(at, 11, "#|PARAMS:|");
        for (size_t i = at; i < text.size();)
            if (text[i] == ')') text.erase(i, 1);
            else ++i;
    }
    return text;
}

// Fills only values that are still empty, by key. With the defaults "F1:10k,F2:*" an empty F1 gets
// 10k, while the star leaves F2 empty; a value given by the attributes is kept.
void TSIMModelFactory::ApplyDefaults() {
    if (Defaults.empty() || Parameters.Items().empty()) return;
    size_t start = 0;
    while (start <= Defaults.size()) {
        const size_t comma = Defaults.find(',', start);
        const AnsiString item = Defaults.substr(start, comma == AnsiString::npos ? AnsiString::npos : comma - start);
        const size_t colon = item.find(':');
        const AnsiString key = item.substr(0, colon);
        const AnsiString value = colon == AnsiString::npos ? AnsiString() : item.substr(colon + 1);
        for (TParameterData& p : Parameters.Items())
            if (SameText(p.Key, key) && p.Value.empty()) {
                if (value != "*") p.Value = value;
                break;
            }
        if (comma == AnsiString::npos) break;
        start = comma + 1;
    }
}

// Besides returning the text, this fills the defaults into Parameters, so callers run it before
// they write the values out.
AnsiString TSIMModelFactory::FinalTemplate() {
    AnsiString text = NetlistTemplate;
    if (Parameters.Items().empty()) {
        // Without parameters one pass for field 1 with no name still runs, to translate the bars
        // and the references that need no parameter.
        text = ExpandTemplate(text, AnsiString(), 1);
    } else {
        for (const TParameterData& p : Parameters.Items()) text = ExpandTemplate(text, p.Name, p.FieldNumber);
    }
    text = CleanUpTemplate(text);
    ApplyDefaults();
    return text;
}

void TSIMModelFactory::AddDataFileLink(ISch_Implementation* implementation) const {
    // The link keeps the model, its file and where the host found that file.
    OleCheck(implementation->AddDataFileLink(AnsiToWide(ModelName), AnsiToWide(ModelFile),
                                             AnsiToWide(LocateModelFile(ModelFile))));
}

// False only when there is no SimType or no component. The first implementation of type "SIM" is
// updated and the search ends there; models of other types are left alone.
bool TSIMModelFactory::MakeModel() {
    if (SimType.empty() || !Component) return false;
    std::unique_ptr<TList> children = GetSchChildObjects(Component.get(), MkSet({eSchImplementation}));
    for (int32_t i = 0; i < children->Count(); ++i) {
        ComPtr<ISch_BasicContainer> object = SchObjectFromReference(children->Items(i));
        ComPtr<ISch_Implementation> implementation = object ? object.as<ISch_Implementation>() : nullptr;
        if (!implementation) continue;
        WideString type;
        implementation->GetState_ModelType(type);
        if (SameText(WideToAnsiString(type), "SIM")) {
            UpdateModel(implementation.get());
            return true;
        }
    }
    CreateModel();
    return true;
}

void TSIMModelFactory::CreateModel() {
    ComPtr<ISch_Implementation> implementation =
        ComFetch<ISch_Implementation>([&](ISch_Implementation*& r) { return Component->AddSchImplementation(r); });
    if (!implementation) return;
    OleCheck(implementation->SetState_ModelType(u"SIM"));
    OleCheck(implementation->SetState_ModelName(AnsiToWide(ModelName)));
    OleCheck(implementation->SetState_Description(AnsiToWide(ModelName)));
    if (!ModelFile.empty()) AddDataFileLink(implementation.get());
    // The new implementation's own map is read back and serves as the starting point for the
    // rewrite.
    WideString map;
    implementation->GetState_MapAsString(map);
    OleCheck(implementation->SetState_MapAsString(AnsiToWide(RewritePinMap(WideToAnsiString(map)))));
    // Must stay ahead of the parameter loop below, which writes the values after the defaults have
    // been filled in.
    const AnsiString netlist = FinalTemplate();
    auto add = [&](const AnsiString& name, const AnsiString& value, int32_t p1, int32_t p2) {
        ComPtr<ISch_Parameter> parameter = NewSchObjectAs<ISch_Parameter>(eSchParameter, 1);
        if (!parameter) return;
        OleCheck(parameter->SetState_Name(AnsiToWide(name)));
        OleCheck(parameter->SetState_Text(AnsiToWide(value)));
        OleCheck(parameter->SetState_DisplaySetting1(p1));
        OleCheck(parameter->SetState_DisplaySetting2(p2));
        OleCheck(implementation->AddSchParameter(parameter.get()));
    };
    add("Kind", Kind, 0, 0);
    add("SubKind", SubKind, 0, 0);
    add("Netlist", netlist, 0, 0);
    add("Spice Prefix", SpicePrefix, 0, 0);
    for (const TParameterData& p : Parameters.Items()) add(p.Name, p.Value, p.Property1, p.Property2);
}

// Writes only what differs, ignoring case, and never replaces something with an empty value.
void TSIMModelFactory::UpdateModel(ISch_Implementation* implementation) {
    WideString current;
    implementation->GetState_ModelName(current);
    if (!ModelName.empty() && !SameText(ModelName, WideToAnsiString(current))) {
        OleCheck(implementation->SetState_ModelName(AnsiToWide(ModelName)));
        OleCheck(implementation->SetState_Description(AnsiToWide(ModelName)));
    }
    if (!ModelFile.empty()) {
        int32_t count = 0;
        implementation->GetState_DatafileLinkCount(count);
        WideString entity, location, kind;
        if (count > 0) implementation->GetState_DatafileLink(0, entity, location, kind);
        // Only the first link is compared with the model file. When it differs, or there is none,
        // all links are dropped and a single new one is added.
        if (count == 0 || !SameText(ModelFile, WideToAnsiString(location))) {
            OleCheck(implementation->ClearAllDatafileLinks());
            AddDataFileLink(implementation);
        }
    }
    WideString map;
    implementation->GetState_MapAsString(map);
    const AnsiString rewritten = RewritePinMap(WideToAnsiString(map));
    if (!rewritten.empty() && !SameText(rewritten, WideToAnsiString(map)))
        OleCheck(implementation->SetState_MapAsString(AnsiToWide(rewritten)));
    // Without a netlist template the parameters, prefix included, stay as the implementation has
    // them.
    if (NetlistTemplate.empty()) return;
    const AnsiString netlist = FinalTemplate();
    auto update = [&](const AnsiString& name, const AnsiString& value) {
        ComPtr<ISch_Parameter> parameter = ImplementationParameter(implementation, name);
        // Parameters the implementation lacks are not added here; CreateModel is the one that adds
        // them.
        if (!parameter || value.empty()) return;
        WideString text;
        parameter->GetState_Text(text);
        if (!SameText(value, WideToAnsiString(text))) OleCheck(parameter->SetState_Text(AnsiToWide(value)));
    };
    update("Netlist", netlist);
    update("Spice Prefix", SpicePrefix);
    for (const TParameterData& p : Parameters.Items()) update(p.Name, p.Value);
}

// A component without attributes is passed over silently, but attributes that lack a SimType are
// reported, since the model they describe cannot be made.
void MakeSimulationModel(ISch_Component* component, const TOwnedList<TOrvelAttr>& attributes) {
    if (attributes.empty()) return;
    TSIMModelFactory factory(component, attributes);
    if (factory.SimType.empty()) {
        LogMessage(cLogWarning, "Simulation attributes without SimType: no simulation model is made");
        return;
    }
    factory.MakeModel();
}

}  // namespace lintel
