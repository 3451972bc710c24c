/*
 * Keeps a project's simulation settings in memory, turns them into SPICE control text, and saves
 * them to and loads them from one parameter string. Saving, loading and resetting walk the
 * analyses through the same ordered list, so the three stay in step. A load first decides between
 * the string and the older ".cfg" file beside the project, and the OldCfgLoaded flag carried in
 * the string settles that choice. Errors go either to a caller's list or to the host, with a
 * message box as the last resort.
 */
#include "SimSettings.h"

#include <unordered_map>

#include "Classes.h"
#include "RT_ImportHostServices.h"
#include "RT_Runtime.h"
#include "RT_Workspace.h"
#include "Rt_Param.h"
#include "SysUtils.h"

namespace {

bool SameAscii(const AnsiString& a, const AnsiString& b) { return SameParameterName(a, b); }

// The numbered keys (signals, global parameters) are looked up by an index
// of upper-cased names built once, so that a long list loads in linear time;
// the first pair of a name wins, as in the parameter list.
class TNumberedKeys {
public:
    explicit TNumberedKeys(const TParameterList& p) {
        // emplace does nothing when the key is already present, which is what makes the first of
        // two equal names win.
        for (int32_t i = 0; i < p.Count(); ++i) map_.emplace(Upper(p.Items(i)->Name), p.Items(i)->Value);
    }
    bool Get(const AnsiString& name, AnsiString& value) const {
        auto it = map_.find(Upper(name));
        if (it == map_.end()) return false;
        value = it->second;
        return true;
    }

private:
    static AnsiString Upper(AnsiString s) {
        // Outer blanks and tabs are dropped before the upper-casing, on storing and on lookup
        // alike, so " variable0 " and "VARIABLE0" meet in one entry. A name of blanks only becomes
        // the empty key.
        size_t b = s.find_first_not_of(" \t");
        size_t e = s.find_last_not_of(" \t");
        s = b == AnsiString::npos ? AnsiString() : s.substr(b, e - b + 1);
        for (char& c : s)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        return s;
    }
    std::unordered_map<AnsiString, AnsiString> map_;
};

}  // namespace

bool TNetlistInfo::IsSource(const AnsiString& name) const {
    for (const AnsiString& s : Sources)
        if (SameAscii(s, name)) return true;
    return false;
}

bool TNetlistInfo::IsNode(const AnsiString& name) const {
    for (const AnsiString& n : Nodes)
        if (SameAscii(n, name)) return true;
    return false;
}

const TGlobalParameter* TGlobalParameterList::FindByName(const AnsiString& name) const {
    // Walks backwards so that a later definition overrides an earlier one: after A=1 and A=2 it
    // finds A=2. The pointer refers into the vector, so adding to or clearing the list can
    // invalidate it.
    for (auto it = rbegin(); it != rend(); ++it)
        if (SameAscii(it->Name, name)) return &*it;
    return nullptr;
}

void TGlobalParameterList::WriteSpice(int, std::vector<AnsiString>& lines) const {
    for (const TGlobalParameter& g : *this) lines.push_back(".PARAM " + g.Name + "=" + g.Value);
}

TBaseQelSimNetlistSettings::TBaseQelSimNetlistSettings(TOutputSettingsOwner* owner)
    : Owner(owner),
      OperatingPoint(this), PeriodicOperatingPoint(this), Transient(this), AC(this), Noise(this),
      ParameterSweep(this), DCSweep(this), TemperatureSweep(this), TransferFunction(this), PoleZero(this),
      MonteCarlo(this) {
    // Runs in the body because it calls into the analyses and Options, which are members and must
    // be constructed by then.
    SetDefaults();
}

TBaseQelSimNetlistSettings::~TBaseQelSimNetlistSettings() = default;

std::vector<TAnalysis*> TBaseQelSimNetlistSettings::Analyses() {
    return {&OperatingPoint, &PeriodicOperatingPoint, &Transient, &AC, &Noise, &ParameterSweep,
            &DCSweep, &TemperatureSweep, &TransferFunction, &PoleZero, &MonteCarlo};
}

// Leaves Owner, NetlistInfo and LastError as they are. With OldCfgLoaded back to false the next
// saved string lacks that mark, so loading it turns to the ".cfg" file again if one exists.
void TBaseQelSimNetlistSettings::SetDefaults() {
    Variables.clear();
    SheetsToNetlist = 1;
    NetlistType = 1;
    AnalysesDataSavedIndex = 2;
    KeepLastSetup = true;
    for (TAnalysis* a : SaveOrder())
        a->SetDefaults();
    Options.Reset();
    GlobalParameters.clear();
    OldCfgLoaded = false;
}

void TBaseQelSimNetlistSettings::AddError(std::vector<AnsiString>* errors, const AnsiString& message,
                                          const AnsiString& analysis) {
    AnsiString text = "Error: " + message;
    if (!analysis.empty()) text += " in " + analysis;
    if (errors) errors->push_back(text);
    else ReportError(text);
}

void TBaseQelSimNetlistSettings::ReportError(const AnsiString& text) {
    // Stored before the host is tried, so the text is kept whichever way it is shown.
    LastError = text;
    try {
        ComPtr<IHearthServer> hearth;
        GetHearthServer(hearth);
        ComPtr<IHearthMessageService> service;
        if (hearth)
            service = ComFetch<IHearthMessageService>(
                [&](IHearthMessageService*& out) { return hearth->GetMessageService(out); });
        // Stays 0 when there is no service. Only an active service that accepts the message
        // returns early; every other outcome falls through to the box.
        int32_t active = 0;
        if (service && SUCCEEDED(service->IsActive(active)) && active != 0 &&
            SUCCEEDED(service->AddMessage(AnsiToWide(text))))
            return;
    } catch (...) {
        // A host that fails here still gets the message box.
    }
    ShowErrorMessage(text, "Error");
}

AnsiString TBaseQelSimNetlistSettings::GetOldConfigFileName() const {
    IProject* project = Owner ? Owner->GetProject() : nullptr;
    if (!project) return AnsiString();
    WideString path;
    if (FAILED(project->GetProjectFileName(path)) || path.empty()) return AnsiString();
    // Only the extension changes, so a project "amp.prj" gives "amp.cfg" in the same folder.
    return ChangeFileExt(WideToAnsi(path), ".cfg");
}

bool TBaseQelSimNetlistSettings::OldConfigExists() const {
    const AnsiString name = GetOldConfigFileName();
    return !name.empty() && Host_VFSFileExists(name);
}

void TBaseQelSimNetlistSettings::SaveToStrings(TStrings& lines) const {
    lines.Clear();
    lines.Add(SaveToParameterString());
}

void TBaseQelSimNetlistSettings::LoadFromStrings(const TStrings& lines) {
    for (int32_t i = 0; i < lines.Count(); ++i) {
        const AnsiString line = lines[i];
        AnsiString record;
        // Lines without a "Record" pair are skipped. The result of each load is not looked at, so
        // a line that reports a conversion error does not keep later lines from loading, and a
        // later line overwrites the single values of an earlier one.
        if (GetParameterFromString(line.c_str(), "Record", record)) LoadFromParameterString(line);
    }
}

void TBaseQelSimNetlistSettings::WritePlotLines(const AnsiString& word, TSimLines& lines) const {
    const AnsiString head = "*PLOT " + word + " -1 1";
    if (Variables.empty()) {
        // With neither chosen signals nor nodes no plot line is written at all.
        if (!NetlistInfo.Nodes.empty()) lines.push_back(head + " A=" + ToSpiceSignal(NetlistInfo.Nodes.front()));
        return;
    }
    AnsiString text;
    for (const AnsiString& v : Variables) {
        text += " A=" + ToSpiceSignal(v);
        if (text.size() > 255) text.resize(255);
        // Tested after the append, so a line ends with the signal that passes the limit: pieces of
        // 25 characters add up to 25, 50, 75, and the third one closes the line. At most 60
        // characters are carried over, so the cut to 255 is reached only through a single very
        // long name.
        if (text.size() > 60) {
            lines.push_back(head + text);
            text.clear();
        }
    }
    if (!text.empty()) lines.push_back(head + text);
}

void TBaseQelSimNetlistSettings::WriteSpiceControl(int variant, TSimLines& lines) {
    lines.clear();
    const std::pair<TAnalysis*, const char*> plots[] = {
        {&AC, "AC"}, {&DCSweep, "DC"}, {&Transient, "TRAN"}, {&Noise, "NOISE"}, {&TransferFunction, "TF"},
        {&PoleZero, "PZ"}, {&OperatingPoint, "OP"}, {&PeriodicOperatingPoint, "POP"}};
    // Enabled and the variant are tested here because WritePlotLines knows only the word, not the
    // analysis.
    for (const auto& [analysis, word] : plots)
        if (analysis->Enabled && analysis->SupportsVariant(variant)) WritePlotLines(word, lines);
    lines.push_back("");
    if (!KeepLastSetup) lines.push_back(".OPTION KeepLastSetup=False");
    Options.WriteSpice(variant, lines);
    lines.push_back("*Selected Circuit Analyses:");
    // The casts give the braced list one element type; without them the loop could not deduce it
    // from the different analysis classes.
    for (TAnalysis* a : {static_cast<TAnalysis*>(&PeriodicOperatingPoint), static_cast<TAnalysis*>(&DCSweep),
                         static_cast<TAnalysis*>(&AC), static_cast<TAnalysis*>(&Transient),
                         static_cast<TAnalysis*>(&TransferFunction), static_cast<TAnalysis*>(&PoleZero),
                         static_cast<TAnalysis*>(&Noise), static_cast<TAnalysis*>(&OperatingPoint)})
        a->WriteSpice(variant, lines);
    // One enabled member of the three is enough to open the block, and all three are then asked to
    // write into it.
    if (ParameterSweep.Enabled || TemperatureSweep.Enabled || MonteCarlo.Enabled) {
        lines.push_back(".CONTROL");
        ParameterSweep.WriteSpice(variant, lines);
        TemperatureSweep.WriteSpice(variant, lines);
        MonteCarlo.WriteSpice(variant, lines);
        lines.push_back(".ENDC");
    }
    if (!GlobalParameters.empty()) {
        lines.push_back("");
        lines.push_back("*Global Parameters:");
        GlobalParameters.WriteSpice(variant, lines);
    }
}

std::vector<TAnalysis*> TBaseQelSimNetlistSettings::SaveOrder() const {
    // The const is cast away so that one list serves both the const savers and the loaders that
    // change the analyses. Const callers should take the pointers as const TAnalysis*, as the
    // savers here do.
    auto* self = const_cast<TBaseQelSimNetlistSettings*>(this);
    return {&self->DCSweep, &self->AC, &self->Transient, &self->TransferFunction, &self->PoleZero,
            &self->Noise, &self->OperatingPoint, &self->PeriodicOperatingPoint, &self->ParameterSweep,
            &self->TemperatureSweep, &self->MonteCarlo};
}

AnsiString TBaseQelSimNetlistSettings::SaveToParameterString() const {
    TParameterList p;
    p.AddParameter("Record", "QelSimNetlistView");
    p.AddParameter("SheetsToNetlist", std::to_string(SheetsToNetlist));
    p.AddParameter("NetlistType", std::to_string(NetlistType));
    // Numbered without gaps: the reader stops at the first missing number,
    // so an empty entry must not hide the ones after it.
    int index = 0;
    // The index moves on only for stored names: "A", "", "B" become Variable0=A and Variable1=B.
    for (const AnsiString& v : Variables)
        if (!v.empty()) p.AddParameter("Variable" + std::to_string(index++), EncodeParameterEscapes(v));
    p.AddParameter("AnalysesDataSavedIndex", std::to_string(AnalysesDataSavedIndex));
    p.AddParameter("SimView_KeepLastSetup", KeepLastSetup ? "True" : "False");
    for (const TAnalysis* a : SaveOrder()) a->SaveToParameters(p);
    Options.SaveToParameters(p);
    for (size_t i = 0; i < GlobalParameters.size(); ++i) {
        // Name and value share the index i, which ties them together on loading and lets repeated
        // names survive.
        p.AddParameter("ParamName" + std::to_string(i), EncodeParameterEscapes(GlobalParameters[i].Name));
        AnsiString v = GlobalParameters[i].Value;
        p.AddParameter("ParamValue" + std::to_string(i), v.empty() ? AnsiString(" ") : EncodeParameterEscapes(v));
    }
    if (OldCfgLoaded) p.AddParameter("OldCfgLoaded", "True");
    return p.GetState_ToString();
}

void TBaseQelSimNetlistSettings::SaveToIni(TCustomIniFile& ini) const {
    for (const TAnalysis* a : SaveOrder()) a->SaveToIni(ini);
}

bool TBaseQelSimNetlistSettings::LoadFromParameterString(const AnsiString& text) {
    TParameterList p;
    p.SetState_FromString(text);
    bool oldLoaded = false;
    p.GetState_ParameterAsBoolean("OldCfgLoaded", oldLoaded);
    // An older file wins over the string until the string carries the mark. LoadFromOldConfig sets
    // OldCfgLoaded, the next save writes it, and from then on the string is read instead.
    if (!oldLoaded && OldConfigExists()) {
        LoadFromOldConfig();
        return true;
    }
    AnsiString record;
    // A foreign record counts as nothing to do, not as a failure, hence true.
    if (!p.GetState_ParameterAsString("Record", record) || !SameAscii(record, "QelSimNetlistView")) return true;
    OldCfgLoaded = oldLoaded;
    const TNumberedKeys keys(p);
    try {
        p.GetState_ParameterAsInteger("SheetsToNetlist", SheetsToNetlist);
        p.GetState_ParameterAsInteger("NetlistType", NetlistType);
        for (int i = 0;; ++i) {
            AnsiString v;
            if (!keys.Get("Variable" + std::to_string(i), v)) break;
            if (!v.empty()) Variables.push_back(DecodeParameterEscapes(v));
        }
        p.GetState_ParameterAsInteger("AnalysesDataSavedIndex", AnalysesDataSavedIndex);
        p.GetState_ParameterAsBoolean("SimView_KeepLastSetup", KeepLastSetup);
        for (TAnalysis* a : SaveOrder()) a->LoadFromParameters(p);
        Options.LoadFromParameters(p);
        // The current list is replaced only when the string holds a first name; otherwise it
        // stays.
        if (p.FindParameter("ParamName0")) {
            GlobalParameters.clear();
            for (int i = 0;; ++i) {
                AnsiString name, value;
                if (!keys.Get("ParamName" + std::to_string(i), name)) break;
                // The result is ignored on purpose of the pairing: a name without its value is
                // still added, with an empty value.
                keys.Get("ParamValue" + std::to_string(i), value);
                GlobalParameters.push_back({DecodeParameterEscapes(name), DecodeParameterEscapes(value)});
            }
        }
    } catch (const ESimConvertError&) {
        ReportError("Error loading simulation setup parameters");
        return false;
    }
    return true;
}
