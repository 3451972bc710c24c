// The runtime environment of a library: where the host keeps its preferences
// and files, plain message dialogs with the automated-test mode, temporary
// files, and the small helpers single libraries carry.
//
// Folder texts end with the platform's separator "/" unless noted. The
// install folder is the folder of the host's executable (or $QUORIN_INSTALL_DIR
// when a host that runs embedded in another program sets it); the settings
// folder is $QUORIN_HOME, else ~/.quorin.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ComBase.h"
#include "WinMessageBox.h"
#include "WinStrings.h"

class TStrings;
class TCanvas;
struct TRect;

// ---------------------------------------------------------------------------
// Preferences and settings keys (registry paths, "\" separated).

// "PrefFolder.ini" in the System folder, section "Preference Location": when
// it has a value named key, location := "\" + value and the answer is true.
bool ReadPreferenceLocationFromIni(const AnsiString& key, AnsiString& location);
// The preference location for key, found once into (found, location): the
// registry ("Software\Quorin2004", sub-key "Preference Location"), then
// "PrefFolder.ini", then "\Quorin2004".
AnsiString GetPreferenceLocation(bool& found, AnsiString& location, const AnsiString& key);
// The library's own location for key "Application", found once.
AnsiString GetApplicationPreferenceLocation();
AnsiString GetSettingsRootKey();            // "Software" + the location
AnsiString GetVantorConsoleRegistryKey();   // GetSettingsRootKey + "\VantorConsole"
// The key of the forms' saved sizes and places: GetVantorConsoleRegistryKey + "\Forms\".
const AnsiString& GetFormsSettingsKey();

// ---------------------------------------------------------------------------
// Folders.

AnsiString GetInstallFolder();
AnsiString GetSystemFolder();              // install + "System/"
AnsiString GetResourcesFolder();           // System + "Resources/"
AnsiString GetLocalizedResourcesFolder();
AnsiString GetHelpFolder();                // localized resources + "Help/"
AnsiString GetInstallHelpFolder();         // install + "Help/"
AnsiString GetButtonsFolder();             // System + "Buttons/"
AnsiString GetDocumentImagesFolder();      // System + "DocumentImages/"
// The platform's special folders by their numbers (5 the user's
// documents, 26 and 28 the application data); empty when unknown. Never created.
AnsiString GetSpecialFolderPath(int32_t folderId);
AnsiString GetAppDataFolder();             // the settings folder (no final "/")
// The settings folder + the preference location (no final "/"); created when missing.
AnsiString GetUserDataFolder();
AnsiString GetApplicationDataFolder();
// A name with a folder unchanged; a bare name in the help folder when it is
// there, else in the install help folder.
AnsiString ResolveInstallFile(const AnsiString& fileName);

// ---------------------------------------------------------------------------
// Locale.

uint32_t GetSystemLocaleId();
uint32_t GetPrimaryLanguageId();
// The system locale, mapped by "LanguageMappings.dat" of the Resources folder
// (read once per process; a missing file is not looked for again).
uint32_t GetMappedLocaleId();

// ---------------------------------------------------------------------------
// Message dialogs. In test mode each writes "ShowDialogWithCaption with" +
// caption + " " + text to standard output and ends the process with exit
// code 1, instead of waiting for a user.

int ShowMessageDialog(const AnsiString& caption, const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons);
void ShowErrorMessage(const AnsiString& text, const AnsiString& caption = AnsiString());
void ShowWarningMessage(const AnsiString& text, const AnsiString& caption = AnsiString());
void ShowInformationMessage(const AnsiString& text, const AnsiString& caption = AnsiString());
// Yes and No; true on Yes. Not affected by the test mode.
bool ConfirmYesNo(const AnsiString& text);

// True when the local machine's registry key "\Software\Quorin\TestMode" exists.
bool IsTestModeOn();
// Flushes standard output and ends the process with the exit code.
[[noreturn]] void HaltProcess(int exitCode);

// ---------------------------------------------------------------------------
// Other operations.

// A new, empty file with a unique name beginning "Qzr" in the temporary
// folder (or the given folder); empty on failure.
AnsiString CreateTempFileName();
AnsiString CreateTempFileNameIn(const AnsiString& folder);
// An environment variable, at most 255 characters, empty when absent.
AnsiString GetEnvironmentString(const AnsiString& name);
// No keyboard is attached to this platform's process: these answer false.
bool IsControlKeyDown();
bool IsShiftKeyDown();
bool IsAltKeyDown();
// The platform answers the version of the system the code was written for
// last (6.1), so that the newer behaviours are chosen.
bool IsWindows2000();
bool IsWindowsVistaOrLater();
AnsiString IncludeTrailingChar(const AnsiString& text, char c);
AnsiString RemoveTrailingChar(const AnsiString& text, char c);
AnsiString PrependCharIfMissing(const AnsiString& text, char c);
bool SameTextNoCase(const AnsiString& a, const AnsiString& b);
void* GetHostModuleHandle();

// An interfaced object without reference counting: AddRef and Release answer
// 1 and never free it; its owner does. Use with QUORIN_IUNKNOWN_IMPL.
class TNonRefCountedInterfacedObject {
public:
    virtual ~TNonRefCountedInterfacedObject() = default;
    ULONG DoAddRef() { return 1; }
    ULONG DoRelease() { return 1; }
};

// ---------------------------------------------------------------------------
// Helpers single libraries carry.

// The platform keeps no pending input/output error code; nothing to discard.
void ClearIOResult();
// Replaces each of  " * . / : < > ? \ |  by "_".
AnsiString MakeValidFileName(const AnsiString& text);
// The width of a text as it would be drawn (in pixels of the caller's font).
using TTextWidthFunction = std::function<int32_t(const AnsiString& text)>;
// Shortens a path by replacing leading folders with "..." until it fits the
// width as measured; the file name alone is answered even when still too wide.
AnsiString ShortenPathToWidth(const AnsiString& path, const TTextWidthFunction& textWidth, int32_t width);
// The same, measured with the canvas's font.
AnsiString ShortenPathToWidth(const AnsiString& path, TCanvas* canvas, int32_t width);
// Fills the rectangle with the colour as the brush colour.
void FillRectColor(TCanvas* canvas, const TRect& rect, int32_t colour);
// One line in the font colour, vertically centred in the rectangle narrowed
// by 2 pixels left and right; alignment 0 left, 1 right, 2 centred (any other
// value left).
void DrawTextInRect(TCanvas* canvas, const TRect& rect, int32_t fontColour, int32_t alignment, const AnsiString& text);
// The platform's standard wait and arrow cursors.
void ShowWaitCursor();
void ShowArrowCursor();
// A number with an engineering suffix: F P N U M K G T and MEG ("4.7u", "2MEG").
long double StrToFloatWithUnitSuffix(const ShortString& text);
int32_t CompareNaturalCaseSensitive(const AnsiString& a, const AnsiString& b);
AnsiString GetComputerNameStr();
AnsiString GetUserNameStr();
// The file's version (most significant part in the high 32 bits); 0 when the
// file has no version resource, which is every file of this platform. Raises
// when the file cannot be read.
uint64_t GetFileVersion(const AnsiString& fileName);
// Adds folder + name of every file of the folder, then (when recurse is set)
// the files of each sub-folder in the order they were found.
void ListFilesRecursive(const AnsiString& folder, bool recurse, TStrings& list);
int32_t MaxInt2(int32_t a, int32_t b);
int32_t MinInt2(int32_t a, int32_t b);

// Unit start-up and shut-down.
void InitRuntimeUnit();
void FinalizeRuntimeUnit();
