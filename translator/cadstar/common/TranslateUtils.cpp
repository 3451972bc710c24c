/*
 * Keeps one translation state behind free functions: the unit conversions read the resolution and
 * header, and messages gather in a map until a flush writes them out. The resolution and header
 * are held as bare pointers, so whoever sets them must keep them alive or reset them before the
 * next conversion.
 */
#include "TranslateUtils.h"

#include <map>

namespace {
struct TTranslateState {
    const TCsResolution* Resolution = nullptr;
    const TCsHeader* Header = nullptr;
    ComPtr<ILogSection> LogSection;
    // TTextLess ignores case, so texts that differ only in case share one entry, spelled as first
    // added.
    std::map<AnsiString, uint8_t, TTextLess> Messages;  // text -> log kind
};
TTranslateState& State() {
    static TTranslateState state;
    return state;
}
}  // namespace

void SetCurrentResolution(const TCsResolution* resolution) { State().Resolution = resolution; }
void SetCurrentHeader(const TCsHeader* header) { State().Header = header; }
const TCsHeader* GetCurrentHeader() { return State().Header; }
void SetLogSection(ILogSection* section) { State().LogSection = section; }
ILogSection* GetLogSection() { return State().LogSection.get(); }

double ArchiveUnitsToMils(double length) {
    // Every caller sets the resolution first; without one the fixed divisor
    // still gives the right answer.
    const TCsResolution* r = State().Resolution;
    return length / (r ? r->Divisor : 2540.0);
}

double ArchiveAngleToDegrees(double angle) {
    double divisor = 1000.0;
    // In a 2.0 archive of sub-version 8 an angle of 900 is 90 degrees; otherwise, and with no
    // header set, 90 degrees is 90000.
    if (const TCsHeader* h = State().Header)
        if (h->Format.Version == 2.0 && h->Format.SubVersion <= 8.0) divisor = 10.0;
    return angle / divisor;
}

namespace {
void AddPending(const AnsiString& text, uint8_t kind) {
    auto [at, added] = State().Messages.emplace(text, kind);
    if (!added && kind < at->second) at->second = kind;  // the graver kind wins
}
}  // namespace

void AddMessage(const AnsiString& text) { AddPending(text, cLogWarning); }
void AddError(const AnsiString& text) { AddPending(text, cLogError); }

int PendingMessageKind(const AnsiString& text) {
    auto at = State().Messages.find(text);
    return at == State().Messages.end() ? -1 : at->second;
}
void ClearMessages() { State().Messages.clear(); }
int MessageCount() { return static_cast<int>(State().Messages.size()); }

void FlushMessagesToLogSection(const AnsiString& sectionName) {
    TTranslateState& s = State();
    // Leaving here, or when the child section cannot be made, keeps the messages pending; the list
    // is cleared only after they have been written.
    if (s.Messages.empty() || !s.LogSection) return;
    ILogSection* child = nullptr;
    if (s.LogSection->AddSection(AnsiToWide(sectionName), child) != S_OK || !child) return;
    ComPtr<ILogSection> section = ComPtr<ILogSection>::attach(child);
    for (const auto& [text, kind] : s.Messages) section->AddText(kind, AnsiToWide(text));
    s.Messages.clear();
}
