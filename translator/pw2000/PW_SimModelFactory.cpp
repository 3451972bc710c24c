/*
 * Creates or refreshes a component's SIM implementation from a library device, translating the
 * device's SPICE template into "@NAME" references. CreateSimModel adds the implementation and
 * hands a listed model or a temporary one to FillModelData; UpdatePlacedSimModel goes through
 * FillPlacedModelData instead. Both paths meet in ConvertNetlistTemplate, which also collects the
 * parameters the template names. ModelIndex, HasPlacedDevice and PlacedTemplate are shared state
 * that selects the template. LibraryDevice must be set first: the two entry methods test it, while
 * the naming and conversion methods dereference it directly.
 */
#include "PW_SimModelFactory.h"

#include "PW_Circuit.h"

#include "PW_LibraryComponent.h"
#include "PW_SimModel.h"
#include "PW_Types.h"
#include "RT_ClientServerInterface.h"
#include "SysUtils.h"

// Every key must be two characters long, because SplitPlaceholder skips exactly two to reach the
// suffix. Two keys may share one parameter name.
TSIMModelFactory::TSIMModelFactory()
    : placeholders_{{"%D", "DESIGNATOR"}, {"%V", "COMMENT"}, {"%N", "DEVICE-NAME"}, {"%L", "COMMENT"},
                    {"%M", "MODEL"},      {"%S", "MODEL"},   {"%I", "DESCRIPTION"}, {"%P", "PACKAGE"}} {}

bool TSIMModelFactory::IsImplementationParameter(const AnsiString& name) {
    return name == "DESIGNATOR" || name == "COMMENT" || name == "MODEL";
}

uint8_t TSIMModelFactory::CreateSimModel() {
    if (!LibraryDevice) return 102;
    TSchObjectHandle handle = nullptr;
    if (!component_ || FAILED(component_->ObjectReference(handle)) || !handle) return 100;
    ComPtr<ISch_Implementation> implementation =
        ComFetch<ISch_Implementation>([&](ISch_Implementation*& r) { return component_->AddSchImplementation(r); });
    // Cleared so that the component's handle from the first check cannot pass for the
    // implementation's.
    handle = nullptr;
    if (!implementation || FAILED(implementation->ObjectReference(handle)) || !handle) {
        WideString reference;
        component_->GetState_LibReference(reference);
        ErrorDetailText = "Unable to create new SIM Implementation for component [" + WideToAnsiString(reference) + "]";
        return 104;
    }
    implementation->SetState_ModelType(u"SIM");
    if (ModelIndex < 0) {
        TSimModelData data(LibraryDevice);
        return FillModelData(data, implementation.get());
    }
    if (static_cast<size_t>(ModelIndex) >= LibraryDevice->Models.size()) return 102;
    return FillModelData(*LibraryDevice->Models[static_cast<size_t>(ModelIndex)], implementation.get());
}

// A device without a comment and the two control statements keep their own name; the conversion
// map is asked only after that.
AnsiString TSIMModelFactory::GetModelName() const {
    const TPWLibraryComponent& d = *LibraryDevice;
    if (d.Name == ".IC" || d.Name == ".NODESET" || d.Comment.empty()) return d.Name;
    if (ConversionMap().FindBySource(d.Name)) return ConversionMap().Convert(d.Name);
    return d.Comment;
}

// The order matters: an empty description with prefix A or X gives "SUBCKT" before the name is
// looked at, and the conversion map is reached only when a description exists.
AnsiString TSIMModelFactory::GetModelDescription() const {
    const TPWLibraryComponent& d = *LibraryDevice;
    const char prefix = d.SpicePrefix;
    if (d.Description.empty() && (prefix == 'A' || prefix == 'X')) return "SUBCKT";
    if (d.Name == ".IC" || d.Name == ".NODESET") return "Control Statement";
    if (d.Description.empty()) return d.Name;
    if (ConversionMap().FindBySource(d.Name)) return ConversionMap().Convert(d.Name);
    return d.Description;
}

void TSIMModelFactory::GetModelEditor(AnsiString& kind, AnsiString& subKind) const {
    kind = "General";
    subKind = "Generic Editor";
}

uint8_t TSIMModelFactory::FillModelData(TSimModelData& data, ISch_Implementation* implementation) {
    data.Description = GetModelDescription();
    // The converted text goes in front of what the model already holds. A listed model is changed
    // in place, so fill each one once or its template is prepended again.
    data.NetlistTemplate = ConvertNetlistTemplate(data, data.Parameters) + data.NetlistTemplate;
    // Without a listed model there is no model file to link; the file kind needs clearing because
    // it starts as "MDL".
    if (ModelIndex < 0) {
        data.ModelName = GetModelName();
        data.SpicePrefix = AnsiString(1, LibraryDevice->SpicePrefix);
        data.ModelFileName.clear();
        data.ModelFileKind.clear();
        data.ModelText.clear();
    }
    data.PinMap = LibraryDevice->PinMap;
    GetModelEditor(data.Kind, data.SubKind);
    return data.FillImplementation(implementation);
}

uint8_t TSIMModelFactory::UpdatePlacedSimModel(const TPWComponent* placed, ISch_Implementation* implementation) {
    if (!placed || !LibraryDevice) return 120;
    if (!implementation) return 0;
    // The flag and template stay set on the factory, so later conversions with a negative
    // ModelIndex read them too.
    HasPlacedDevice = true;
    PlacedTemplate = placed->Texts[cTextSpiceTemplate];
    TSimModelData data(LibraryDevice);
    return FillPlacedModelData(data, implementation);
}

uint8_t TSIMModelFactory::FillPlacedModelData(TSimModelData& data, ISch_Implementation* implementation) {
    data.NetlistTemplate = ConvertNetlistTemplate(data, data.Parameters);
    data.UpdateNetlistParameters(implementation);
    return 0;
}

bool TSIMModelFactory::FindPlaceholder(const AnsiString& token, int32_t& index, int32_t& position) const {
    // Map order decides, not place in the token: "%V%D" yields "%D" at position 3.
    for (size_t i = 0; i < placeholders_.size(); ++i) {
        const size_t at = token.find(placeholders_[i].first);
        if (at != AnsiString::npos) {
            index = static_cast<int32_t>(i);
            position = static_cast<int32_t>(at) + 1;
            return true;
        }
    }
    index = position = -1;
    return false;
}

void TSIMModelFactory::SplitPlaceholder(const AnsiString& token, AnsiString& prefix, AnsiString& suffix,
                                        AnsiString& key) const {
    key = token;
    prefix.clear();
    suffix.clear();
    int32_t index = -1, position = -1;
    // A two-character token is already the whole key. For "R%DX" the position is 2, so the prefix
    // is "R" and the suffix "X".
    if (FindPlaceholder(token, index, position) && token.size() > 2) {
        const size_t p = static_cast<size_t>(position - 1);
        prefix = token.substr(0, p);
        suffix = token.substr(p + 2);
        key = placeholders_[static_cast<size_t>(index)].first;
    }
}

AnsiString TSIMModelFactory::ConvertNetlistTemplate(const TSimModelData& data, TParameterDataList& parameters) const {
    const TPWLibraryComponent& d = *LibraryDevice;
    // A chosen model takes precedence over the placed device's template, which in turn precedes
    // the library device's.
    const AnsiString& source = ModelIndex >= 0 ? data.TemplateText : HasPlacedDevice ? PlacedTemplate : d.SpiceTemplate;
    if (source.empty()) return AnsiString();
    std::vector<AnsiString> lines(1);
    for (size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        if (c == '\r' || c == '\n') {
            // CR LF counts as one break, as does a lone CR or LF.
            if (c == '\r' && i + 1 < source.size() && source[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    AnsiString result;
    for (const AnsiString& line : lines) {
        AnsiString out;
        size_t start = 0;
        while (start <= line.size()) {
            size_t end = line.find(' ', start);
            if (end == AnsiString::npos) end = line.size();
            const AnsiString token = line.substr(start, end - start);
            start = end + 1;
            if (token.empty()) continue;
            AnsiString prefix, suffix, key;
            SplitPlaceholder(token, prefix, suffix, key);
            AnsiString host;
            for (const auto& [placeholder, parameter] : placeholders_)
                if (placeholder == key) host = parameter;
            if (host.empty()) {
                out += token + " ";
                continue;
            }
            // A quoted name keeps its own quotes.
            const AnsiString q = QuoteSpiceName(host);
            // Quotes mark where the name ends when a suffix follows: "%VK" becomes @"COMMENT"K,
            // not @COMMENTK.
            const AnsiString quoted = !q.empty() && q[0] == '"' ? q : "\"" + q + "\"";
            if (!prefix.empty() && suffix.empty()) out += prefix + "@" + q;
            else if (prefix.empty() && !suffix.empty()) out += "@" + quoted + suffix;
            else if (!prefix.empty()) out += prefix + "@" + quoted + suffix;
            else out += "@" + q;
            out += " ";
            // A name already in the list keeps its first value, since AddParameter drops repeats.
            if (!IsImplementationParameter(host)) {
                // PACKAGE is the only name left for the last branch; a new placeholder needs its
                // own case here.
                const AnsiString value = host == "DEVICE-NAME" ? d.Name : host == "DESCRIPTION" ? d.Description : d.Package;
                parameters.AddParameter(host, value);
            }
        }
        result += TrimRight(out) + "\r\n";
    }
    return TrimRight(result);
}
