// The Capture project file and the simulation profile readers, and a
// profile's mapping onto simulation settings, without a host.
#include "FuzzSupport.h"
#include "PSpiceProfileImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string project = fuzz::WriteInput(data, size, "design.opj");
    TOrcadProject orcad(project);
    if (orcad.Load()) {
        AnsiString active;
        std::vector<AnsiString> profiles;
        orcad.GetProfiles(active, profiles);
    }
    const std::string file = fuzz::WriteInput(data, size, "profile.sim");
    TPSpiceSimulationProfile profile(file, nullptr);
    if (profile.Load()) {
        TBaseQelSimNetlistSettings settings;
        ApplyProfile(profile, settings);
        TBaseQelSimNetlistSettings back;
        back.LoadFromParameterString(settings.SaveToParameterString());
    }
    return 0;
}
