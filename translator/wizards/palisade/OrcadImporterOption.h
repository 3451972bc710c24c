// The options of an OrCAD import and the plug-in's stored preferences.
//
// Every importer file carries its own TOrcadImporterOption (built-in
// defaults at creation); the loaders read it through IOrcadImporterOption.
// The plug-in's preferences (log options and one option set) are loaded
// from the registry store when Palisade loads and saved when it unloads.
#pragma once

#include <cstdint>

#include "AbstractObject.h"
#include "Classes.h"
#include "OrcadImporterIntf.h"
#include "RT_PCB.h"

class TCustomIniFile;
class TLogReportOption;

// The section of the OrCAD options in the preference store.
constexpr const char* cOrcadImporterSection = "OrcadImporter";

class TOrcadImporterOption : public TAdaptedObject {
    QUORIN_ADAPTED_CLASS(TOrcadImporterOption, TAdaptedObject)
public:
    TOrcadImporterOption();

    // Every field to its default; the model folders become the default
    // folder alone (or none, when it does not exist).
    void Reset();
    // Copies every field, the folder list and the width with its unit.
    void Assign(TOrcadImporterOption& target) const;
    // Keys missing from the section keep their defaults; an unknown or
    // missing layer name gives the top overlay.
    void LoadFromIni(TCustomIniFile& ini);
    // Every key of the section; the folder keys of an earlier, longer list
    // are removed first so that the list loads back as it was saved.
    void SaveToIni(TCustomIniFile& ini) const;

    // "1mil", "0.5mm": the width in its own unit.
    AnsiString GetLineWidthText() const;
    // Takes a width with its unit ("mm" metric, anything else mil); false,
    // and nothing changed, when the text is no width above zero.
    bool SetLineWidthText(const AnsiString& text);

    bool StripTitleBlocks;
    bool EnabledSCHTitleBlocks;
    int32_t SCHTitleBlockStyle;  // 0 Standard, 1 ANSI
    bool AutopositionParameters;
    bool UnmarkManualParameters;
    int32_t PinToPinSpacing;  // host coordinate
    bool ResizeSheet;
    uint8_t ImportJunctionType;  // 0 cross junctions only, 1 all
    bool ConvertOrcadShapes;
    bool UseOrcadPCBColour;
    bool ImportSolderMaskRules;
    bool ImportSolderPasteRules;
    bool AllowViaUnderPad;
    bool SuppressOnlineDRC;
    bool ImportFreeViasAsVias;
    TStringList PSpiceModelDirectories;
    uint8_t GroupOutputLibrary;  // 0 as PCB project, 1 as library package
    bool CompileAsIntLib;
    TV7_Layer PlacementOutlineLayer;
    bool ConvertPlacementOutline;
    int32_t PlacementOutlineLineWidth;  // host coordinate
    bool PlacementOutlineWidthImperial;
};

// The default PSpice model folder: $CDSROOT + "tools/pspice/library/" when
// CDSROOT is set and the host reports that folder; empty otherwise.
AnsiString DefaultPSpiceModelDirectory();

// The value names of the three enumerations ("Standard"/"ANSI", ...).
AnsiString SCHTitleBlockStyleName(int32_t value);
AnsiString ImportJunctionTypeName(int32_t value);
AnsiString GroupOutputLibraryName(int32_t value);

class TOrcadImporterPreference : public TAdaptedObject {
    QUORIN_ADAPTED_CLASS(TOrcadImporterPreference, TAdaptedObject)
public:
    TOrcadImporterPreference();
    ~TOrcadImporterPreference() override;

    // Through the registry store of PreferenceKey().
    void Load();
    void Save() const;
    void LoadFromIni(TCustomIniFile& ini);
    void SaveToIni(TCustomIniFile& ini) const;

    TLogReportOption* LogOption;  // owned
    TOrcadImporterOption Option;
};

// The plug-in's key under the current user:
// <settings key>\Preferences\Palisade\Preferences.
AnsiString OrcadImporterPreferenceKey();

// The process-wide preferences; nullptr outside Start/Stop.
TOrcadImporterPreference* OrcadImporterPreferences();
// Creates and loads them / saves and frees them.
void StartOrcadImporterPreferences();
void StopOrcadImporterPreferences();

class TOrcadImporterOptionAdapter : public TAdapterObject, public IOrcadImporterOption {
public:
    using TAdapterObject::TAdapterObject;
    QUORIN_ADAPTER_INTERFACES(TAdapterObject, IOrcadImporterOption)

    HRESULT GetStripTitleBlocks(bool& value) override;
    HRESULT GetEnabledSCHTitleBlocks(bool& value) override;
    HRESULT GetSCHTitleBlockStyle(int32_t& value) override;
    HRESULT GetAutopositionParameters(bool& value) override;
    HRESULT GetUnmarkManualParameters(bool& value) override;
    HRESULT GetPinToPinSpacing(int32_t& value) override;
    HRESULT GetResizeSheet(bool& value) override;
    HRESULT GetImportJunctionType(uint8_t& value) override;
    HRESULT GetConvertOrcadShapes(bool& value) override;
    HRESULT GetUseOrcadPCBColour(bool& value) override;
    HRESULT GetImportSolderMaskRules(bool& value) override;
    HRESULT GetImportSolderPasteRules(bool& value) override;
    HRESULT GetImportFreeViasAsVias(bool& value) override;
    HRESULT GetAllowViaUnderPad(bool& value) override;
    HRESULT GetSuppressOnlineDRC(bool& value) override;
    HRESULT GetPSpiceModelDirectoryCount(int32_t& count) override;
    HRESULT GetConvertPlacementOutline(bool& value) override;
    HRESULT GetPlacementOutlineLayer(int32_t& layer) override;
    HRESULT GetPlacementOutlineLineWidth(int32_t& width) override;
    HRESULT GetPSpiceModelDirectory(int32_t index, WideString& folder) override;
    HRESULT SetStripTitleBlocks(bool value) override;
    HRESULT SetEnabledSCHTitleBlocks(bool value) override;
    HRESULT SetSCHTitleBlockStyle(int32_t value) override;
    HRESULT SetAutopositionParameters(bool value) override;
    HRESULT SetUnmarkManualParameters(bool value) override;
    HRESULT SetPinToPinSpacing(int32_t value) override;
    HRESULT SetResizeSheet(bool value) override;
    HRESULT SetImportJunctionType(int32_t value) override;
    HRESULT SetConvertOrcadShapes(bool value) override;
    HRESULT Reset() override;
    HRESULT ClearPSpiceModelDirectories() override;
    HRESULT AddPSpiceModelDirectory(const WideString& folder) override;

private:
    TOrcadImporterOption* Option() const { return ObjectAs<TOrcadImporterOption>(); }
    template <class T, class F>
    HRESULT Read(T& out, F TOrcadImporterOption::*field) {
        out = T();
        return Guarded([&] { out = static_cast<T>(Option()->*field); });
    }
    template <class T, class F>
    HRESULT Write(T value, F TOrcadImporterOption::*field) {
        return Guarded([&] { Option()->*field = static_cast<F>(value); });
    }
};
