/*
 * Tells the rest of the program about its surroundings: where settings, resources and help lie,
 * which language applies, who the user is; it also holds helpers for dialogs, temporary files,
 * text and numbers. The folder functions build on one another from GetInstallFolder, while the
 * settings keys and the user's data folder come from one preference location. That location, the
 * forms key and the language mappings are worked out on first use and kept in the unit's globals.
 * FinalizeRuntimeUnit frees them and resets their flags, so a later call would work them out
 * again.
 */
#include "RT_Runtime.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <utility>

#include "Classes.h"
#include "Dialogs.h"
#include "DynLib.h"
#include "IniFiles.h"
#include "RT_ClientAPI.h"
#include "RT_Workspace.h"
#include "Registry.h"
#include "SysUtils.h"
#include "WinFiles.h"

namespace {

// The leading backslash is part of the value, because callers append it directly: "Software"
// becomes Software\Quorin2004, and as a folder part it reads /Quorin2004.
constexpr const char* cDefaultPreferenceLocation = "\\Quorin2004";

// The unit's state is plain (pointers and flags), so that it is valid before
// any constructor of the library has run: the library's start-up may come
// first. Objects are made on first use and freed at shut-down.
bool gApplicationLocationFound = false;
AnsiString* gApplicationLocation = nullptr;
AnsiString* gFormsSettingsKey = nullptr;

// Language mappings: source locale -> target locale, loaded once.
using TLanguageMappingList = std::vector<std::pair<uint32_t, uint32_t>>;
struct TLanguageMappings {
    // True with entries still null records that a load was tried and brought nothing, so the file
    // is not looked for again on each call.
    bool attempted;
    TLanguageMappingList* entries;
};
TLanguageMappings gLanguageMappings = {false, nullptr};

// Paths on this platform use "/"; the preference location is a registry path.
AnsiString LocationAsFolder(const AnsiString& location) {
    AnsiString folder = location;
    for (char& c : folder)
        if (c == '\\') c = '/';
    return folder;
}

void LoadLanguageMappings(TLanguageMappings& mappings) {
    // Set before anything can fail, so a missing or unreadable file also counts as tried.
    mappings.attempted = true;
    AnsiString path = GetResourcesFolder() + "LanguageMappings.dat";
    if (!FileExists(path)) return;
    auto* entries = new TLanguageMappingList;
    try {
        std::string bytes;
        if (!ReadWholeFile(path, bytes)) throw EInOutError("Cannot read " + path);
        size_t start = 0;
        // The test is <= so that a start equal to the size gives one last empty line. Such lines,
        // like the one between \r and \n, have no '=' and are passed over; start then moves beyond
        // the size and the loop ends.
        while (start <= bytes.size()) {
            size_t end = bytes.find_first_of("\r\n", start);
            if (end == std::string::npos) end = bytes.size();
            AnsiString line = bytes.substr(start, end - start);
            size_t eq = line.find('=');
            int32_t source = 0, target = 0;
            // Both sides must be whole numbers, as in 3079=1031; any other line is skipped without
            // a message.
            if (eq != AnsiString::npos && TryStrToInt(line.substr(0, eq), source) &&
                TryStrToInt(line.substr(eq + 1), target))
                entries->emplace_back(static_cast<uint32_t>(source), static_cast<uint32_t>(target));
            start = end + 1;
        }
        // The list is handed over only once it is complete, so the catch block can delete it
        // without leaving a pointer to it in mappings.
        mappings.entries = entries;
    } catch (...) {
        // An unreadable file means no mapping.
        delete entries;
    }
}

// Locale identifiers of the languages the host ships resources for.
struct TLocaleName {
    const char* prefix;
    uint32_t id;
};
// The order matters, since the first matching prefix wins: regional entries stand before their
// bare language. With "de" ahead of "de_AT", an Austrian locale would give 1031 instead of 3079.
constexpr TLocaleName cLocaleNames[] = {
    {"en_GB", 2057}, {"en", 1033}, {"de_AT", 3079}, {"de_CH", 2055}, {"de", 1031}, {"fr_CA", 3084},
    {"fr", 1036},    {"it", 1040}, {"es", 3082},    {"pt_BR", 1046}, {"pt", 2070}, {"nl", 1043},
    {"sv", 1053},    {"da", 1030}, {"fi", 1035},    {"nb", 1044},    {"pl", 1045}, {"cs", 1029},
    {"hu", 1038},    {"ru", 1049}, {"ja", 1041},    {"ko", 1042},    {"zh_TW", 1028}, {"zh", 2052},
};

const char* LocaleEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as unset, and the next one is asked.
        if (value && *value) return value;
    }
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------

bool ReadPreferenceLocationFromIni(const AnsiString& key, AnsiString& location) {
    AnsiString path = GetSystemFolder() + "PrefFolder.ini";
    if (!FileExists(path)) return false;
    TIniFile ini(path);
    // On a false answer location is left as the caller passed it.
    if (!ini.ValueExists("Preference Location", key)) return false;
    location = "\\" + ini.ReadString("Preference Location", key, "");
    return true;
}

// Asks the user's registry first, then PrefFolder.ini, then takes the built-in default. The caller
// owns found and location, and together they form the cache: once found is true, location is
// returned with no further lookup.
AnsiString GetPreferenceLocation(bool& found, AnsiString& location, const AnsiString& key) {
    if (!found) {
        TRegistry registry(KEY_READ);
        registry.SetRootKey(HKEY_CURRENT_USER);
        if (registry.KeyExists("Software\\Quorin2004")) {
            TRegistryIniFile ini("Software\\Quorin2004", KEY_READ);
            if (ini.ValueExists("Preference Location", key)) {
                found = true;
                location = "\\" + ini.ReadString("Preference Location", key, "");
            }
        }
    }
    if (!found) {
        AnsiString fromIni;
        if (ReadPreferenceLocationFromIni(key, fromIni)) {
            found = true;
            location = fromIni;
        }
    }
    if (!found) {
        // The default counts as found too, so a setting made later in the run is not noticed until
        // the flag is reset.
        found = true;
        location = cDefaultPreferenceLocation;
    }
    return location;
}

AnsiString GetApplicationPreferenceLocation() {
    if (!gApplicationLocation) gApplicationLocation = new AnsiString;
    return GetPreferenceLocation(gApplicationLocationFound, *gApplicationLocation, "Application");
}

AnsiString GetSettingsRootKey() { return "Software" + GetApplicationPreferenceLocation(); }

AnsiString GetVantorConsoleRegistryKey() { return GetSettingsRootKey() + "\\VantorConsole"; }

// The reference points into the cached string and is valid only until FinalizeRuntimeUnit deletes
// it.
const AnsiString& GetFormsSettingsKey() {
    if (!gFormsSettingsKey) gFormsSettingsKey = new AnsiString(GetVantorConsoleRegistryKey() + "\\Forms\\");
    return *gFormsSettingsKey;
}

// ---------------------------------------------------------------------------

AnsiString GetInstallFolder() {
    // The environment variable goes before the program's own path; set but empty, it is treated as
    // not set.
    const char* embedded = std::getenv("QUORIN_INSTALL_DIR");
    AnsiString folder = embedded ? embedded : "";
    if (folder.empty()) {
        AnsiString exe = GetModuleFileName(GetModuleHandle(nullptr));
        size_t slash = exe.rfind('/');
        // The slash is kept: /opt/app/run gives /opt/app/.
        folder = slash == AnsiString::npos ? AnsiString() : exe.substr(0, slash + 1);
    }
    return IncludeTrailingBackslash(folder);
}

AnsiString GetSystemFolder() { return GetInstallFolder() + "System/"; }
AnsiString GetResourcesFolder() { return GetSystemFolder() + "Resources/"; }

AnsiString GetLocalizedResourcesFolder() {
    // With the system language switched off, the answer is the System folder itself, not Resources
    // below it, so the help folder becomes System/Help/.
    if (!Host_GetUseSystemLocaleLanguage()) return GetSystemFolder();
    AnsiString mapped = GetResourcesFolder() + IntToStr(static_cast<int32_t>(GetMappedLocaleId())) + "/";
    // Only the mapped folder is tested. For de_AT without a mapping, Resources/3079/ is tried
    // first, and if it is absent Resources/7/ is returned without a check that it exists.
    if (DirectoryExists(mapped)) return mapped;
    return GetResourcesFolder() + IntToStr(static_cast<int32_t>(GetPrimaryLanguageId())) + "/";
}

AnsiString GetHelpFolder() { return GetLocalizedResourcesFolder() + "Help/"; }
AnsiString GetInstallHelpFolder() { return GetInstallFolder() + "Help/"; }
AnsiString GetButtonsFolder() { return GetSystemFolder() + "Buttons/"; }
AnsiString GetDocumentImagesFolder() { return GetSystemFolder() + "DocumentImages/"; }

AnsiString GetSpecialFolderPath(int32_t folderId) {
    switch (folderId) {
        case 5: {  // the user's documents
            const char* home = std::getenv("HOME");
            return home ? AnsiString(home) : AnsiString();
        }
        // Both identifiers lead to the same folder; there is no separate local one here.
        case 26:  // the user's application data
        case 28:  // the user's local application data
            return QuorinSettingsFolder();
        default:
            return {};
    }
}

AnsiString GetAppDataFolder() { return GetSpecialFolderPath(26); }

// Asking for the folder also creates it when it is missing. The location brings its own leading
// slash, so none is put in between.
AnsiString GetUserDataFolder() {
    AnsiString folder = GetAppDataFolder() + LocationAsFolder(GetApplicationPreferenceLocation());
    if (!DirectoryExists(folder)) ForceDirectories(folder);
    return folder;
}

AnsiString GetApplicationDataFolder() { return GetUserDataFolder(); }

AnsiString ResolveInstallFile(const AnsiString& fileName) {
    // A name with a slash anywhere is taken as a path already chosen by the caller and comes back
    // unchanged, even if relative.
    if (fileName.find('/') != AnsiString::npos) return fileName;
    AnsiString inHelp = GetHelpFolder() + fileName;
    if (FileExists(inHelp)) return inHelp;
    // This last candidate is not tested, so a returned path does not prove that the file exists.
    return GetInstallHelpFolder() + fileName;
}

// ---------------------------------------------------------------------------

uint32_t GetSystemLocaleId() {
    const char* value = LocaleEnvironment();
    // 1033 serves both when no variable is set and when none of the prefixes match, as with the
    // locale "C".
    if (!value) return 1033;
    AnsiString name = value;
    // Only the start of the name is compared, so fr_FR.UTF-8 matches "fr" and gives 1036.
    for (const TLocaleName& entry : cLocaleNames)
        if (name.compare(0, std::strlen(entry.prefix), entry.prefix) == 0) return entry.id;
    return 1033;
}

// Keeps the low ten bits, which hold the language without its region: 2057 (0x0809) gives 9.
uint32_t GetPrimaryLanguageId() { return GetSystemLocaleId() & ~0xFC00u; }

uint32_t GetMappedLocaleId() {
    TLanguageMappings& mappings = gLanguageMappings;
    uint32_t system = GetSystemLocaleId();
    if (!mappings.entries) {
        if (mappings.attempted) return system;
        LoadLanguageMappings(mappings);
        if (!mappings.entries) return system;
    }
    // Where a source locale is listed twice, the first line of the file decides.
    for (const auto& [source, target] : *mappings.entries)
        if (source == system) return target;
    return system;
}

// ---------------------------------------------------------------------------

int ShowMessageDialog(const AnsiString& caption, const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
    // In test mode no dialog opens: the text goes to standard output and the process ends with
    // exit code 1. HaltProcess does not return, so the dialog below is not reached.
    if (IsTestModeOn()) {
        std::cout << "ShowDialogWithCaption with" << caption << " " << text << std::endl;
        HaltProcess(1);
    }
    return MessageDlgCaption(caption, text, type, buttons, 0);
}

void ShowErrorMessage(const AnsiString& text, const AnsiString& caption) {
    ShowMessageDialog(caption.empty() ? "Error" : caption, text, mtError, mbOKOnly);
}

void ShowWarningMessage(const AnsiString& text, const AnsiString& caption) {
    ShowMessageDialog(caption.empty() ? "Warning" : caption, text, mtWarning, mbOKOnly);
}

void ShowInformationMessage(const AnsiString& text, const AnsiString& caption) {
    ShowMessageDialog(caption.empty() ? "Information" : caption, text, mtInformation, mbOKOnly);
}

// Only mrYes counts as consent; any other way out of the dialog gives false.
bool ConfirmYesNo(const AnsiString& text) { return MessageDlg(text, mtConfirmation, mbYesNo, 0) == mrYes; }

// The mere presence of the key is the switch, and no value in it is read. The registry is asked on
// each call.
bool IsTestModeOn() {
    TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    bool open = registry.OpenKeyReadOnly("\\Software\\Quorin\\TestMode");
    registry.CloseKey();
    return open;
}

void HaltProcess(int exitCode) {
    // _Exit runs no destructors or exit handlers and need not flush streams, so both output layers
    // are flushed by hand first. An exception from the flush is swallowed, so that the process
    // still ends.
    try {
        std::cout.flush();
    } catch (...) {
    }
    std::fflush(stdout);
    std::_Exit(exitCode);
}

// ---------------------------------------------------------------------------

AnsiString CreateTempFileName() { return CreateTempFileNameIn(GetTempPath()); }

AnsiString CreateTempFileNameIn(const AnsiString& folder) {
    if (folder.empty()) return {};
    AnsiString pattern = IncludeTrailingBackslash(folder) + "QzrXXXXXX";
    // mkstemp writes the final name over the six X characters, so it needs a writable,
    // zero-terminated buffer rather than the string itself.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    int fd = mkstemp(buffer.data());
    if (fd < 0) return {};
    // Callers get only the name, so the descriptor is closed here; otherwise each call would use
    // one up. The empty file stays on disk, and removing it is left to the caller.
    close(fd);
    return AnsiString(buffer.data());
}

AnsiString GetEnvironmentString(const AnsiString& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) return {};
    AnsiString text = value;
    // Longer values are cut to 255 bytes without notice. An unset variable and an empty one look
    // alike to the caller.
    if (text.size() > 255) text.resize(255);
    return text;
}

bool IsControlKeyDown() { return false; }
bool IsShiftKeyDown() { return false; }
bool IsAltKeyDown() { return false; }

namespace {
// The version is a fixed 6.1, so IsWindows2000 is false and IsWindowsVistaOrLater true wherever
// the program runs.
constexpr uint32_t cPlatformMajorVersion = 6;
constexpr uint32_t cPlatformMinorVersion = 1;
}  // namespace

bool IsWindows2000() { return cPlatformMajorVersion == 5 && cPlatformMinorVersion == 0; }
bool IsWindowsVistaOrLater() { return cPlatformMajorVersion > 5; }

// Empty text gives the character alone, so an empty folder name would turn into "/".
AnsiString IncludeTrailingChar(const AnsiString& text, char c) {
    if (!text.empty() && text.back() == c) return text;
    return text + c;
}

AnsiString RemoveTrailingChar(const AnsiString& text, char c) {
    // One character at most is removed: "a//" becomes "a/".
    if (!text.empty() && text.back() == c) return text.substr(0, text.size() - 1);
    return text;
}

AnsiString PrependCharIfMissing(const AnsiString& text, char c) {
    if (!text.empty() && text.front() == c) return text;
    return c + text;
}

bool SameTextNoCase(const AnsiString& a, const AnsiString& b) { return SameText(a, b); }

void* GetHostModuleHandle() { return GetModuleHandle(nullptr); }

// ---------------------------------------------------------------------------

void ClearIOResult() {}

AnsiString MakeValidFileName(const AnsiString& text) {
    // Separators are in the set as well, so a path turns into a single name: a/b:c gives a_b_c.
    static const TCharSet invalid = MakeCharSet("\"*./:<>?\\|");
    AnsiString result = text;
    for (char& c : result)
        if (IsCharInSet(c, invalid)) c = '_';
    return result;
}

namespace {

// Drops the first folder of a directory part and marks the cut with "...".
AnsiString ShortenByOneFolder(const AnsiString& directory, char separator) {
    // Repeated calls take /a/b/c/ to /.../b/c/, then /.../c/, then /.../; the caller watches for
    // that last form. A lone separator gives empty text, which lets the caller's loop come to an
    // end.
    const AnsiString single(1, separator);
    const AnsiString ellipsis = AnsiString("...") + separator;
    if (directory == single) return {};
    AnsiString part = directory;
    bool leading = false;
    if (!part.empty() && part.front() == separator) {
        part.erase(0, 1);
        leading = true;
    }
    // The mark of an earlier cut is taken off first; otherwise it would be dropped as if it were
    // the first folder, then put back, and the path would never get shorter.
    if (part.compare(0, ellipsis.size(), ellipsis) == 0) part.erase(0, ellipsis.size());
    size_t p = part.find(separator);
    if (p == AnsiString::npos)
        part.clear();
    else
        part = ellipsis + part.substr(p + 1);
    if (leading) part = single + part;
    return part;
}

}  // namespace

AnsiString ShortenPathToWidth(const AnsiString& path, const TTextWidthFunction& textWidth, int32_t width) {
    // A single backslash anywhere makes the whole path a backslash path.
    const char separator = path.find('\\') != AnsiString::npos ? '\\' : '/';
    AnsiString result = path;
    size_t last = path.rfind(separator);
    // With no folder in front of the name there is nothing to cut, so the path is returned even if
    // it is too wide.
    if (last == AnsiString::npos || last == 0) return result;

    AnsiString directory = path.substr(0, last + 1);
    const AnsiString name = path.substr(last + 1);
    AnsiString drive;
    size_t colon = directory.find(':');
    if (colon != AnsiString::npos) {
        size_t end = colon + 1;
        while (end < directory.size() && directory[end] == separator) ++end;
        drive = directory.substr(0, end);
        if (!drive.empty() && drive.back() == separator) drive.pop_back();
        directory = directory.substr(end);
        if (directory.empty() || directory.front() != separator) directory = separator + directory;
    }

    // The shortest form that still starts at the root. From here the loop gives up the drive and
    // the leading separator, leaving ".../" and the name, and after that the name alone.
    const AnsiString cut = AnsiString(1, separator) + "..." + separator;
    // The loop stops as soon as the text fits or both parts are used up. The file name itself is
    // never shortened, so the result can still be wider than width.
    while ((!drive.empty() || !directory.empty()) && textWidth(result) > width) {
        if (directory != cut) {
            if (!directory.empty())
                directory = ShortenByOneFolder(directory, separator);
            else
                drive.clear();
        } else {
            drive.clear();
            directory = AnsiString("...") + separator;
        }
        result = drive + directory + name;
    }
    return result;
}

long double StrToFloatWithUnitSuffix(const ShortString& shortText) {
    const AnsiString& text = shortText.str();
    if (text.empty()) return 0;
    // Where the number ends: blanks, sign, digits, fraction, exponent.
    size_t p = 0;
    while (p < text.size() && text[p] == ' ') ++p;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
    while (p < text.size() && IsCharInSet(text[p], MakeCharSet("0123456789"))) ++p;
    if (p < text.size() && text[p] == '.') {
        ++p;
        while (p < text.size() && text[p] >= '0' && text[p] <= '9') ++p;
    }
    // An E belongs to the number only if a digit follows, with or without a sign between: 1E3K is
    // 1000 times 1e3, while in 2E the letter is left over and the value stays 2.
    if (p < text.size() && (text[p] == 'E' || text[p] == 'e')) {
        size_t q = p + 1;
        if (q < text.size() && (text[q] == '+' || text[q] == '-')) ++q;
        if (q < text.size() && text[q] >= '0' && text[q] <= '9') {
            while (q < text.size() && text[q] >= '0' && text[q] <= '9') ++q;
            p = q;
        }
    }
    // strtold sees only the part measured above, so forms it would accept by itself, such as
    // hexadecimal or "inf", are not read as numbers.
    AnsiString number = text.substr(0, p);
    long double value = 0;
    {
        AnsiString digits = Trim(number);
        if (!digits.empty() && digits != "+" && digits != "-" && digits != ".") value = std::strtold(digits.c_str(), nullptr);
    }
    if (p >= text.size()) return value;
    const AnsiString upper = UpperCase(text);
    // Only the character right after the number sets the scale, in either case, and what follows
    // is ignored: 4.7kOhm gives 4700. Unknown letters leave the value as it is.
    switch (upper[p]) {
        case 'F': return value * 1e-15L;
        case 'P': return value * 1e-12L;
        case 'N': return value * 1e-9L;
        case 'U': return value * 1e-6L;
        // Upper and lower case M both mean milli; mega has to be written MEG. So 2M is 0.002 and
        // 2meg is 2000000.
        case 'M': return upper.compare(p, 3, "MEG") == 0 ? value * 1e6L : value * 1e-3L;
        case 'K': return value * 1e3L;
        case 'G': return value * 1e9L;
        case 'T': return value * 1e12L;
        default: return value;
    }
}

int32_t CompareNaturalCaseSensitive(const AnsiString& a, const AnsiString& b) { return CompareStringsNatural(a, b, true); }

AnsiString GetComputerNameStr() {
    char buffer[257] = {};
    // The size passed leaves out the last byte, which stays zero, so a host name cut to fit is
    // still terminated.
    if (gethostname(buffer, sizeof buffer - 1) != 0) return {};
    return AnsiString(buffer);
}

// Looked up once per process: the account database is read for every file
// ownership check otherwise.
AnsiString GetUserNameStr() {
    static const AnsiString user = [] {
        // The account entry of the effective user goes first; the USER variable, which anyone can
        // set, is asked only when there is no such entry.
        if (passwd* entry = getpwuid(geteuid()); entry && entry->pw_name) {
            AnsiString name = entry->pw_name;
            if (name.size() > 256) name.resize(256);
            return name;
        }
        return GetEnvironmentString("USER");
    }();
    return user;
}

uint64_t GetFileVersion(const AnsiString& fileName) {
    struct stat st {};
    // A file that stat cannot reach raises an exception with the system's reason; any other file
    // answers 0.
    if (stat(fileName.c_str(), &st) != 0)
        throw EInOutError("The version of \"" + fileName + "\" cannot be read: " + std::strerror(errno));
    return 0;
}

void ListFilesRecursive(const AnsiString& folder, bool recurse, TStrings& list) {
    // No folder is no folder: never the file system's root.
    if (folder.empty()) return;
    AnsiString base = IncludeTrailingBackslash(folder);
    std::vector<FolderEntry> entries;
    // A folder that cannot be listed adds nothing and raises no error, so one unreadable branch
    // does not stop the rest.
    if (!ListFolder(base, entries)) return;
    std::vector<AnsiString> subFolders;
    for (const FolderEntry& entry : entries) {
        // Following "." would list the same folder without end, and ".." would climb out of the
        // tree.
        if (entry.name == "." || entry.name == "..") continue;
        if (entry.isDirectory)
            subFolders.push_back(base + entry.name);
        else
            list.Add(base + entry.name);
    }
    if (!recurse) return;
    // Sub-folders wait until the folder's own files are in the list. The list is only added to, so
    // entries the caller already had stay in front.
    for (const AnsiString& sub : subFolders) ListFilesRecursive(sub, true, list);
}

int32_t MaxInt2(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t MinInt2(int32_t a, int32_t b) { return a < b ? a : b; }

// ---------------------------------------------------------------------------

void InitRuntimeUnit() { BindCursorEntryPoints(); }

void FinalizeRuntimeUnit() {
    delete gFormsSettingsKey;
    gFormsSettingsKey = nullptr;
    delete gApplicationLocation;
    gApplicationLocation = nullptr;
    // The flag has to fall together with the string: left true, the next call would return a new,
    // empty location without any lookup.
    gApplicationLocationFound = false;
    delete gLanguageMappings.entries;
    gLanguageMappings = {false, nullptr};
}
