/*
 * Turns a PSpice netlist template into the "SIM" model of a schematic component. Import takes the
 * template given to the constructor, or failing that the component's "PSpiceTemplate" parameter,
 * and rewrites its designator marks. MapPins then replaces pin names by numbers and builds the
 * matching pin map, and WriteModel stores both on the model. The steps share their results through
 * the importer's fields, so WriteModel has to run after MapPins. The two parameter helpers at the
 * top look up or create named parameters on a schematic object.
 */
#include "PSpiceTemplateImport.h"

#include <vector>

#include "RT_ClientServerInterface.h"
#include "Rt_Schematic.h"
#include "SCHBaseImport.h"
#include "SysUtils.h"

namespace {

WideString W(const AnsiString& s) { return AnsiToWide(s); }
AnsiString A(const WideString& s) { return WideToAnsiString(s); }

// These characters end a pin name in the template. '%' is left out because MapPins treats it
// separately.
bool IsDelimiter(char c) {
    switch (c) {
        case '\t': case ' ': case '(': case ')': case ',': case '.': case '/': case ';':
        case '[': case ']': case '{': case '|': case '}':
            return true;
        default:
            return false;
    }
}

// Every occurrence of from, found ignoring case, becomes to.
AnsiString ReplaceNoCase(const AnsiString& text, const AnsiString& from, const AnsiString& to) {
    // Matches are located in the upper-case copy but cut from the original, so both must have
    // equal length. An empty search text is not allowed, as the position would never advance.
    const AnsiString upper = UpperCase(text), key = UpperCase(from);
    AnsiString out;
    size_t i = 0;
    for (size_t at = upper.find(key); at != AnsiString::npos; at = upper.find(key, i)) {
        out += text.substr(i, at - i) + to;
        i = at + key.size();
    }
    return out + text.substr(i);
}

}  // namespace

// Gives null when there is no object, no server or no parameter from the factory, so callers test
// the result. A new parameter is named before it is added, and its text is left to the caller.
ComPtr<ISch_Parameter> FindOrAddSchParameter(ISch_BasicContainer* object, const AnsiString& name) {
    if (!object) return nullptr;
    if (ComPtr<ISch_Parameter> found = FindSchParameterByName(object, name)) return found;
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!server) return nullptr;
    ComPtr<ISch_Parameter> p = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& o) {
                                   return server->SchObjectFactory(eSchParameter, eCreate_Default, o);
                               }).as<ISch_Parameter>();
    if (!p) return nullptr;
    OleCheck(p->SetState_Name(W(name)));
    OleCheck(object->AddSchObject(p.get()));
    return p;
}

// A missing parameter and one with empty text look the same to the caller: both give an empty
// string.
AnsiString GetSchParameterValue(ISch_BasicContainer* object, const AnsiString& name) {
    ComPtr<ISch_Parameter> p = FindSchParameterByName(object, name);
    if (!p) return AnsiString();
    WideString text;
    OleCheck(p->GetState_Text(text));
    return A(text);
}

TPSpiceTemplateImporter::TPSpiceTemplateImporter(const AnsiString& templateText, ILogSection* log,
                                                 const AnsiString& modelName, ISch_Component* component)
    : FLog(log), FTemplate(templateText), FComponent(component), FModelName(modelName) {}

// False means there was no component or no template. True does not promise that every pin was
// mapped, since those failures are only logged.
bool TPSpiceTemplateImporter::Import() {
    if (!FComponent) return false;
    if (FTemplate.empty()) FTemplate = GetSchParameterValue(FComponent.get(), "PSpiceTemplate");
    if (FTemplate.empty()) return false;
    // The caret form must go first. "R^@REFDES" becomes "R_@DESIGNATOR", whereas replacing the
    // plain form first would leave "R^@DESIGNATOR".
    FNetlistTemplate = ReplaceNoCase(ReplaceNoCase(FTemplate, "^@REFDES", "_@DESIGNATOR"), "@REFDES", "@DESIGNATOR");
    FUsesValue = UpperCase(FNetlistTemplate).find("@VALUE") != AnsiString::npos;
    FSpicePrefix = FTemplate.substr(0, 1);
    MapPins();
    WriteModel();
    return true;
}

void TPSpiceTemplateImporter::MapPins() {
    struct TPinName {
        AnsiString name;
        int number;
        bool mapped;
    };
    // Distinct names in order of first use, compared ignoring case. Unmapped names hold a number
    // too: in "%A %X %B" with no pin X, the result is "%1 %X %3".
    std::vector<TPinName> met;
    std::unique_ptr<TList> pins = GetComponentPinList(FComponent.get());
    WideString reference;
    OleCheck(FComponent->GetState_LibReference(reference));
    auto unmappable = [&](const AnsiString& name) {
        AddLogText(FLog.get(), cDboLogError,
                   "Could not map PSpice template pin \"" + name + "\" on component \"" + A(reference) + "\"");
    };
    AnsiString out, map;
    auto resolve = [&](const AnsiString& name) {
        for (const TPinName& m : met) {
            if (!SameText(m.name, name)) continue;
            if (m.mapped) out += std::to_string(m.number);
            else out += name;
            return;
        }
        const int number = static_cast<int>(met.size()) + 1;
        bool mapped = false;
        // The loop goes on after a match so that pins sharing a name all get its number, for
        // example "(4:2),(7:2)" for designators 4 and 7.
        for (int i = 0; i < pins->Count(); ++i) {
            ComPtr<ISch_Pin> pin = SchObjectFromReference(pins->Items(i)).as<ISch_Pin>();
            if (!pin) continue;
            WideString pinName, designator;
            OleCheck(pin->GetState_Name(pinName));
            if (!SameText(A(pinName), name)) continue;
            OleCheck(pin->GetState_Designator(designator));
            map += ",(" + A(designator) + ":" + std::to_string(number) + ")";
            mapped = true;
        }
        // Recording failed names as well keeps a repeated one from being searched and logged
        // again.
        met.push_back({name, number, mapped});
        if (mapped) {
            out += std::to_string(number);
        } else {
            out += name;
            unmappable(name);
        }
    };
    const AnsiString t = FNetlistTemplate;
    size_t i = 0;
    while (i < t.size()) {
        const char c = t[i++];
        out += c;
        if (c != '%') continue;
        if (i >= t.size()) break;
        // A '%' followed by another '%' or a delimiter names no pin. Both characters are copied
        // and consumed, so the second '%' cannot start a name.
        if (t[i] == '%' || IsDelimiter(t[i])) {
            out += t[i++];
            continue;
        }
        AnsiString name;
        bool ended = false;
        while (i < t.size() && !ended) {
            const char n = t[i++];
            // A name closed by '%' is kept as written and logged without a pin lookup, and the
            // closing '%' does not open another name.
            if (n == '%') {
                out += name + "%";
                unmappable(name);
                ended = true;
            } else if (IsDelimiter(n)) {
                resolve(name);
                out += n;
                ended = true;
            } else {
                name += n;
            }
        }
        // The end of the template closes a name just as a delimiter would.
        if (!ended) resolve(name);
    }
    // Pairs are appended with a leading comma, so the first one is dropped here.
    if (!map.empty() && map[0] == ',') map.erase(0, 1);
    FNetlistTemplate = out;
    FPinMap = map;
}

void TPSpiceTemplateImporter::WriteModel() {
    // Without a usable model name nothing is written, and the "Value" and comment step below is
    // skipped too.
    if (FModelName.empty() || FModelName == "*") return;
    ComPtr<ISch_Implementation> model;
    std::unique_ptr<TList> models = GetSchImplementations(FComponent.get());
    // The first current "SIM" model is reused and its name and map overwritten; a new one is added
    // only if none is found.
    for (int i = 0; i < models->Count() && !model; ++i) {
        ComPtr<ISch_Implementation> m = SchObjectFromReference(models->Items(i)).as<ISch_Implementation>();
        if (!m) continue;
        WideString type;
        bool current = false;
        OleCheck(m->GetState_ModelType(type));
        OleCheck(m->GetState_IsCurrent(current));
        if (SameText(A(type), "SIM") && current) model = m;
    }
    if (!model) {
        ComPtr<ISch_ServerInterface> server = GetSchServer();
        if (!server) return;
        model = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& o) {
                    return server->SchObjectFactory(eSchImplementation, eCreate_Default, o);
                }).as<ISch_Implementation>();
        if (!model) return;
        OleCheck(model->SetState_IsCurrent(true));
        OleCheck(FComponent->AddSchObject(model.get()));
    }
    OleCheck(model->SetState_ModelType(u"SIM"));
    OleCheck(model->SetState_ModelName(W(FModelName)));
    OleCheck(model->SetState_MapAsString(W(FPinMap)));
    if (ComPtr<ISch_Parameter> netlist = FindOrAddSchParameter(model.get(), "Netlist"))
        OleCheck(netlist->SetState_Text(W(FNetlistTemplate)));
    if (ComPtr<ISch_Parameter> prefix = FindOrAddSchParameter(model.get(), "Spice Prefix"))
        OleCheck(prefix->SetState_Text(W(FSpicePrefix)));
    if (!FUsesValue) return;
    ComPtr<ISch_Parameter> value = FindOrAddSchParameter(FComponent.get(), "Value");
    ComPtr<ISch_Parameter> comment =
        ComFetch<ISch_Parameter>([&](ISch_Parameter*& c) { return FComponent->GetState_SchComment(c); });
    if (!value || !comment) return;
    WideString text;
    OleCheck(comment->GetState_Text(text));
    // A comment of "*" is not taken over as a value.
    if (A(text) == "*") return;
    OleCheck(value->SetState_Text(text));
    // The old text has already moved to "Value", so the comment can now refer to it: "10k" ends up
    // in "Value" and the comment reads "=Value".
    OleCheck(comment->SetState_Text(u"=Value"));
}
