// What one Layout import tells the user: the load events, errors and
// warnings of the record reader and the import events, errors and warnings
// of the translation. Every line has a detail level; six filters choose the
// levels that reach the ".rpt" file (editor road) or the wizard's log.
#pragma once

#include <cstdint>
#include <vector>

#include "OrcadFile.h"
#include "RT_PcbApi.h"

struct ILogSection;
struct TV7_Layer;

struct TReportLine {
    uint8_t Level;
    AnsiString Text;
};
using TReportLines = std::vector<TReportLine>;

class TReportManager {
public:
    uint8_t LoadErrorLevel = 2, LoadWarningLevel = 2, LoadEventLevel = 0;
    uint8_t ImportErrorLevel = 2, ImportWarningLevel = 2, ImportEventLevel = 0;
    ShortString FileName;
    TReportLines LoadEvents, LoadErrors, LoadWarnings, ImportEvents, ImportErrors, ImportWarnings;
    std::vector<AnsiString> Names;
    uint8_t CurrentSection = 16;
    ShortString ReportPath;
    int32_t LoadErrorCount = 0, LoadWarningCount = 0, ImportErrorCount = 0, ImportWarningCount = 0;

    void SetFileName(const AnsiString& path) { FileName = path; }
    void SetLoadErrorLevel(uint8_t l) { LoadErrorLevel = l; }
    void SetLoadWarningLevel(uint8_t l) { LoadWarningLevel = l; }
    void SetLoadEventLevel(uint8_t l) { LoadEventLevel = l; }
    void SetImportErrorLevel(uint8_t l) { ImportErrorLevel = l; }
    void SetImportWarningLevel(uint8_t l) { ImportWarningLevel = l; }
    void SetImportEventLevel(uint8_t l) { ImportEventLevel = l; }

    // Load events of one record; dump kind 1 (a name) only joins the names.
    void DumpRecord(uint8_t dumpKind, const TRecordBody& body);
    void AddLoadError(uint8_t kind, const TRecordBody& body);
    void AddSizeWarning(uint8_t kind, const TRecordBody& body);

    void StartImportSection(uint8_t kind);
    void AddLayerMapping(const AnsiString& orcadLayer, TV7_Layer hostLayer);
    // One line describing a host object (kind 0 a rule, 1 a net).
    void AddImportEvent(uint8_t kind, PcbHandle object);
    void AddImportWarning(uint8_t kind, const TRecordBody* record, PcbHandle object);
    // A middle layer of a padstack whose pad is larger than the smallest
    // middle pad (the host keeps one middle size).
    void AddPadSizeWarning(const TRecordBody& padstack, TV7_Layer hostLayer);
    // An outline the host cannot hold as drawn (a line of this loader's
    // own, counted as an import warning).
    void AddOutlineWarning(const AnsiString& text);
    // Flag false: the user cancelled.
    void AddImportError(bool flag);

    AnsiString NameOf(int64_t index) const;
    int32_t WarningCount() const { return LoadWarningCount + ImportWarningCount; }
    bool AllFiltersOff() const;

    // Writes FileName with ".rpt" (nothing when every filter is 0); lets the
    // document helper's "Error creating Document!" pass to the caller.
    void WriteReportFile();
    // The passing lines into "Load Messages" and "Import Messages".
    void WriteToLog(ILogSection* section);

    // The report's text as WriteReportFile writes it, date and time given.
    AnsiString ReportText(const AnsiString& date, const AnsiString& time) const;

private:
    void HexDump(TReportLines& lines, const TRecordBody& body);
};

// Name tables of the report; "" for numbers they do not list.
AnsiString AttributeKindName(int32_t kind);
AnsiString RecordKindName(int32_t kind);
AnsiString RuleKindName(int32_t kind);
