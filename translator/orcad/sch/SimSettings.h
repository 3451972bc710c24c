// The simulation settings of a project: the eleven analyses, the netlist
// information they are checked and written against, the global parameters
// and the header values, persisted as the parameter string the host project
// keeps in its option set "QelSimNetlist".
#pragma once

#include <memory>

#include "SimAnalyses.h"

// What the netlister knows about the design: names compared ignoring case.
struct TNetlistInfo {
    std::vector<AnsiString> Sources;
    std::vector<AnsiString> Devices;
    std::vector<AnsiString> Nodes;
    std::vector<AnsiString> SignalGroup1, SignalGroup2, SignalGroup3;
    // Nothing sets these yet; the transient defaults treat -1 as 1 MHz.
    double LowestFrequency = -1;
    double HighestFrequency = -1;
};

struct TGlobalParameter {
    AnsiString Name;
    AnsiString Value;
};

class TBaseQelSimNetlistSettings {
public:
    TBaseQelSimNetlistSettings();
    ~TBaseQelSimNetlistSettings();
    TBaseQelSimNetlistSettings(const TBaseQelSimNetlistSettings&) = delete;
    TBaseQelSimNetlistSettings& operator=(const TBaseQelSimNetlistSettings&) = delete;

    // Every analysis to its defaults and the header values to theirs.
    void SetDefaults();

    // The SPICE lines of every enabled analysis for the variant; the sweep
    // and Monte Carlo lines stand between ".CONTROL" and ".ENDC".
    void WriteSpice(int variant, TSimLines& lines);
    // "*PLOT <word> -1 1" with the selected signals, a line whenever they
    // pass 60 characters; without signals the first netlist node.
    void WritePlotLines(const AnsiString& word, TSimLines& lines) const;

    AnsiString SaveToParameterString() const;
    // Every analysis in its ini form, in the order of the parameter string.
    void SaveToIni(TCustomIniFile& ini) const;
    // Keys of another record leave the object untouched. A number that does
    // not convert stops the load, keeping what was read, and answers false
    // with the message in LastError.
    bool LoadFromParameterString(const AnsiString& text);

    // "Error: <msg>" without an analysis name, else "<analysis>: <msg>".
    void AddError(std::vector<AnsiString>* errors, const AnsiString& message,
                  const AnsiString& analysis);

    TNetlistInfo NetlistInfo;
    std::vector<TGlobalParameter> GlobalParameters;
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
