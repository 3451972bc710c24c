// The registry: a tree of keys with typed values under the predefined roots,
// kept in one file of the settings folder ("registry.json").
//
// Key and value names compare without case and keep the spelling they were
// created with; sub-keys enumerate in name order without case, values in the
// order they were created. "\" separates the keys of a sub-key path. Strings
// are held as 8-bit text (Windows-1252) and saved as UTF-8.
//
// The store is loaded on first use and saved on every change (through a
// temporary file and a rename). Before each call it checks whether another
// process replaced the file and reloads it then, so a process started later,
// or running beside, sees what was written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ComBase.h"
#include "WinTypes.h"

struct HKEY__;
using HKEY = HKEY__*;
using REGSAM = DWORD;

// The predefined roots.
inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(uintptr_t{0x80000000});
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(uintptr_t{0x80000001});
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(uintptr_t{0x80000002});
inline HKEY const HKEY_USERS = reinterpret_cast<HKEY>(uintptr_t{0x80000003});

// Access rights of an opened key.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM STANDARD_RIGHTS_READ = 0x00020000;
constexpr REGSAM KEY_READ = 0x00020019;
constexpr REGSAM KEY_WRITE = 0x00020006;
constexpr REGSAM KEY_EXECUTE = KEY_READ;
constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

// RegCreateKeyEx dispositions.
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Every call answers ERROR_SUCCESS (0) or an error code: ERROR_FILE_NOT_FOUND
// for a missing key or value, ERROR_INVALID_HANDLE, ERROR_ACCESS_DENIED (the
// handle lacks the right, or RegDeleteKey on a key with sub-keys),
// ERROR_KEY_DELETED (the handle's key was deleted), ERROR_NO_MORE_ITEMS (end
// of an enumeration), ERROR_INVALID_PARAMETER.

QUORIN_API LONG RegOpenKeyEx(HKEY key, std::string_view subKey, DWORD options, REGSAM access, HKEY& result);
// Opens the sub-key, creating it and the keys above it when missing.
QUORIN_API LONG RegCreateKeyEx(HKEY key, std::string_view subKey, REGSAM access, HKEY& result,
                               DWORD* disposition = nullptr);
QUORIN_API LONG RegCloseKey(HKEY key);
// The changes are already saved; kept for callers that flush.
QUORIN_API LONG RegFlushKey(HKEY key);

// Value data are raw bytes: REG_SZ and REG_EXPAND_SZ the text without a
// terminator, REG_DWORD four bytes little-endian, REG_BINARY as stored.
// type and data may be null when not wanted.
QUORIN_API LONG RegQueryValueEx(HKEY key, std::string_view valueName, DWORD* type, std::string* data);
QUORIN_API LONG RegSetValueEx(HKEY key, std::string_view valueName, DWORD type, const void* data, DWORD size);
QUORIN_API LONG RegDeleteValue(HKEY key, std::string_view valueName);
// Deletes a sub-key that has no sub-keys of its own.
QUORIN_API LONG RegDeleteKey(HKEY key, std::string_view subKey);

QUORIN_API LONG RegEnumKeyEx(HKEY key, DWORD index, std::string& name);
QUORIN_API LONG RegEnumValue(HKEY key, DWORD index, std::string& name, DWORD* type = nullptr,
                             std::string* data = nullptr);
// Counts and the longest names and data of a key; any pointer may be null.
QUORIN_API LONG RegQueryInfoKey(HKEY key, DWORD* subKeys, DWORD* maxSubKeyLen, DWORD* values,
                                DWORD* maxValueNameLen, DWORD* maxValueLen);

// Convenience forms of RegSetValueEx.
QUORIN_API LONG RegSetStringValue(HKEY key, std::string_view valueName, std::string_view text);
QUORIN_API LONG RegSetDWordValue(HKEY key, std::string_view valueName, DWORD value);

// Where the store lives: the settings folder (QuorinSettingsFolder) unless a
// folder was set. Setting a folder (empty: back to the settings folder) drops
// what is in memory; the next call loads the file of that folder.
QUORIN_API void RegSetStoreFolder(const std::string& folder);
QUORIN_API std::string RegStoreFileName();
// A batch of changes: between RegBeginBatch and RegEndBatch changes are made
// in memory and written at the end in one go, merged with what other
// processes wrote meanwhile; reads answer from memory. Batches nest; the
// outermost end writes. RegEndBatch is false when the file cannot be written.
QUORIN_API void RegBeginBatch();
QUORIN_API bool RegEndBatch();
// Forgets what is in memory, as if this were a new process; open handles stay
// valid and refer to their keys by path.
QUORIN_API void RegReloadStore();
