// The log report: a tree of named sections with note lines and classified
// lines (error, warning, event), saved as plain text with the extension
// ".LOG". The report options decide which kinds are written and counted.
//
// Loaders in other libraries fill the sections through ILogSection and
// ILogReport. An interface must come from the plug-in's own adapted-object
// manager, so the shared section and report adapters leave the two
// operations that hand out other log objects to each plug-in's subclasses
// (GetLogReportIntf / AddSectionIntf, GetReportOptionIntf / AddSectionIntf).
#pragma once

#include <cstdint>

#include "AbstractObject.h"
#include "Classes.h"
#include "RT_Importer.h"

class TCustomIniFile;
class TLogReport;

class TLogReportOption : public TAdaptedObject {
    QUORIN_ADAPTED_CLASS(TLogReportOption, TAdaptedObject)
public:
    TLogReportOption();
    void SetDefaults();
    void AssignTo(TLogReportOption& dest) const;
    // Section "Report" of the plug-in's preference store.
    void LoadFromIni(TCustomIniFile& store);
    void SaveToIni(TCustomIniFile& store) const;
    // Bit 0 errors, bit 1 warnings, bit 2 events.
    uint8_t FilterMask() const;
    // Kinds above 7 never pass.
    bool Passes(uint8_t kind) const;

    bool LogAllErrors = true;
    bool LogAllWarnings = true;
    bool LogAllEvents = false;
};

// One classified line.
class TLogText : public TAdaptedObject {
    QUORIN_ADAPTED_CLASS(TLogText, TAdaptedObject)
public:
    TLogText(uint8_t kind, int32_t number, const AnsiString& text) : Kind(kind), Number(number), Text(text) {}
    uint8_t Kind;    // 0 error, 1 warning, 2 event
    int32_t Number;  // -1: none
    AnsiString Text;
};

class TLogSection : public TAdaptedObject {
    QUORIN_ADAPTED_CLASS(TLogSection, TAdaptedObject)
public:
    TLogSection(TLogReport* report, const AnsiString& name);
    ~TLogSection() override;

    TLogSection* AddSection(const AnsiString& name);
    TLogText* AddText(uint8_t kind, const AnsiString& text);
    void AddNote(const AnsiString& text);
    // Frees children and lines, empties the notes.
    void Clear();

    int32_t SectionCount() const { return Sections.Count(); }
    int32_t TextCount() const { return Texts.Count(); }
    int32_t NoteCount() const { return Notes.Count(); }
    // Index errors raise EListError.
    TLogSection* Section(int32_t index) const { return Sections.Items(index); }
    TLogText* Text(int32_t index) const { return Texts.Items(index); }
    AnsiString Note(int32_t index) const { return Notes.Strings(index); }

    TLogReport* Report;  // not owned
    AnsiString Name;
    TObjectList<TLogSection> Sections;
    TObjectList<TLogText> Texts;
    TStringList Notes;
};

class TLogReport : public TAdaptedObject {
    QUORIN_ADAPTED_CLASS(TLogReport, TAdaptedObject)
public:
    explicit TLogReport(const AnsiString& projectName);
    ~TLogReport() override;

    TLogSection* AddSection(const AnsiString& name) { return Top->AddSection(name); }
    void AddNote(const AnsiString& text) { Top->AddNote(text); }
    void Clear() { Top->Clear(); }
    // Replaces the file with the report (lines ended by CR LF, Windows-1252
    // text). False, and nothing written, when the file could not be
    // replaced; an error while writing afterwards raises.
    bool SaveToFile(const AnsiString& fileName) const;
    // The report's lines as SaveToFile writes them.
    void GetLines(TStrings& lines) const;
    // Lines that pass the filter, over every section below Top.
    void GetCounts(int32_t& errors, int32_t& warnings, int32_t& events) const;

    TLogReportOption* Option;  // owned
    AnsiString ProjectName;
    TLogSection* Top;  // owned; named "Top", never printed as a section
};

// The classified lines of a saved log file, counted by the kind word that
// starts each line ("Error", "Warning", "Event", then " - n" or not, then
// " : "), whichever writer wrote them: a line an importer wrote in any
// section, or as a note, counts by its word. False when the file cannot be
// read.
bool CountLogFileLines(const AnsiString& fileName, int32_t& errors, int32_t& warnings, int32_t& events);

// Tells the user, in the host's message list, that the log report fileName
// could not be written (nothing without a workspace).
void ReportUnwrittenLog(const AnsiString& fileName);

// ---------------------------------------------------------------------------
// Adapters

class TLogReportOptionAdapter : public TAdapterObject, public ILogReportOption {
public:
    using TAdapterObject::TAdapterObject;
    QUORIN_ADAPTER_INTERFACES(TAdapterObject, ILogReportOption)

    HRESULT GetLogAllErrors(bool& value) override;
    HRESULT GetLogAllWarnings(bool& value) override;
    HRESULT GetLogAllEvents(bool& value) override;
    HRESULT SetLogAllErrors(bool value) override;
    HRESULT SetLogAllWarnings(bool value) override;
    HRESULT SetLogAllEvents(bool value) override;
    HRESULT SetDefaults() override;
};

class TLogSectionAdapter : public TAdapterObject, public ILogSection {
public:
    using TAdapterObject::TAdapterObject;
    QUORIN_ADAPTER_INTERFACES(TAdapterObject, ILogSection)

    HRESULT GetLogReport(ILogReport*& report) override;
    HRESULT AddSection(const WideString& name, ILogSection*& section) override;
    HRESULT AddText(uint8_t kind, const WideString& text) override;
    HRESULT AddNote(const WideString& text) override;

protected:
    TLogSection* Section() const { return ObjectAs<TLogSection>(); }
    // 0: the section's report as ILogReport, from the plug-in's manager.
    virtual void GetLogReportIntf(ILogReport*& report);
    // 1: a new child section named name, as ILogSection.
    virtual void AddSectionIntf(const AnsiString& name, ILogSection*& section);
};

class TLogReportAdapter : public TAdapterObject, public ILogReport {
public:
    using TAdapterObject::TAdapterObject;
    QUORIN_ADAPTER_INTERFACES(TAdapterObject, ILogReport)

    HRESULT GetReportOption(ILogReportOption*& option) override;
    HRESULT GetProjectName(WideString& name) override;
    HRESULT SetProjectName(const WideString& name) override;
    HRESULT AddSection(const WideString& name, ILogSection*& section) override;
    HRESULT AddNote(const WideString& text) override;
    HRESULT SaveToFile(const WideString& fileName, bool& saved) override;
    HRESULT Clear() override;
    HRESULT GetCounts(int32_t& errors, int32_t& warnings, int32_t& events) override;
    HRESULT GetReportObject(void*& report) override;

protected:
    TLogReport* Report() const { return ObjectAs<TLogReport>(); }
    // 0: the report's options as ILogReportOption.
    virtual void GetReportOptionIntf(ILogReportOption*& option);
    // 1: a new section under Top named name, as ILogSection.
    virtual void AddSectionIntf(const AnsiString& name, ILogSection*& section);
};

// The section and report adapters of a plug-in whose manager is reached
// through Manager() (for example a function answering the plug-in's single
// manager).
template <TAdaptedObjectManager& (*Manager)()>
class TManagedLogSectionAdapter : public TLogSectionAdapter {
public:
    using TLogSectionAdapter::TLogSectionAdapter;

protected:
    void GetLogReportIntf(ILogReport*& report) override { Manager().GetInterface(Section()->Report, report); }
    void AddSectionIntf(const AnsiString& name, ILogSection*& section) override {
        Manager().GetInterface(Section()->AddSection(name), section);
    }
};

template <TAdaptedObjectManager& (*Manager)()>
class TManagedLogReportAdapter : public TLogReportAdapter {
public:
    using TLogReportAdapter::TLogReportAdapter;

protected:
    void GetReportOptionIntf(ILogReportOption*& option) override { Manager().GetInterface(Report()->Option, option); }
    void AddSectionIntf(const AnsiString& name, ILogSection*& section) override {
        Manager().GetInterface(Report()->AddSection(name), section);
    }
};

// Maps the log classes of this unit onto their adapters in a plug-in's
// manager: options onto TLogReportOptionAdapter, sections and reports onto
// the managed adapters above.
template <TAdaptedObjectManager& (*Manager)()>
void MapLogReportAdapters(TMappedAdaptedObjectManager& manager) {
    manager.Map<TLogReportOption, TLogReportOptionAdapter>();
    manager.Map<TLogSection, TManagedLogSectionAdapter<Manager>>();
    manager.Map<TLogReport, TManagedLogReportAdapter<Manager>>();
}
