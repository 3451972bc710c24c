// The host function table and the library's client access.
//
// Every library runs inside the host process. The host executable exports a
// table of plain functions named ClientAPI_*; this unit looks them up by name
// once at load, from the program that loaded the library, and wraps the ones
// the system calls so that a missing export gives a neutral answer instead of
// a crash. It also keeps the library's client and server-module references.
#pragma once

#include <cstdint>
#include <vector>

#include "ComBase.h"
#include "WinStrings.h"

struct IClient;
struct IServerModule;

// ---------------------------------------------------------------------------
// The shapes of the host exports the wrappers call. The host implements them
// with exactly these C signatures (extern "C", default visibility).

// Hands out a counted reference to the host's client; leaves *client alone
// when it has none.
using TClientAPI_GetClientInterface = void (*)(IClient** client);
using TClientAPI_GetBoolean = bool (*)();
using TClientAPI_SetBoolean = void (*)(bool value);
// The locale preference answers a 32-bit value of which only the low byte counts.
using TClientAPI_GetUseSystemLocaleLanguage = uint32_t (*)();
using TClientAPI_RemoveSynchronize = void (*)(IUnknown* object);
using TClientAPI_ExistSpecific = bool (*)(const char* path);
// Text results: the host writes a zero-terminated text of at most
// cHostTextBufferSize bytes (terminator included) into result.
using TClientAPI_PathToText = void (*)(const char* path, char* result);
using TClientAPI_PathExtToText = void (*)(const char* path, const char* extension, char* result);
using TClientAPI_GetTranslationManager = void (*)(IUnknown** manager);
// font: a LOGFONT the host may rewrite; nonzero when it did.
using TClientAPI_UpdateFont = int32_t (*)(void* font);
using TClientAPI_SetErrorInfo = void (*)(const WideChar* source, const WideChar* description, void* object);
using TClientAPI_ClearErrorInfo = void (*)();
using TClientAPI_HandleException = void (*)(void* exceptionObject);
using TClientAPI_BeginCursor = void (*)(uint16_t cursor);
using TClientAPI_EndCursor = void (*)();

constexpr int32_t cHostTextBufferSize = 4096;

// ---------------------------------------------------------------------------
// The table: 133 entries in the host's binding order.

constexpr int cClientEntryCount = 133;
// The export names in binding order.
extern const char* const cClientEntryNames[cClientEntryCount];
// The resolved addresses; nullptr where the host has no such export.
using THostEntry = void*;
THostEntry* ClientEntryTable();
// The index of a name in the table, -1 when it is not one of them.
int ClientEntryIndex(const char* name);

// Resolves the table once from the main program; later calls do nothing.
void BindClientEntryPoints();
// Whether BindClientEntryPoints has run.
bool ClientEntryPointsBound();
// Resolves one name into entry (nullptr when missing or the host is unknown).
void BindHostEntry(THostEntry& entry, const char* name);
THostEntry FindHostEntry(const char* name);
// The cursor pair, bound apart (the runtime environment does it at load).
void BindCursorEntryPoints();

// ---------------------------------------------------------------------------
// Client and server-module references, held without counting: the host keeps
// the client alive while the library is loaded, and the module clears its own
// reference when it is destroyed.

ComPtr<IClient> GetClient();
void SetClient(IClient* client);
ComPtr<IServerModule> GetServerModule();
void SetServerModule(IServerModule* module);

// The window that the library's dialogs take as their parent; 0 without a client.
uintptr_t GetDialogParentWindow();

// ---------------------------------------------------------------------------
// Objects registered with the host for synchronisation; at unload each one
// that answers ISynchronizeObject is handed to ClientAPI_RemoveSynchronize.

std::vector<ComPtr<IUnknown>>& SynchronizeObjects();
void UnregisterSynchronizeObjects();

// ---------------------------------------------------------------------------
// Wrappers: each calls its export, or gives the neutral value when missing.

void Host_GetClientInterface(IClient*& client);
bool Host_GetPrefUseLuna();
bool Host_GetPrefHideFloatingPanels();
void Host_SetPrefHideFloatingPanels(bool value);
bool Host_GetUseExternalWebBrowser();  // True when the host does not say
void Host_RemoveSynchronize(IUnknown* object);
bool Host_GetIntegratedHelpSystem();
bool Host_GetUseSystemLocaleLanguage();
bool Host_GetUseLocalizedDialogs();
bool Host_ExistSpecific(const AnsiString& path);
AnsiString Host_ExtractWholeFileNameFromPath(const AnsiString& path);
AnsiString Host_ForceFileNameExtension(const AnsiString& path, const AnsiString& extension);
AnsiString Host_ConvertFileNameToExeFileName(const AnsiString& path);
void Host_GetTranslationManager(ComPtr<IUnknown>& manager);
int32_t Host_UpdateFont(void* font);  // a LOGFONT: nonzero when the host rewrote it
void Host_SetErrorInfo(const WideString& source, const WideString& description, void* object);
void Host_ClearErrorInfo();
void Host_HandleException(void* exceptionObject);
void Host_BeginCursor(uint16_t cursor);
void Host_EndCursor();

// Unit start-up and shut-down (called in the library's load order).
void InitClientAPIUnit();
void FinalizeClientAPIUnit();
