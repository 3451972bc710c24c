/*
 * Puts COM-style interfaces in front of the plug-in's C++ data objects, so that callers work with
 * wide strings and result codes while the objects keep AnsiString fields and plain methods. An
 * adapter method resets its out parameter, if it has one, then runs a lambda through Guarded that
 * fetches the typed object with ObjectAs and reads, writes or calls it. Methods that return
 * another object ask YZANObjectManager for its interface, and the manager works from the type
 * table filled on its first use. The adapter classes have internal linkage, so other units reach
 * them through that manager.
 */
#include "YZANAdapters.h"

#include "YZANImptPreference.h"
#include "YZANLogReport.h"

namespace {

WideString Wide(const AnsiString& s) { return AnsiToWide(s); }
AnsiString Ansi(const WideString& s) { return WideToAnsiString(s); }

// Adapts the footprint-name options. The kind setters store the byte without a range check,
// because TOption_Importer deals with odd values when it uses them: a Part1 of 9 adds no text in
// BuildName and is saved under the first table name.
class TImporterOptionAdapter : public TAdapterObject, public IYZANImporter_ImporterOption {
public:
    using TAdapterObject::TAdapterObject;
    QUORIN_ADAPTER_INTERFACES(TAdapterObject, IYZANImporter_ImporterOption)

    HRESULT GetNameHeader(WideString& v) override { return Get(v, [](auto* o) { return Wide(o->Header); }); }
    HRESULT GetName1Kind(uint8_t& v) override { return Get(v, [](auto* o) { return o->Part1; }); }
    HRESULT GetNameBody1(WideString& v) override { return Get(v, [](auto* o) { return Wide(o->Body1); }); }
    HRESULT GetName2Kind(uint8_t& v) override { return Get(v, [](auto* o) { return o->Part2; }); }
    HRESULT GetNameBody2(WideString& v) override { return Get(v, [](auto* o) { return Wide(o->Body2); }); }
    HRESULT GetName3Kind(uint8_t& v) override { return Get(v, [](auto* o) { return o->Part3; }); }
    HRESULT GetNameFooter(WideString& v) override { return Get(v, [](auto* o) { return Wide(o->Footer); }); }
    HRESULT GetOutputLibType(uint8_t& v) override { return Get(v, [](auto* o) { return o->OutputLibType; }); }
    HRESULT SetNameHeader(const WideString& v) override { return Set([&](auto* o) { o->Header = Ansi(v); }); }
    HRESULT SetName1Kind(uint8_t v) override { return Set([&](auto* o) { o->Part1 = v; }); }
    HRESULT SetNameBody1(const WideString& v) override { return Set([&](auto* o) { o->Body1 = Ansi(v); }); }
    HRESULT SetName2Kind(uint8_t v) override { return Set([&](auto* o) { o->Part2 = v; }); }
    HRESULT SetNameBody2(const WideString& v) override { return Set([&](auto* o) { o->Body2 = Ansi(v); }); }
    HRESULT SetName3Kind(uint8_t v) override { return Set([&](auto* o) { o->Part3 = v; }); }
    HRESULT SetNameFooter(const WideString& v) override { return Set([&](auto* o) { o->Footer = Ansi(v); }); }
    HRESULT SetOutputLibType(uint8_t v) override { return Set([&](auto* o) { o->OutputLibType = v; }); }
    // The inputs are component, pattern and graphics, in that order. Get clears name before the
    // lambda reads them, so name must not be the same string object as one of the inputs.
    HRESULT BuildName(const WideString& c, const WideString& p, const WideString& g, WideString& name) override {
        return Get(name, [&](auto* o) { return Wide(o->BuildName(Ansi(c), Ansi(p), Ansi(g))); });
    }

private:
    // V comes from the out parameter and F from the lambda, so one helper serves the string
    // getters and the byte getters alike. The reset stands outside Guarded, so the caller finds an
    // empty string or 0 if the lambda ends before the assignment.
    template <class V, class F>
    HRESULT Get(V& value, F f) {
        value = V();
        return Guarded([&] { value = f(ObjectAs<TOption_Importer>()); });
    }
    template <class F>
    HRESULT Set(F f) {
        return Guarded([&] { f(ObjectAs<TOption_Importer>()); });
    }
};

// Adapts the report switches. The stored preference's Report and a log report's own Option are
// separate objects that both come through this class, so a switch set on one leaves the other as
// it was.
class TReportOptionAdapter : public TAdapterObject, public IYZANImporter_ReportOption {
public:
    using TAdapterObject::TAdapterObject;
    QUORIN_ADAPTER_INTERFACES(TAdapterObject, IYZANImporter_ReportOption)

    HRESULT GetLogAllErrors(bool& v) override { return Get(v, &TOption_Report::LogAllErrors); }
    HRESULT GetLogAllWarnings(bool& v) override { return Get(v, &TOption_Report::LogAllWarnings); }
    HRESULT GetLogAllEvents(bool& v) override { return Get(v, &TOption_Report::LogAllEvents); }
    HRESULT GetLogChangedNames(bool& v) override { return Get(v, &TOption_Report::LogChangedNames); }
    HRESULT GetLogSkippedTokens(bool& v) override { return Get(v, &TOption_Report::LogSkippedTokens); }
    HRESULT SetLogAllErrors(bool v) override { return Set(v, &TOption_Report::LogAllErrors); }
    HRESULT SetLogAllWarnings(bool v) override { return Set(v, &TOption_Report::LogAllWarnings); }
    HRESULT SetLogAllEvents(bool v) override { return Set(v, &TOption_Report::LogAllEvents); }
    HRESULT SetLogChangedNames(bool v) override { return Set(v, &TOption_Report::LogChangedNames); }
    HRESULT SetLogSkippedTokens(bool v) override { return Set(v, &TOption_Report::LogSkippedTokens); }
    HRESULT SetDefaults() override {
        return Guarded([&] { ObjectAs<TOption_Report>()->SetDefaults(); });
    }

private:
    // The pointer to member selects the switch, so the getters differ in that argument alone and
    // share the reset to false.
    HRESULT Get(bool& value, bool TOption_Report::*field) {
        value = false;
        return Guarded([&] { value = ObjectAs<TOption_Report>()->*field; });
    }
    HRESULT Set(bool value, bool TOption_Report::*field) {
        return Guarded([&] { ObjectAs<TOption_Report>()->*field = value; });
    }
};

class TPreferenceAdapter : public TAdapterObject, public IYZANImporter_Preference {
public:
    using TAdapterObject::TAdapterObject;
    QUORIN_ADAPTER_INTERFACES(TAdapterObject, IYZANImporter_Preference)

    HRESULT GetImporterOption(IYZANImporter_ImporterOption*& option) override {
        option = nullptr;
        return Guarded([&] { YZANObjectManager().GetInterface(&Preference()->Importer, option); });
    }
    HRESULT GetReportOption(IYZANImporter_ReportOption*& option) override {
        option = nullptr;
        return Guarded([&] { YZANObjectManager().GetInterface(&Preference()->Report, option); });
    }
    HRESULT SetDefaults() override {
        return Guarded([&] { Preference()->SetDefaults(); });
    }
    // Stored values replace those in memory, so edits that were not saved are lost. The layer
    // mapping is the exception when the store has no section for it.
    HRESULT LoadPreferences() override {
        return Guarded([&] { Preference()->Load(); });
    }
    HRESULT SavePreferences() override {
        return Guarded([&] { Preference()->Save(); });
    }

private:
    TYZANImptPreference* Preference() const { return ObjectAs<TYZANImptPreference>(); }
};

// Adapts one section of a log. A section belongs to its parent section, and at the top to the
// report, so the adapted object is destroyed together with its report.
class TLogSectionAdapter : public TAdapterObject, public IYZANImporter_LogSection {
public:
    using TAdapterObject::TAdapterObject;
    QUORIN_ADAPTER_INTERFACES(TAdapterObject, IYZANImporter_LogSection)

    HRESULT GetLogReport(IYZANImporter_LogReport*& report) override {
        report = nullptr;
        return Guarded([&] { YZANObjectManager().GetInterface(Section()->Report, report); });
    }
    // Each call makes a new section, even if the name is already in use under this parent.
    HRESULT AddSection(const WideString& name, IYZANImporter_LogSection*& section) override {
        section = nullptr;
        return Guarded([&] { YZANObjectManager().GetInterface(Section()->AddSection(Ansi(name)), section); });
    }
    HRESULT AddText(uint8_t kind, const WideString& text) override {
        return Guarded([&] { Section()->AddText(kind, Ansi(text)); });
    }
    // The order is component, pattern, graphics, then the resulting footprint name. All four have
    // the same type, so a swap still compiles and shows up only in the log text.
    HRESULT LogNameChange(const WideString& c, const WideString& p, const WideString& g,
                          const WideString& f) override {
        return Guarded([&] { Section()->LogNameChange(Ansi(c), Ansi(p), Ansi(g), Ansi(f)); });
    }
    HRESULT LogSkippedToken(const WideString& token, int32_t line) override {
        return Guarded([&] { Section()->LogSkippedToken(Ansi(token), line); });
    }
    HRESULT AddNote(const WideString& text) override {
        return Guarded([&] { Section()->AddNote(Ansi(text)); });
    }

private:
    yzan::TLogSection* Section() const { return ObjectAs<yzan::TLogSection>(); }
};

class TLogReportAdapter : public TAdapterObject, public IYZANImporter_LogReport {
public:
    using TAdapterObject::TAdapterObject;
    QUORIN_ADAPTER_INTERFACES(TAdapterObject, IYZANImporter_LogReport)

    HRESULT GetReportOption(IYZANImporter_ReportOption*& option) override {
        option = nullptr;
        return Guarded([&] { YZANObjectManager().GetInterface(&Report()->Option, option); });
    }
    HRESULT GetProjectName(WideString& name) override {
        name.clear();
        return Guarded([&] { name = Wide(Report()->ProjectName); });
    }
    HRESULT SetProjectName(const WideString& name) override {
        return Guarded([&] { Report()->ProjectName = Ansi(name); });
    }
    HRESULT AddSection(const WideString& name, IYZANImporter_LogSection*& section) override {
        section = nullptr;
        return Guarded([&] { YZANObjectManager().GetInterface(Report()->AddSection(Ansi(name)), section); });
    }
    HRESULT AddNote(const WideString& text) override {
        return Guarded([&] { Report()->AddNote(Ansi(text)); });
    }
    // There are two results: saved is false when the report could not create the file, while the
    // HRESULT comes from Guarded.
    HRESULT SaveToFile(const WideString& fileName, bool& saved) override {
        saved = false;
        return Guarded([&] { saved = Report()->SaveToFile(Ansi(fileName)); });
    }
    HRESULT ShowInMessages() override {
        return Guarded([&] { Report()->ShowInMessages(); });
    }
    // Hands out the raw C++ object. The void pointer is made from a yzan::TLogReport pointer, so
    // it must be cast back to exactly that type, and no reference is taken for it here.
    HRESULT GetObject(void*& object) override {
        object = nullptr;
        return Guarded([&] { object = Report(); });
    }

private:
    yzan::TLogReport* Report() const { return ObjectAs<yzan::TLogReport>(); }
};

}  // namespace

TMappedAdaptedObjectManager& YZANObjectManager() {
    // The lambda runs once, on the first call, and the language makes other threads wait until it
    // has finished. The manager is never deleted, so the returned reference stays valid even while
    // other statics are being destroyed at exit.
    static TMappedAdaptedObjectManager* manager = [] {
        auto* m = new TMappedAdaptedObjectManager;
        // Each line ties a data class to its adapter. A further data class needs its own line here
        // before the getters above can hand out an interface on it.
        m->Map<TOption_Importer, TImporterOptionAdapter>();
        m->Map<TOption_Report, TReportOptionAdapter>();
        m->Map<TYZANImptPreference, TPreferenceAdapter>();
        m->Map<yzan::TLogSection, TLogSectionAdapter>();
        m->Map<yzan::TLogReport, TLogReportAdapter>();
        return m;
    }();
    return *manager;
}
