// The PSpice simulation profiles of a Capture design: the Capture project
// file beside the design names them, and the ones that can be combined
// become the host project's simulation settings (the option set
// "QelSimNetlist", item "OutputConfigurationParameter1"), together with the
// global parameters of the design's "PARAM" parts.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "RT_Importer.h"
#include "SimSettings.h"

struct IProject;

// One node of a Capture project file: "(" name values and children ")".
struct TOrcadFileField {
    AnsiString Name;
    std::vector<AnsiString> Values;
    std::vector<std::unique_ptr<TOrcadFileField>> Children;
};

class TOrcadProject {
public:
    explicit TOrcadProject(const AnsiString& fileName) : FileName(fileName) {}
    // Frees the tree without recursion, however deep it is.
    ~TOrcadProject();
    TOrcadProject(const TOrcadProject&) = delete;
    TOrcadProject& operator=(const TOrcadProject&) = delete;
    // True when the file reads and its root node is "ExpressProject".
    bool Load();
    // The same from a text in memory.
    bool LoadFromText(const AnsiString& text);
    // The profile paths of the "Simulation Profiles" folders of every
    // "PSpice Resources" folder and the active profile's path (the last
    // named wins); relative paths are made whole against the project's
    // folder.
    void GetProfiles(AnsiString& activeProfile, std::vector<AnsiString>& profiles) const;

    AnsiString FileName;
    std::unique_ptr<TOrcadFileField> Root;

private:
    void FreeTree();
};

// One analysis section of a profile: its number, enabled flag, the integers
// of its first body line and its texts in order.
struct TProfileAnalysis {
    bool Present = false;
    bool Enabled = false;
    std::vector<int32_t> Integers;
    std::vector<AnsiString> Texts;
    // T1, T2, ... (1-based); empty when the section has fewer.
    AnsiString T(size_t n) const { return n >= 1 && n <= Texts.size() ? Texts[n - 1] : AnsiString(); }
    int32_t I(size_t n) const { return n < Integers.size() ? Integers[n] : 0; }
};

class TPSpiceSimulationProfile {
public:
    TPSpiceSimulationProfile(const AnsiString& fileName, ILogSection* log);
    // False, with an error line, when the file is missing, empty, of another
    // version or has a section that cannot be read; a section of another
    // name drops the profile without a line.
    bool Load();

    static constexpr int cAnalysisCount = 16;

    AnsiString FileName;
    ComPtr<ILogSection> Log;
    bool IsActive = false;
    bool Selected = false;
    // Set when another selected profile's parametric or Monte Carlo
    // section is taken in place of this one's.
    bool DropParametric = false;
    bool DropMonteCarlo = false;
    int32_t Setting1 = 0, Setting2 = 0;
    AnsiString ProfileName, ProfileFile, DesignFile, ProjectFile, NetlistFile, RootSchematics, DataFile, OutFile;
    std::array<TProfileAnalysis, cAnalysisCount> Analyses;
    // The named option texts of the options section, upper-case name to text.
    std::vector<std::pair<AnsiString, AnsiString>> OptionTexts;
    // The option texts of other names, as written (name without its dot).
    std::vector<std::pair<AnsiString, AnsiString>> OtherOptionTexts;
    // The first token of the options section's flag line, past the sixteen
    // flags, that is not a number (empty when every token is one).
    AnsiString FlagsNotRead;

    const TProfileAnalysis& Analysis(int number) const { return Analyses[static_cast<size_t>(number)]; }
    TProfileAnalysis& Analysis(int number) { return Analyses[static_cast<size_t>(number)]; }
    bool Enabled(int number) const { return Analysis(number).Present && Analysis(number).Enabled; }

private:
    bool ReadLines(const std::vector<AnsiString>& lines);
    void Error(const AnsiString& text) const;
};

// Maps one profile onto the settings; its problems are errors of its log.
void ApplyProfile(const TPSpiceSimulationProfile& profile, TBaseQelSimNetlistSettings& settings);

class TPSpiceSimulationProfileImportManager {
public:
    TPSpiceSimulationProfileImportManager(const AnsiString& designFileName, ILogSection* log, int progressAmount,
                                          IHandler_Status* status, IProject* project);
    ~TPSpiceSimulationProfileImportManager();

    void AddGlobalParameter(const AnsiString& name, const AnsiString& value);
    // The whole import; problems are logged, nothing is returned. The host
    // project is written only at the very end, and only when everything
    // before went through.
    void Import();

    AnsiString DesignFileName;
    ComPtr<IProject> Project;
    ComPtr<IHandler_Status> Status;
    int ProgressAmount;
    ComPtr<ILogSection> Log;
    AnsiString ProjectFileName;
    TGlobalParameterList GlobalParameters;

private:
    void DoImport();
    void Reconcile(std::vector<std::unique_ptr<TPSpiceSimulationProfile>>& profiles);
    void Error(const AnsiString& text) const;
};
