// The Allegro importer's three switches and its log-report options, kept in
// the host's settings under "...\Preferences\Importer_Allegro\Preferences":
// loaded when the plug-in starts, saved when it stops.
#pragma once

#include <memory>

#include "AbstractObject.h"
#include "LogReport.h"

class TCustomIniFile;

class TAllegroImporterPreference : public TAdaptedObject {
    QUORIN_ADAPTED_CLASS(TAllegroImporterPreference, TAdaptedObject)
public:
    TAllegroImporterPreference();
    void SetDefaults();
    void LoadFromRegistry();
    void SaveToRegistry() const;
    // Section "Report" for the log options, "AllegroImporter" for the switches.
    void LoadFromIni(TCustomIniFile& ini);
    void SaveToIni(TCustomIniFile& ini) const;

    std::unique_ptr<TLogReportOption> ReportOption;
    bool PolygonConnectStyleDirect = true;
    bool PlaneConnectStyleDirect = true;
    bool ImportAutoCutouts = true;
};

AnsiString GetAllegroPreferencesKey();

// The plug-in's one instance; nil outside the plug-in's life.
extern TAllegroImporterPreference* AllegroImporterPreferences;
void InitAllegroPreferenceUnit();
void FinalizeAllegroPreferenceUnit();
