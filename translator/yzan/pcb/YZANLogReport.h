// The Y-ZAN importer's log report: a tree of named sections with notes and
// classified lines, saved as text (".LOG") and sent to the host's messages
// panel. Besides the kind (error, warning, event) a line may carry a
// sub-kind that one of the report switches filters: changed footprint names
// and skipped tokens. The classes live in their own namespace so that they
// stand beside the framework's report of the same shape.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AbstractObject.h"
#include "Classes.h"
#include "YZANImptPreference.h"

namespace yzan {

constexpr int32_t cSubKindNone = -1;
constexpr int32_t cSubKindChangedName = 0;
constexpr int32_t cSubKindSkippedToken = 1;

class TLogReport;

class TLogText : public TAdaptedObject {
    QUORIN_ADAPTED_CLASS(TLogText, TAdaptedObject)
public:
    TLogText(uint8_t kind, int32_t subKind, const AnsiString& text) : Kind(kind), SubKind(subKind), Text(text) {}
    uint8_t Kind;
    int32_t SubKind;
    AnsiString Text;
};

class TLogSection : public TAdaptedObject {
    QUORIN_ADAPTED_CLASS(TLogSection, TAdaptedObject)
public:
    TLogSection(TLogReport* report, const AnsiString& name) : Report(report), Name(name) {}

    TLogSection* AddSection(const AnsiString& name);
    void AddText(uint8_t kind, const AnsiString& text) { AddLine(kind, cSubKindNone, text); }
    void LogNameChange(const AnsiString& componentName, const AnsiString& patternName,
                       const AnsiString& patternGraphics, const AnsiString& footprintName);
    void LogSkippedToken(const AnsiString& token, int32_t line);
    void AddNote(const AnsiString& text) { Notes.push_back(text); }

    int32_t SectionCount() const { return static_cast<int32_t>(Sections.size()); }
    TLogSection* Section(int32_t index) const;  // EListError outside the list
    int32_t TextCount() const { return static_cast<int32_t>(Texts.size()); }
    TLogText* Text(int32_t index) const;
    int32_t NoteCount() const { return static_cast<int32_t>(Notes.size()); }
    const AnsiString& Note(int32_t index) const;

    TLogReport* Report;
    AnsiString Name;
    std::vector<std::unique_ptr<TLogSection>> Sections;
    std::vector<std::unique_ptr<TLogText>> Texts;
    std::vector<AnsiString> Notes;

private:
    void AddLine(uint8_t kind, int32_t subKind, const AnsiString& text);
};

class TLogReport : public TAdaptedObject {
    QUORIN_ADAPTED_CLASS(TLogReport, TAdaptedObject)
public:
    // The switches are copied from the plug-in's preference when there is
    // one, else they are the defaults.
    explicit TLogReport(const AnsiString& projectName);

    TLogSection* AddSection(const AnsiString& name) { return Top.AddSection(name); }
    void AddNote(const AnsiString& text) { Top.AddNote(text); }
    // Whether a line is written and sent under the switches.
    bool Passes(const TLogText& text) const;
    void GetLines(TStrings& lines) const;
    // Replaces any file there; false when it could not be made.
    bool SaveToFile(const AnsiString& fileName) const;
    // Every section's notes and passing lines to the host's messages panel.
    void ShowInMessages() const;

    TOption_Report Option;
    AnsiString ProjectName;
    TLogSection Top;
};

}  // namespace yzan
