// The persisted preferences of an importer plug-in: where they live in the
// registry store and the one process-wide instance, made and loaded when the
// plug-in starts and saved and freed when it stops.
#pragma once

#include "IniFiles.h"
#include "RT_Runtime.h"
#include "Registry.h"
#include "SysUtils.h"

// <settings key>\Preferences\<plugin>\Preferences under the current user.
inline AnsiString ImporterPreferenceKey(const AnsiString& plugin) {
    return GetVantorConsoleRegistryKey() + "\\Preferences\\" + plugin + "\\Preferences";
}

// Reads or writes a preference object (LoadFromIni / SaveToIni) through the
// registry store under key.
template <class TPreference>
void LoadPreferenceFromKey(TPreference& preference, const AnsiString& key) {
    TRegistryIniFile ini(key);
    preference.LoadFromIni(ini);
}

template <class TPreference>
void SavePreferenceToKey(const TPreference& preference, const AnsiString& key) {
    TRegistryIniFile ini(key);
    preference.SaveToIni(ini);
}

// The process-wide preferences of a plug-in (nullptr outside Start and
// Stop). A store that cannot be read leaves the defaults; one that cannot
// be written at unload keeps its last values.
template <class TPreference>
class TPreferenceInstance {
public:
    TPreference* Get() const { return preference_; }

    void Start() {
        if (preference_) return;
        preference_ = new TPreference;
        try {
            preference_->Load();
        } catch (const Exception&) {
        }
    }

    void Stop() {
        if (!preference_) return;
        try {
            preference_->Save();
        } catch (const Exception&) {
        }
        delete preference_;
        preference_ = nullptr;
    }

private:
    TPreference* preference_ = nullptr;
};
