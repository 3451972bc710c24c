// The simulation model of one device: the model data that a SPICE model
// found in the model files becomes (its text, its file, its package and
// parameters), the parameter list, the device-name conversion map, and the
// unique-name builder that gives each distinct model text its own file.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "SchInterfaces.h"
#include "WinStrings.h"

class TPWLibraryComponent;
class TSimModelData;

using TSimModelList = std::vector<std::unique_ptr<TSimModelData>>;

// ---------------------------------------------------------------------------
// Parameters

struct TParameterData {
    AnsiString Name;
    AnsiString Value;
    int32_t FirstSetting = 0;
    int32_t SecondSetting = 0;
    uint8_t Flag = 0;
    AnsiString Format = "%V";
};

// Names compared without regard to case, in the order of adding, each once.
class TParameterDataList {
public:
    // The index, or -1 when the name is already listed (the parameter is dropped).
    int32_t Add(std::unique_ptr<TParameterData> parameter);
    int32_t AddParameter(const AnsiString& name, const AnsiString& value);
    int32_t AddParameterWithSettings(const AnsiString& name, const AnsiString& value, int32_t second, int32_t first);
    // Copies of every parameter of the other list whose name is not listed here.
    void CopyFrom(const TParameterDataList& other);
    int32_t IndexOf(const AnsiString& name) const;
    size_t Count() const { return items_.size(); }
    const TParameterData& Item(size_t index) const { return *items_[index]; }

private:
    std::vector<std::unique_ptr<TParameterData>> items_;
    std::unordered_set<AnsiString> upperNames_;  // for the presence test
};

// ---------------------------------------------------------------------------
// Device names and the simulation kinds they stand for

struct TConvertedData {
    AnsiString Source;
    AnsiString Target;
};

class TConversionMap {
public:
    // Fills the standard entries (sources "V SOURCE" .. "GROUND").
    void SetDefaults();
    // The index, or -1 when the source is listed already.
    int32_t Add(const AnsiString& source, const AnsiString& target);
    const TConvertedData* GetItem(int32_t index) const;
    const TConvertedData* FindBySource(const AnsiString& name) const;
    // The target of the name, empty when it is not listed.
    AnsiString Convert(const AnsiString& name) const;
    void SetMapping(const AnsiString& source, const AnsiString& target);
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }

private:
    std::vector<TConvertedData> items_;
};

// The plug-in's map: one import at a time.
TConversionMap& ConversionMap();

// ---------------------------------------------------------------------------
// Unique model file names

// The texts written under one file name: entry 0 is the first text, entry k
// the k-th different one, each with the file it went to.
class TUniqueModelBuilder {
public:
    void AddText(const AnsiString& text);
    // True when the text is empty or already written (MatchIndex tells which
    // entry); false after listing it as a new variant.
    bool CheckText(const AnsiString& text);
    // The path with "_<VariantCount>" before every "." of its file name.
    AnsiString NewVariantName(const AnsiString& path) const;
    // The path of the matched text: unchanged for entry 0, else with its index.
    AnsiString MatchName(const AnsiString& path) const;
    // The file the last listed text went to, when it is not the name rule's.
    void SetLastFile(const AnsiString& path);

    std::vector<AnsiString> Texts;
    std::vector<AnsiString> Files;  // per text; empty for the name rule's
    int32_t VariantCount = 0;
    int32_t MatchIndex = 0;
};

// "_<n>" put before every "." of the file-name part of a path.
AnsiString NumberedFileName(const AnsiString& path, int32_t n);

// ---------------------------------------------------------------------------
// Model data

class TSimModelData {
public:
    explicit TSimModelData(TPWLibraryComponent* component);

    void Assign(const TSimModelData* other);
    // Takes the data of an already loaded model of that name: 87 when found, else 0.
    uint8_t ResolveAlias(const AnsiString& name);
    // Reads a "PKG:" line: package name, power pins and pin groups.
    uint8_t ReadPackage(const AnsiString& text);
    // Writes the model text once per distinct text: 87 when the file holds
    // it, 112 when it could not be written (then no file is linked).
    uint8_t WriteModelFile();
    uint8_t WriteSubcircuitWithParams();
    void BuildParamsClause();
    void BuildNetlistParams();
    uint8_t FillImplementation(ISch_Implementation* implementation);
    uint8_t UpdateNetlistParameters(ISch_Implementation* implementation);

    AnsiString ModelName;
    AnsiString SpicePrefix = "C";
    AnsiString Description;
    AnsiString NetlistTemplate;
    AnsiString ModelFileName;
    AnsiString ModelFileKind = "MDL";
    AnsiString ModelText;
    AnsiString Kind = "General";
    AnsiString SubKind = "Generic Editor";
    AnsiString PinMap;
    TParameterDataList Parameters;
    const TSimModelData* AliasOf = nullptr;
    AnsiString ParamsClause;
    AnsiString NetlistParams;
    const TSimModelList* ModelList = nullptr;
    bool IsModel = true;
    AnsiString TypeText;
    AnsiString BusData;
    AnsiString Package;
    int32_t PinNumCount = 0;
    int32_t PartCount = 0;
    TPWLibraryComponent* Component = nullptr;
    AnsiString TemplateText;
    int32_t SixthWord = 0;
    std::vector<int32_t> PinNumData;

private:
    uint8_t WriteText(const AnsiString& text);
    uint8_t ReadPowerPins(const AnsiString& oldBus, const AnsiString& newBus, int32_t& largest);
    void CopyPackageFrom(const TSimModelData& other);
};

// Adds the model to the list in its natural-order place; false (and the
// model dropped) when a model of that name is listed.
bool AddModelToList(TSimModelList& list, std::unique_ptr<TSimModelData> model);
const TSimModelData* FindModelInList(const TSimModelList& list, const AnsiString& name);
