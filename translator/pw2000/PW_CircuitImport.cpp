// The circuit side of an import run: the text circuit's header, the
// simulation settings file, the netlist options of the project and the
// order in which the sheets are built.
#include <algorithm>

#include "IniFiles.h"
#include "PW_Circuit.h"
#include "PW_DataModel.h"
#include "PW_Library.h"
#include "SpiceOptions.h"
#include "PW_Types.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Workspace.h"
#include "SimSettings.h"
#include "SysUtils.h"
#include "WinFiles.h"

namespace {

// Reads one line and splits it. An invalid line gives an empty list but has still been consumed,
// so the following reads stay in step with the file.
std::vector<AnsiString> HeaderFields(TTextFileReader& reader) {
    AnsiString line;
    reader.ReadLine(line);
    return IsValidLine(line) ? LineFields(line) : std::vector<AnsiString>();
}

// A missing field gives the invalid marker, so short or empty lines need no separate test.
// FieldFloat does the same for real numbers.
int32_t FieldInt(const std::vector<AnsiString>& f, size_t i) { return i < f.size() ? TextToInteger(f[i]) : cInvalidInteger; }
double FieldFloat(const std::vector<AnsiString>& f, size_t i) { return i < f.size() ? TextToFloat(f[i]) : cInvalidFloat; }

// Bits count from 0 at the low end, so Bit(0x18, 3) and Bit(0x18, 4) are true and Bit(0x18, 5) is
// false.
bool Bit(int64_t value, int bit) { return ((value >> bit) & 1) != 0; }

}  // namespace

// Reads the header strictly by line position; the skipped lines are part of the layout, so one
// read more or less would shift everything after it. Which optional lines exist depends on the
// format version and on the level found on the way. Values that ReadSimulationSetup needs later,
// such as GearOrder, DVCC, DVDD and SpiceReferenceNode, are stored here, so the header has to be
// read before the circuit.
uint8_t TPlexwrighterDataModel::ReadCircuitHeader() {
    if (!CircuitReader) return 53;
    TTextFileReader& r = *CircuitReader;
    AnsiString line;
    r.SkipLines(1);
    r.ReadLine(line);
    const std::vector<AnsiString> version = IsValidLine(line) ? LineFields(line) : std::vector<AnsiString>();
    CircuitFormatVersion = FieldFloat(version, 0);
    if (version.size() > 1) {
        ErrorDetailText = line;
        ErrorDetailNumber = r.LineNumber;
    }
    // Versions above 5.51 carry a line whose second field is the number of probes. A probe takes
    // three lines, its name and two that are skipped, so two probes take six. The loop also stops
    // at the end of the file, which keeps a damaged count from running on.
    if (CircuitFormatVersion > 5.51) {
        const int32_t probes = FieldInt(HeaderFields(r), 1);
        if (probes > 0) {
            ProbeVariables.clear();
            for (int32_t i = 0; i < probes && !r.AtEnd(); ++i) {
                r.ReadLine(line);
                if (IsValidLine(line)) ProbeVariables.insert(line);
                r.SkipLines(2);
            }
        }
    }
    r.SkipLines(1);
    std::vector<AnsiString> f = HeaderFields(r);
    HeaderValue = FieldInt(f, 0);
    for (size_t i = 0; i < 4; ++i) HeaderNumbers[i] = FieldFloat(f, 1 + i);
    GearOrder = InRange(FieldInt(f, 5), 0, 6, 2);
    r.SkipLines(5);
    f = HeaderFields(r);
    for (size_t i = 0; i < 5; ++i) SetupWords[i] = FieldInt(f, i);
    // The fifth setup word decides which of the next lines are present. Above 2 there are three
    // counted texts, and above 3 a Fourier line. Some levels add more: level 9 reads that line,
    // skips three and reads a noise line, five in all, and level 10 skips one further line.
    const int32_t level = SetupWords[4];
    r.SkipLines(1);
    if (level > 2) {
        for (AnsiString* text : {&DVCC, &DVDD, &SpiceReferenceNode})
            if (const uint8_t code = r.ReadCountedText(*text)) return code;
    }
    if (level > 3) {
        f = HeaderFields(r);
        Analyses->Transient.FourierFundFreq = FieldFloat(f, 0);
        Analyses->Transient.FourierNumHarmonics = FieldInt(f, 1);
        if (level == 6 || level == 7) {
            r.SkipLines(1);
        } else if (level == 8) {
            r.SkipLines(3);
        } else if (level == 9 || level == 10) {
            r.SkipLines(3);
            Analyses->Noise.PointsPerSummary = FieldInt(HeaderFields(r), 0);
            if (level == 10) r.SkipLines(1);
        }
    }
    r.SkipLines(1);
    f = HeaderFields(r);
    const int64_t a = FieldInt(f, 0), b = FieldInt(f, 1);
    // Three flag bits from two words form one index. Bits 3 and 4 of a alone give 3, and bit 9 of
    // b alone gives 4. Combinations above 4 are ignored and the earlier index stays.
    const int32_t index = 4 * Bit(b, 9) + 2 * Bit(a, 4) + Bit(a, 3);
    if (index <= 4) AnalysisDataSavedIndex = static_cast<uint8_t>(index);
    HeaderInteger = FieldInt(HeaderFields(r), 0);
    const size_t limits[5] = {512, 512, 128, 128, 128};
    for (size_t i = 0; i < 5; ++i) {
        if (const uint8_t code = r.ReadCountedText(HeaderTexts[i])) return code;
        HeaderTexts[i] = HeaderTexts[i].substr(0, limits[i]);
    }
    return 0;
}

// Writes the settings read from the circuit to the settings file, or does nothing when no path is
// set. The Ini functions work on one shared current file name, so the previous name is put back on
// both the normal and the error exit.
uint8_t TPlexwrighterDataModel::WriteSimulationSetup() {
    if (SimulationSettingsPath.empty()) return 0;
    const AnsiString previous = IniGetFileName();
    IniSetFileName(SimulationSettingsPath);
    IniWriteInteger("Netlist Options", "SheetsToNetlist", SheetsToNetlist);
    const AnsiString probes = "Probe Setup";
    // Used as the default for a lookup, so a key that exists with an empty value can be told from
    // a key that does not exist.
    const AnsiString missing = "\x01";
    // Old probe entries are removed from Variable0 upwards until a number is missing. Otherwise
    // entries left by an earlier, longer list would remain behind the new ones.
    for (int32_t i = 0;; ++i) {
        const AnsiString key = "Variable" + IntToStr(i);
        if (IniReadString(probes, key, missing) == missing) break;
        IniDeleteKey(probes, key);
    }
    int32_t i = 0;
    for (const AnsiString& variable : ProbeVariables) {
        if (!variable.empty()) IniWriteString(probes, "Variable" + IntToStr(i), variable);
        ++i;
    }
    IniWriteInteger("Analog Options", "AnalysesDataSavedIndex", AnalysisDataSavedIndex);
    IniWriteBool("SimView Setup", "KeepLastSetup", KeepLastSetup);
    try {
        TIniFile ini(SimulationSettingsPath);
        TBaseQelSimNetlistSettings& s = *Analyses;
        // The list needs its type spelled out because the analyses are different classes and share
        // only their base.
        for (TAnalysis* analysis :
             std::initializer_list<TAnalysis*>{&s.OperatingPoint, &s.Transient, &s.AC, &s.Noise, &s.ParameterSweep,
                                               &s.DCSweep, &s.TemperatureSweep, &s.TransferFunction, &s.PoleZero,
                                               &s.MonteCarlo})
            analysis->SaveToIni(ini);
    } catch (const Exception& e) {
        ErrorDetailText = SimulationSettingsPath + " (" + e.Message() + ")";
        IniSetFileName(previous);
        return 123;
    }
    // The options are written to the current Ini file, so this has to come before the previous
    // name is restored.
    SpiceOptions->WriteToIni();
    IniSetFileName(previous);
    return 0;
}

// Sets how the project connects its sheets, with one setting for a single sheet and another for a
// circuit with macro sheets. Without a project, or with one that lacks the connectivity interface,
// nothing is changed. Build has to call this after reading, when the number of circuits is final.
void TPlexwrighterDataModel::SetProjectNetlistOptions(bool singleSheet) {
    ComPtr<IProject> project = ImportContext().Project;
    ComPtr<IProjectConnectivity> options = project ? project.as<IProjectConnectivity>() : nullptr;
    if (!options) return;
    if (singleSheet) {
        options->SetConnectivitySwitchA(true);
        options->SetConnectivityLevel(3);
    } else {
        options->SetConnectivitySwitchA(false);
        options->SetConnectivitySwitchB(false);
        options->SetConnectivityLevel(0);
    }
}

// Runs the import's output side: libraries first, then the project options, then the sheets, and
// last the closing of libraries opened on the way. UseLoadedDevices leaves out the library step.
// The first circuit that fails ends the loop, but the opened libraries are closed all the same and
// its code is returned.
uint8_t TPlexwrighterDataModel::Build() {
    if (!HasLoadedDevices()) {
        ReportError(79, Library.get());
        return 79;
    }
    uint8_t result = 0;
    if (!UseLoadedDevices) {
        result = Library->Build();
        if (result) {
            // The library may have logged its own failure, and this test keeps it from appearing
            // twice.
            if (!Library->BuildResultReported) ReportError(result, Library.get());
            return result;
        }
    }
    SetProjectNetlistOptions(Circuits.size() == 1);
    // In list order: the file's circuit, then its macros as they were met.
    for (size_t i = 0; i < Circuits.size(); ++i) {
        TPlexwrighterCircuit* circuit = Circuits[i].get();
        result = circuit->Build();
        if (result) {
            circuit->ReportError(result, nullptr);
            break;
        }
    }
    if (ComPtr<IClient> client = GetClient())
        for (const AnsiString& path : OpenedLibraries) {
            ComPtr<IServerDocument> document = ComFetch<IServerDocument>(
                [&](IServerDocument*& r) { return client->GetDocumentByPath(AnsiToWide(path), r); });
            if (document) client->CloseDocument(document.get());
        }
    // Emptied so that a second build does not try to close the same documents again.
    OpenedLibraries.clear();
    return result;
}

AnsiString TPlexwrighterDataModel::SheetExtension() const {
    if (ComPtr<IClient> client = GetClient()) {
        WideString e;
        if (SUCCEEDED(client->GetDefaultExtension(u"SCH", e)) && !e.empty()) return WideToAnsiString(e);
    }
    return "SchDoc";
}

// Remembers a library's path so that Build can close its document after the last sheet.
void TPlexwrighterDataModel::NoteOpenedLibrary(const AnsiString& path) { OpenedLibraries.insert(path); }

// Makes a file name that is free in this run and on disk, and reserves it, so two calls with the
// same name give two different results. For example "amp/1" becomes "amp_1", and if that is taken
// "amp_1_1", then "amp_1_2". A name with nothing left after trimming becomes "Sheet".
AnsiString TPlexwrighterDataModel::UniqueSheetName(const AnsiString& name) {
    AnsiString base = ReplaceChars(Trim(name), "/\\.,:;+-", '_');
    // Replaces control characters and the remaining characters that Windows forbids in file names.
    // The cast to unsigned keeps letters above 127 from being taken for control characters where
    // char is signed.
    for (char& c : base)
        if (static_cast<unsigned char>(c) < ' ' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
            c = '_';
    if (base.empty()) base = "Sheet";
    const AnsiString folder = ImportContext().OutputFolder.empty() ? ExtractFilePath(TargetProjectFileName())
                                                                   : ImportContext().OutputFolder;
    const AnsiString extension = "." + SheetExtension();
    for (int32_t n = 0;; ++n) {
        const AnsiString candidate = n == 0 ? base : base + "_" + IntToStr(n);
        // Names are compared in upper case because Windows file names ignore case; "Amp" and "AMP"
        // would otherwise share one file.
        if (SheetNames.count(UpperCase(candidate))) continue;
        if (!folder.empty() && FileExists(IncludeTrailingPathDelimiter(folder) + candidate + extension)) continue;
        SheetNames.insert(UpperCase(candidate));
        return candidate;
    }
}
