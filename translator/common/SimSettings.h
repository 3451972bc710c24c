// The simulation settings of a project: the eleven analyses, the netlist
// information they are checked and written against, the global parameters
// and the header values, persisted as the parameter string the host project
// keeps in its option set "QelSimNetlist".
#pragma once

#include <memory>

#include "SimAnalyses.h"
#include "SpiceOptions.h"

struct IProject;
class TStrings;

// What the netlister knows about the design: names compared ignoring case.
struct TNetlistInfo {
    std::vector<AnsiString> Sources;
    std::vector<AnsiString> Devices;
    std::vector<AnsiString> Nodes;
    std::vector<AnsiString> SignalGroup1, SignalGroup2, SignalGroup3;
    // Nothing sets these yet; the transient defaults treat -1 as 1 MHz.
    double LowestFrequency = -1;
    double HighestFrequency = -1;

    // Whether the name is among the sources, the nodes (ASCII case ignored).
    bool IsSource(const AnsiString& name) const;
    bool IsNode(const AnsiString& name) const;
};

struct TGlobalParameter {
    AnsiString Name;
    AnsiString Value;
};

// The global parameters in order; names may repeat.
class TGlobalParameterList : public std::vector<TGlobalParameter> {
public:
    using std::vector<TGlobalParameter>::vector;
    void Add(const AnsiString& name, const AnsiString& value) { push_back({name, value}); }
    // The last parameter of that name (ASCII case ignored), or none.
    const TGlobalParameter* FindByName(const AnsiString& name) const;
    // The target becomes a copy of this list.
    void CopyTo(TGlobalParameterList& target) const { target.assign(begin(), end()); }
    // ".PARAM <name>=<value>" for each, whatever the variant.
    void WriteSpice(int variant, std::vector<AnsiString>& lines) const;
};

// What the settings belong to: it hands out the host project whose older
// ".cfg" file the settings read once.
class TOutputSettingsOwner {
public:
    virtual ~TOutputSettingsOwner() = default;
    virtual IProject* GetProject() = 0;
};

class TBaseQelSimNetlistSettings {
public:
    explicit TBaseQelSimNetlistSettings(TOutputSettingsOwner* owner = nullptr);
    ~TBaseQelSimNetlistSettings();
    TBaseQelSimNetlistSettings(const TBaseQelSimNetlistSettings&) = delete;
    TBaseQelSimNetlistSettings& operator=(const TBaseQelSimNetlistSettings&) = delete;

    // Every analysis to its defaults and the header values to theirs.
    void SetDefaults();

    // The SPICE control text for the variant: plot lines, the options, the
    // lines of every enabled analysis (the sweep and Monte Carlo lines
    // between ".CONTROL" and ".ENDC") and the global parameters.
    void WriteSpiceControl(int variant, TSimLines& lines);
    // "*PLOT <word> -1 1" with the selected signals, a line whenever they
    // pass 60 characters; without signals the first netlist node.
    void WritePlotLines(const AnsiString& word, TSimLines& lines) const;

    AnsiString SaveToParameterString() const;
    // Every analysis in its ini form, in the order of the parameter string.
    void SaveToIni(TCustomIniFile& ini) const;
    // Keys of another record leave the object untouched. A number that does
    // not convert stops the load, keeping what was read, reports "Error
    // loading simulation setup parameters" and answers false.
    bool LoadFromParameterString(const AnsiString& text);
    // Lines becomes the one saved parameter string.
    void SaveToStrings(TStrings& lines) const;
    // Every line that holds a "Record" pair is loaded, in order.
    void LoadFromStrings(const TStrings& lines);

    // The owner's project file with the extension ".cfg"; empty without an
    // owner or project.
    AnsiString GetOldConfigFileName() const;
    bool OldConfigExists() const;
    // Every field from an older settings file (absent keys give their
    // defaults); OldCfgLoaded is then set.
    void LoadFromOldConfig(const AnsiString& fileName);
    void LoadFromOldConfig() { LoadFromOldConfig(GetOldConfigFileName()); }

    // "Error: <msg>", with " in <analysis>" when a name is given; into the
    // list when there is one, else reported.
    void AddError(std::vector<AnsiString>* errors, const AnsiString& message,
                  const AnsiString& analysis);
    // To the host's message service when it takes messages, else an error
    // box; the text is also kept in LastError.
    void ReportError(const AnsiString& text);

    TOutputSettingsOwner* Owner = nullptr;
    TSpiceOptions Options;
    TNetlistInfo NetlistInfo;
    TGlobalParameterList GlobalParameters;
    std::vector<AnsiString> Variables;
    int32_t SheetsToNetlist = 1;
    int32_t NetlistType = 1;
    int32_t AnalysesDataSavedIndex = 2;
    bool KeepLastSetup = true;
    bool OldCfgLoaded = false;
    AnsiString LastError;

    TOperatingPointAnalysis OperatingPoint;
    TPOPAnalysis PeriodicOperatingPoint;
    TTransientAnalysis Transient;
    TACAnalysis AC;
    TNoiseAnalysis Noise;
    TParameterSweepAnalysis ParameterSweep;
    TDCSweepAnalysis DCSweep;
    TTemperatureSweepAnalysis TemperatureSweep;
    TTransferFunctionAnalysis TransferFunction;
    TPoleZeroAnalysis PoleZero;
    TMonteCarloAnalysis MonteCarlo;

    // In creation order.
    std::vector<TAnalysis*> Analyses();
    // The order of the parameter string and of SetDefaults.
    std::vector<TAnalysis*> SaveOrder() const;
};

// The ini routines of the simulation settings: one current ini file for the
// whole library (empty until set), written at once. Section and key names
// are cut to 255 characters.
void IniSetFileName(const AnsiString& fileName);
AnsiString IniGetFileName();
// At most 256 characters; the default when the key is absent.
AnsiString IniReadString(const AnsiString& section, const AnsiString& key, const AnsiString& def);
// The default when the key is absent, empty or not a number.
int32_t IniReadInteger(const AnsiString& section, const AnsiString& key, int32_t def);
uint8_t IniReadByte(const AnsiString& section, const AnsiString& key, uint8_t def);
double IniReadFloat(const AnsiString& section, const AnsiString& key, double def);
// The default when absent or empty, else whether the text holds "TRUE" in
// any case.
bool IniReadBool(const AnsiString& section, const AnsiString& key, bool def);
bool IniDeleteKey(const AnsiString& section, const AnsiString& key);
// False when no file is set or it cannot be written.
bool IniWriteString(const AnsiString& section, const AnsiString& key, const AnsiString& value);
bool IniWriteInteger(const AnsiString& section, const AnsiString& key, int32_t value);
bool IniWriteBool(const AnsiString& section, const AnsiString& key, bool value);
// Up to 15 significant digits.
bool IniWriteFloat(const AnsiString& section, const AnsiString& key, double value);
