// Plexwrighter libraries imported onto a started host: one schematic
// library per library group, with their models, through the importer's
// file road, as `quorin import DEVICE.LIB` (or USER.LIB) takes it. The
// partner library each import reads comes from the preferences, which name
// a sound one of the fixture writer.
#include <cstdlib>

#include "FuzzImport.h"
#include "FuzzSupport.h"
#include "IniFiles.h"
#include "PWCircuitWriter.h"
#include "PW_Import.h"
#include "Registry.h"

namespace {

void NamePartners() {
    static const bool named = [] {
        // Written before the host starts: the plug-in reads its preferences when it loads.
        const std::string device = fuzz::WorkFolder() + "partner_DEVICE.LIB";
        const std::string user = fuzz::WorkFolder() + "partner_USER.LIB";
        pwfixture::WriteFile(device, pwfixture::DeviceLibBytes(pwfixture::CircuitDeviceLib()));
        pwfixture::WriteFile(user, pwfixture::UserLibBytes(pwfixture::CircuitUserLib()));
        // Into the settings folder the host is started on.
        const char* before = std::getenv("QUORIN_HOME");
        const std::string saved = before ? before : "";
        ::setenv("QUORIN_HOME", (fuzz::WorkFolder() + "home").c_str(), 1);
        {
            TRegistryIniFile ini(PW2000PreferenceKey());
            ini.WriteString(cPW2000ImporterSection, "PW2000DeviceLibPath", device);
            ini.WriteString(cPW2000ImporterSection, "PW2000UserLibPath", user);
        }
        if (before) ::setenv("QUORIN_HOME", saved.c_str(), 1);
        else ::unsetenv("QUORIN_HOME");
        fuzz::StartImportHost();
        return true;
    }();
    (void)named;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NamePartners();
    for (const char* name : {"DEVICE.LIB", "USER.LIB"}) fuzz::ImportBytes("PW2000", "Plinth.IWZ", data, size, name);
    return 0;
}
