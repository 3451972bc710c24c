#include "PW_SimSettings.h"

#include "IniFiles.h"
#include "SysUtils.h"

namespace {

AnsiString gCurrentFile;

}  // namespace

void IniSetFileName(const AnsiString& fileName) { gCurrentFile = fileName; }

AnsiString IniGetFileName() { return gCurrentFile; }

bool IniWriteString(const AnsiString& section, const AnsiString& key, const AnsiString& value) {
    if (gCurrentFile.empty()) return false;
    try {
        TIniFile ini(gCurrentFile);
        ini.WriteString(section, key, value);
        return true;
    } catch (const Exception&) {
        return false;
    }
}
