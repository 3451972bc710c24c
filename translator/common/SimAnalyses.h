// The simulation-settings model: the eleven SPICE analyses a project runs,
// each with its defaults, its SPICE control lines for a SPICE variant and its
// keys in the settings' parameter string. They belong to one settings object
// (SimSettings.h), which owns them and supplies the netlist information.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "WinStrings.h"

// Forward declarations are enough here because the header uses these types only through pointers
// and references. A source file that calls into them needs their full headers.
class TParameterList;
class TCustomIniFile;
class TBaseQelSimNetlistSettings;

using TSimLines = std::vector<AnsiString>;

// A value in the settings that converts to a number neither with "." nor
// with ",".
class ESimConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Four significant digits; fixed notation from 0.0001 up to 9999, else
// mantissa "E" exponent ("5E-6", "1.235E4"); always "." as separator.
AnsiString FormatSimFloat(double value);
// Up to 15 significant digits in general notation ("1E-14", "0.0001").
AnsiString FormatSimFloatFull(double value);
// Reads a number written with "." or ","; anything else raises ESimConvertError.
double StrToFloatEitherSeparator(const AnsiString& text);

// The ini form writes these as LIN, OCT and DEC through a helper that treats every value other
// than Oct and Dec as LIN, so a new sweep type needs its own case there.
enum class TSweepType : uint8_t { Lin = 0, Oct = 1, Dec = 2 };
enum class TFreqDomain : uint8_t { S = 0, Z = 1 };
// The numbers index the text table in TPoleZeroAnalysis::SaveToIni: 0 gives VOL and 1 gives CUR.
// Renumbering or adding a value means changing that table too.
enum class TPZTfType : uint8_t { Vol = 0, Cur = 1 };
// Also an index into a table in TPoleZeroAnalysis::SaveToIni, so order and numbering must match
// POL, ZER, PZ.
enum class TPZAnalType : uint8_t { Pol = 0, Zer = 1, PZ = 2 };
// The numbers index the GAUSS, WORST, UNIFORM table in TMonteCarloAnalysis::SaveToIni, so both
// must change together.
enum class TMCDistribution : uint8_t { Gauss = 0, Worst = 1, Uniform = 2 };

// The device a swept name stands for: "R1[R]" is R1; "X1[Position]" is
// X1A when the netlist has that device.
AnsiString ResolveSweepVariable(const TBaseQelSimNetlistSettings& settings, const AnsiString& name);

// "@" before a device signal such as "Q1[ib]"; other names unchanged.
AnsiString ToSpiceSignal(const AnsiString& name);

// Common base of the analyses. Callers use the public WriteSpice, which applies the enabled and
// variant conditions, while each derived class supplies its own lines through DoWriteSpice.
// Validate is a separate step that the caller makes; it reports problems but changes none of the
// fields. Copying is disabled, so an object keeps its identity and its link to one settings
// object.
class TAnalysis {
public:
    TAnalysis(TBaseQelSimNetlistSettings* settings, uint8_t kind, uint8_t variants);
    // Virtual, so that an owner can delete any kind of analysis through a TAnalysis pointer.
    virtual ~TAnalysis() = default;
    TAnalysis(const TAnalysis&) = delete;
    TAnalysis& operator=(const TAnalysis&) = delete;

    // Loading skips absent keys, so values set here survive a later load that does not mention
    // them. Call this before LoadFromParameters, not after, or the loaded values are overwritten.
    virtual void SetDefaults() = 0;
    // Appends nothing unless enabled and the variant is supported.
    void WriteSpice(int variant, TSimLines& lines);
    virtual void SaveToParameters(TParameterList& params) const = 0;
    // Absent keys leave the fields as they are.
    virtual void LoadFromParameters(const TParameterList& params) = 0;
    // The Enabled flag in "Analyses Setup" and the kind's own section.
    virtual void SaveToIni(TCustomIniFile& ini) const = 0;
    virtual AnsiString GetName() const = 0;
    // Not pure, so a kind overrides it only when the base result does not fit; in this header
    // TACAnalysis is the one that does.
    virtual uint16_t GetVariantFlags(int variant) const;
    // True when nothing is wrong; else the first problem goes to the owner's
    // AddError. Disabled analyses and unsupported variants pass.
    virtual bool Validate(int variant, std::vector<AnsiString>* errors);

    // The Validate overrides ask this before looking at any value, so settings that a variant
    // cannot run do not block it.
    bool SupportsVariant(int variant) const;

    // Non-owning link back to the owner. The checks dereference it without a null test to reach
    // the netlist lists and AddError, so it must be set and must outlive the analysis.
    TBaseQelSimNetlistSettings* Settings;
    // Off until defaults or loaded parameters turn it on. Most checks are skipped while it is
    // false, but the transient analysis still checks its default counts.
    bool Enabled = false;
    uint8_t Kind;
    uint8_t Variants;

protected:
    // Protected so that outside code has to go through WriteSpice and cannot skip its conditions.
    // An override therefore deals only with the content of its lines.
    virtual void DoWriteSpice(int variant, TSimLines& lines) = 0;
};

// Has no settings beyond Enabled, so it keeps the base Validate, which accepts everything.
class TOperatingPointAnalysis : public TAnalysis {
public:
    explicit TOperatingPointAnalysis(TBaseQelSimNetlistSettings* s);
    void SetDefaults() override;
    void SaveToParameters(TParameterList& params) const override;
    void LoadFromParameters(const TParameterList& params) override;
    void SaveToIni(TCustomIniFile& ini) const override;
    AnsiString GetName() const override { return "Operating Point Analysis"; }
protected:
    void DoWriteSpice(int variant, TSimLines& lines) override;
};

// Keeps the base Validate, so none of the values below is range-checked there.
class TPOPAnalysis : public TAnalysis {
public:
    explicit TPOPAnalysis(TBaseQelSimNetlistSettings* s);
    void SetDefaults() override;
    void SaveToParameters(TParameterList& params) const override;
    void LoadFromParameters(const TParameterList& params) override;
    void SaveToIni(TCustomIniFile& ini) const override;
    AnsiString GetName() const override { return "Periodic Operating Point Analysis"; }

    AnsiString TriggerCondition;
    // Saved to the ini with up to 15 significant digits, as is Convergence, where most other
    // analyses round to four.
    double MaxPeriod = 0;
    bool ShowProgress = false;
    int32_t MaxIterations = 0;
    double Convergence = 0;
    bool UseTransientSnapshot = false;
    int32_t OutputCycles = 0;
    int32_t CyclesBeforeLaunch = 0;
protected:
    void DoWriteSpice(int variant, TSimLines& lines) override;
};

// Works in one of two modes chosen by AlwaysSetDefaults: with the flag on, Validate does not look
// at the times at all; with it off, the times entered by the user must form a consistent range.
class TTransientAnalysis : public TAnalysis {
public:
    bool Validate(int variant, std::vector<AnsiString>* errors) override;
    explicit TTransientAnalysis(TBaseQelSimNetlistSettings* s);
    void SetDefaults() override;
    void SaveToParameters(TParameterList& params) const override;
    void LoadFromParameters(const TParameterList& params) override;
    void SaveToIni(TCustomIniFile& ini) const override;
    AnsiString GetName() const override { return "Transient Analysis"; }

    // Times from the frequencies; a frequency that is not positive counts
    // as 1 MHz, so unset netlist frequencies never give negative times.
    void ApplyDefaults(double lowestFrequency, double highestFrequency);
    void ApplyNetlistDefaults();

    // While true, Validate passes at once, whatever the times and counts hold. The ini keeps this
    // flag in "Analyses Setup" beside the Enabled flags, not in the transient section.
    bool AlwaysSetDefaults = true;
    // This and DefaultPointsPerCycle must be at least 1 whenever AlwaysSetDefaults is off, even if
    // the analysis itself is disabled.
    int32_t DefaultCycles = 0;
    int32_t DefaultPointsPerCycle = 0;
    // When checked, StartTime may be zero but not negative, StopTime must be later, and both steps
    // must be above zero and no longer than StopTime - StartTime. With a start of 0 and a stop of
    // 5E-6, a step of 2E-8 passes and one of 6E-6 is refused.
    double StartTime = 0, StopTime = 0, StepTime = 0, MaxStepTime = 0;
    bool UseInitialConditions = false;
    bool FourierAnalysis = false;
    // With Fourier analysis on, one full period must fit into StopTime, so 1E6 Hz needs a StopTime
    // of at least 1E-6.
    double FourierFundFreq = 0;
    int32_t FourierNumHarmonics = 0;
    double Fast = 0, RtnStep = 0, RtnStart = 0, RtnStop = 0;
protected:
    void DoWriteSpice(int variant, TSimLines& lines) override;
private:
    AnsiString FourierOutputs() const;
};

class TACAnalysis : public TAnalysis {
public:
    bool Validate(int variant, std::vector<AnsiString>* errors) override;
    explicit TACAnalysis(TBaseQelSimNetlistSettings* s);
    void SetDefaults() override;
    void SaveToParameters(TParameterList& params) const override;
    void LoadFromParameters(const TParameterList& params) override;
    void SaveToIni(TCustomIniFile& ini) const override;
    AnsiString GetName() const override { return "AC Small Signal Analysis"; }
    // Overrides the base result because AC carries its own flags for a variant.
    uint16_t GetVariantFlags(int variant) const override;

    TSweepType SweepType = TSweepType::Lin;
    // Must satisfy 0 < StartFrequency < StopFrequency when the analysis is enabled.
    double StartFrequency = 0, StopFrequency = 0;
    // Three is the smallest count that passes Validate.
    int32_t TestPoints = 0;
    TFreqDomain FreqDomain = TFreqDomain::S;
protected:
    void DoWriteSpice(int variant, TSimLines& lines) override;
};

class TNoiseAnalysis : public TAnalysis {
public:
    bool Validate(int variant, std::vector<AnsiString>* errors) override;
    explicit TNoiseAnalysis(TBaseQelSimNetlistSettings* s);
    void SetDefaults() override;
    void SaveToParameters(TParameterList& params) const override;
    void LoadFromParameters(const TParameterList& params) override;
    void SaveToIni(TCustomIniFile& ini) const override;
    AnsiString GetName() const override { return "Noise Analysis"; }

    // Source must name a source of the netlist and Output must not be empty. Output and Reference
    // must differ by more than letter case.
    AnsiString Source, Output, Reference;
    double Start = 0, Stop = 0;
    int32_t TestPoints = 0;
    // Zero is a valid setting here, unlike TestPoints, which must be at least three.
    int32_t PointsPerSummary = 0;
    TSweepType SweepType = TSweepType::Lin;
protected:
    void DoWriteSpice(int variant, TSimLines& lines) override;
};

class TParameterSweepAnalysis : public TAnalysis {
public:
    bool Validate(int variant, std::vector<AnsiString>* errors) override;
    explicit TParameterSweepAnalysis(TBaseQelSimNetlistSettings* s);
    void SetDefaults() override;
    void SaveToParameters(TParameterList& params) const override;
    void LoadFromParameters(const TParameterList& params) override;
    void SaveToIni(TCustomIniFile& ini) const override;
    AnsiString GetName() const override { return "Parameter Sweep"; }

    // Either a device, possibly with a bracketed property as in "R1[R]", or the name of a global
    // parameter; Validate accepts both.
    AnsiString Parameter1;
    // A sweep may run downwards, but the step must carry the matching sign: from 10 to 0 needs a
    // negative step such as -1.
    double Start1 = 0, Stop1 = 0, Step1 = 0;
    bool SweepType1 = false;  // relative
    // Decides whether Validate looks at the second variable. SaveToIni writes the second group
    // either way, so its values are kept while it is off.
    bool SecondaryEnabled = false;
    AnsiString Parameter2;
    double Start2 = 0, Stop2 = 0, Step2 = 0;
    bool SweepType2 = false;
protected:
    void DoWriteSpice(int variant, TSimLines& lines) override;
};

class TDCSweepAnalysis : public TAnalysis {
public:
    bool Validate(int variant, std::vector<AnsiString>* errors) override;
    explicit TDCSweepAnalysis(TBaseQelSimNetlistSettings* s);
    void SetDefaults() override;
    void SaveToParameters(TParameterList& params) const override;
    void LoadFromParameters(const TParameterList& params) override;
    void SaveToIni(TCustomIniFile& ini) const override;
    AnsiString GetName() const override { return "DC Sweep Analysis"; }

    // A source of the netlist or the special name "Option[TEMP]", compared without regard to case.
    AnsiString PrimarySource;
    double PrimaryStart = 0, PrimaryStop = 0, PrimaryStep = 0;
    // While false, the secondary fields are neither checked nor written to the ini.
    bool EnableSecondary = false;
    AnsiString SecondarySource;
    double SecondaryStart = 0, SecondaryStop = 0, SecondaryStep = 0;
protected:
    void DoWriteSpice(int variant, TSimLines& lines) override;
};

class TTemperatureSweepAnalysis : public TAnalysis {
public:
    bool Validate(int variant, std::vector<AnsiString>* errors) override;
    explicit TTemperatureSweepAnalysis(TBaseQelSimNetlistSettings* s);
    void SetDefaults() override;
    void SaveToParameters(TParameterList& params) const override;
    void LoadFromParameters(const TParameterList& params) override;
    void SaveToIni(TCustomIniFile& ini) const override;
    AnsiString GetName() const override { return "Temperature Sweep"; }

    // Follows the signed-step rule of the other sweeps, so cooling from 100 to 0 takes a negative
    // Step.
    double Start = 0, Stop = 0, Step = 0;
protected:
    void DoWriteSpice(int variant, TSimLines& lines) override;
};

class TTransferFunctionAnalysis : public TAnalysis {
public:
    bool Validate(int variant, std::vector<AnsiString>* errors) override;
    explicit TTransferFunctionAnalysis(TBaseQelSimNetlistSettings* s);
    void SetDefaults() override;
    void SaveToParameters(TParameterList& params) const override;
    void LoadFromParameters(const TParameterList& params) override;
    void SaveToIni(TCustomIniFile& ini) const override;
    AnsiString GetName() const override { return "Transfer Function Analysis"; }

    // Source is required, while Reference may be empty, "0" or a node of the netlist.
    AnsiString Source, Reference;
protected:
    void DoWriteSpice(int variant, TSimLines& lines) override;
};

class TPoleZeroAnalysis : public TAnalysis {
public:
    bool Validate(int variant, std::vector<AnsiString>* errors) override;
    explicit TPoleZeroAnalysis(TBaseQelSimNetlistSettings* s);
    void SetDefaults() override;
    void SaveToParameters(TParameterList& params) const override;
    void LoadFromParameters(const TParameterList& params) override;
    void SaveToIni(TCustomIniFile& ini) const override;
    AnsiString GetName() const override { return "Pole-Zero Analysis"; }

    // Each may be empty, "0" or a known node. The ini stores them in this order as Node1 to Node4.
    AnsiString InputNode, InputReference, OutputNode, OutputReference;
    TPZTfType TfType = TPZTfType::Vol;
    TPZAnalType AnalType = TPZAnalType::PZ;
protected:
    void DoWriteSpice(int variant, TSimLines& lines) override;
};

class TMonteCarloAnalysis : public TAnalysis {
public:
    bool Validate(int variant, std::vector<AnsiString>* errors) override;
    explicit TMonteCarloAnalysis(TBaseQelSimNetlistSettings* s);
    void SetDefaults() override;
    void SaveToParameters(TParameterList& params) const override;
    void LoadFromParameters(const TParameterList& params) override;
    void SaveToIni(TCustomIniFile& ini) const override;
    AnsiString GetName() const override { return "Monte Carlo Analysis"; }

    AnsiString GetDeviceParameterSuffix(char letter) const;
    AnsiString GetDeviceTolerance(char letter) const;

    int32_t Seed = 1;
    TMCDistribution DistributionType = TMCDistribution::Uniform;
    int32_t NumberOfRuns = 0;
    // These go to the ini through FormatTolerancePercent and not through the plain number format
    // used for other reals.
    double ResistorTolerance = 0, InductorTolerance = 0, TransistorTolerance = 0,
           CapacitorTolerance = 0, DCSourceTolerance = 0, DigitalTpTolerance = 0;
    // One line per device. The text before the first space or "[" is the device name that Validate
    // looks up; blank entries are dropped on saving.
    std::vector<AnsiString> SpecificTol;
protected:
    void DoWriteSpice(int variant, TSimLines& lines) override;
};
